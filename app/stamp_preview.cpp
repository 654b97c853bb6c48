// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/stamp_preview.h"

#include <algorithm>
#include <cmath>

#include "app/texts.h"
#include "base/decimal.h"
#include "lx/canvas.h"

namespace {

constexpr Lx::Color kPaper{255, 255, 255, 255};
constexpr Lx::Color kEdge{150, 150, 150, 255};
constexpr Lx::Color kInk{120, 120, 120, 255};
// Partly transparent (alpha 110 of 255), so the page's ink stays visible under the stamp.
constexpr Lx::Color kStampFill{30, 100, 220, 110};
constexpr Lx::Color kStampOutline{20, 80, 200, 255};
constexpr Lx::Color kCoversEdge{200, 30, 30, 255};
constexpr Lx::Color kNote{90, 90, 90, 255};

}  // namespace

void CStampPreview::SetPreview(const StampPreview& preview) {
  preview_ = preview;
  // Cleared before the test below, so a page without usable ink does not keep the previous page's
  // picture.
  pixels_.clear();
  const PageInk& ink = preview_.ink;
  if (ink.Usable()) {
    // Four bytes for each ink entry: 5000 entries make 20000 bytes, and entry i starts at byte 4 *
    // i.
    pixels_.resize(ink.ink.size() * 4);
    for (size_t i = 0; i < ink.ink.size(); ++i) {
      const Lx::Color c = ink.ink[i] != 0 ? kInk : kPaper;
      pixels_[4 * i] = static_cast<char>(c.r);
      pixels_[4 * i + 1] = static_cast<char>(c.g);
      pixels_[4 * i + 2] = static_cast<char>(c.b);
      pixels_[4 * i + 3] = static_cast<char>(255);
    }
  }
  Invalidate();
}

Lx::Rect CStampPreview::PageRect() const {
  // Also guards the divisions below and in StampRectShown against a page with no size.
  if (preview_.pageWidth <= 0 || preview_.pageHeight <= 0) return {};
  const Lx::Rect box = GetRect();
  // The smaller ratio makes the whole page fit, and the 2 leaves a pixel on each side. A page of
  // 595 by 842 points in a box of 202 by 302 has ratios 0.336 and 0.356, so it is drawn 200 by
  // 283, placed 1 pixel from the left and 9 from the top.
  const double scale = std::min((box.width - 2) / preview_.pageWidth, (box.height - 2) / preview_.pageHeight);
  const int32_t w = static_cast<int32_t>(std::lround(preview_.pageWidth * scale));
  const int32_t h = static_cast<int32_t>(std::lround(preview_.pageHeight * scale));
  return {box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h};
}

Lx::Rect CStampPreview::StampRectShown() const {
  const Lx::Rect page = PageRect();
  if (!preview_.visible || page.width <= 0) return {};
  // Taken from the rounded page rectangle, one scale per axis, so the stamp lines up with the page
  // as drawn. A positive page.width means the divisors are positive too.
  const double sx = page.width / preview_.pageWidth, sy = page.height / preview_.pageHeight;
  const auto px = [&](double v) { return static_cast<int32_t>(std::lround(v)); };
  const int32_t x0 = page.x + px(preview_.stamp.x0 * sx), x1 = page.x + px(preview_.stamp.x1 * sx);
  // Displayed points count up from the bottom; window pixels down from the top.
  const int32_t y0 = page.y + page.height - px(preview_.stamp.y1 * sy);
  // The stamp's lower edge is the larger window coordinate. With the page 283 high at y = 9 and a
  // scale of 0.336, a stamp from 36 to 86 points runs from 9 + 283 - 29 = 263 to 9 + 283 - 12 =
  // 280.
  const int32_t y1 = page.y + page.height - px(preview_.stamp.y0 * sy);
  // At least one pixel each way, so a tiny stamp still shows and Paint does not take it for no
  // stamp.
  return {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}

void CStampPreview::Paint(Lx::CCanvas& canvas) {
  if (!visible_) return;
  const Lx::Rect page = PageRect();
  if (page.width <= 0) return;
  canvas.FillRect(page, kPaper);
  // Without ink the page stays blank white, and the edge and stamp are drawn all the same.
  if (!pixels_.empty()) {
    canvas.DrawImageRGBA(reinterpret_cast<const uint8_t*>(pixels_.data()), preview_.ink.width,
                         preview_.ink.height, page);
  }
  canvas.DrawRect(page, kEdge, 1);
  const Lx::Rect stamp = StampRectShown();
  if (stamp.width > 0) {
    canvas.FillRect(stamp, kStampFill);
    canvas.DrawRect(stamp, preview_.coversContent ? kCoversEdge : kStampOutline, 2);
  } else {
    const std::string note = app_text::kPreviewNoStamp;
    const Lx::Size size = canvas.MeasureText(note, "Sans", 10, false, false);
    canvas.DrawText(note, {page.x + (page.width - size.width) / 2, page.y + (page.height - size.height) / 2},
                    kNote, "Sans", 10, false, false);
  }
}

Lx::AccessibleInfo CStampPreview::Describe() const {
  Lx::AccessibleInfo info = CControl::Describe();
  info.role = Lx::AccessibleRole::Label;
  // The page index counts from 0, so index 0 is read out as page 1. Whether the stamp covers
  // content is said in words here, because Paint shows it only by the outline's colour.
  info.name = !preview_.visible        ? std::string(app_text::kPreviewNoStamp)
              : preview_.coversContent ? app_text::PreviewCovers(Decimal(preview_.page + 1))
                                       : app_text::PreviewOnPage(Decimal(preview_.page + 1));
  return info;
}
