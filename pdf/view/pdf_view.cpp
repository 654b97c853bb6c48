// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/view/pdf_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/decimal.h"
#include "lx/window.h"
#include "pdf/view/page_geometry.h"
#include "pdf/view/poppler_document.h"
#include "pdf/view/texts.h"

namespace Lx {
namespace {

namespace G = PageGeometry;

constexpr Color kShadowColor{0, 0, 0, 45};
constexpr Color kPaperColor{255, 255, 255, 255};
constexpr Color kBorderColor{198, 204, 216, 255};
constexpr Color kMessageColor{80, 88, 104, 255};  // 5:1 on the view background
constexpr Color kTrackColor{233, 236, 242, 255};
constexpr Color kThumbColor{176, 182, 194, 255};
constexpr Color kThumbDraggedColor{140, 147, 161, 255};
constexpr Color kFocusRing{0, 120, 215, 255};
constexpr Color kRectangleFill{0, 120, 215, 48};
constexpr Color kRectangleLine{0, 90, 180, 255};
// Drawing with the keys: the first rectangle (points from the lower left)
// and the step of each arrow key.
constexpr double kKeyRectangleMargin = 50;
constexpr double kKeyRectangleWidth = 200;
constexpr double kKeyRectangleHeight = 70;
constexpr double kKeyRectangleStep = 10;
// A drawn rectangle narrower or lower than this is taken for a slip.
constexpr int32_t kMinRectanglePixels = 4;
constexpr int32_t kShadowOffset = 3;
constexpr int32_t kMessageFontSize = 13;
constexpr int32_t kMinMessageHeight = 60;
constexpr float kThumbRadius = 5;
constexpr int32_t kArrowScrollPixels = 40;
// A click in the track beside the thumb scrolls four fifths of a view, so
// one line of context stays visible.
constexpr int32_t kPageScrollNumerator = 4;
constexpr int32_t kPageScrollDenominator = 5;
// Shown when the document cannot tell a page's size: A4 portrait, in points.
constexpr Pdf::PageSize kA4Points{595.276, 841.89};
// How long a page not seen yet is waited for before a smaller render is
// shown in its place, how much smaller that is, and how long it may take.
constexpr std::chrono::milliseconds kFrame{16};
constexpr int32_t kPreviewDivisor = 4;
constexpr int32_t kPreviewFromWidth = 1280;
constexpr std::chrono::milliseconds kPreviewWait{5000};

// Half of the free space goes on either side: a 120 pixel text in a 200 pixel rectangle starts 40
// pixels in. A text larger than the rectangle gets a negative offset and sticks out evenly at both
// ends.
void DrawCenteredMessage(CCanvas& canvas, const std::string& text, const Rect& r) {
  if (text.empty()) return;
  const Size size = canvas.MeasureText(text, "system", kMessageFontSize, false, false);
  const Point topLeft{r.x + (r.width - size.width) / 2, r.y + (r.height - size.height) / 2};
  canvas.DrawText(text, topLeft, kMessageColor, "system", kMessageFontSize, false, false);
}

bool TracingEnabled() {
  // The environment is read on the first call only, so a later change of the variable has no
  // effect in a running process.
  static const bool enabled = [] {
    const char* value = std::getenv("SELLORA_TRACE");
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return enabled;
}

int64_t MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

// A snapshot of the geometry in window coordinates. It goes stale once the scroll, zoom, page or
// image changes, so callers compute a new one after such a change.
struct CPdfView::Layout {
  // The visible part left for the page, already shortened when there is a horizontal scroll bar.
  Rect pageArea;
  Rect track;
  Rect hTrack;  // all zero while the page fits the area's width
  int32_t pageWidth = 0;
  // Height of the page itself at pageWidth, zero without a document. The paper can be taller.
  int32_t scaledHeight = 0;
  // In device pixels, unlike the other sizes here, and half of the cache key.
  int32_t renderWidth = 0;
  // Largest valid scroll offsets. Zero means that the bar of that direction is neither painted nor
  // clickable.
  int32_t maxScroll = 0;
  int32_t maxScrollX = 0;
  Rect thumb;
  Rect hThumb;
  // The white sheet, moved by the scroll offsets; it may reach beyond pageArea.
  Rect paper;
};

CPdfView* AddPdfView(CWindow& window, const Rect& r) {
  auto* view = new CPdfView();
  view->SetRect(r);
  return window.AddControl(view);
}

CPdfView::~CPdfView() {
  pageChanged_ = nullptr;
  zoomChanged_ = nullptr;
  renderPending_ = nullptr;
  document_.reset();
}

// Repeats what ComputeLayout does for a page fitted to the width. The two must stay in step, or a
// page rendered ahead at this width would not match the width the view asks for.
int32_t CPdfView::RenderWidthFor(const Rect& viewRect, double scale) {
  const int32_t area = G::PageArea(viewRect, kDefaultMargin).width;
  return G::RenderWidth(static_cast<int32_t>(std::lround(area * scale)));
}

CPdfView::Layout CPdfView::ComputeLayout() const {
  Layout l;
  l.pageArea = G::PageArea(rect_, margin);
  const Pdf::PageSize known = document_ ? document_->PageSizeOf(currentPage_) : Pdf::PageSize{};
  const bool sizeKnown = known.width > 0 && known.height > 0;
  const bool imageOfPage = shown_ && cachedPage_ == currentPage_;
  // Fitted to the width, the image's own aspect decides (it is what is drawn);
  // otherwise the page size does, so the render width does not move once the
  // image is there.
  const bool byImage = imageOfPage && (zoomMode_ == ZoomMode::FitWidth || !sizeKnown);
  Pdf::PageSize page = sizeKnown ? known : kA4Points;
  if (byImage) page = {double(shown_->width), double(shown_->height)};
  switch (zoomMode_) {
    case ZoomMode::FitWidth: l.pageWidth = l.pageArea.width; break;
    case ZoomMode::FitPage:
      l.pageWidth = G::FitPageWidth(l.pageArea.width, l.pageArea.height, page.width, page.height);
      break;
    case ZoomMode::Percent:
      l.pageWidth = G::ZoomedWidth(sizeKnown ? known.width : kA4Points.width, zoomPercent_);
      break;
  }
  if (l.pageWidth > l.pageArea.width) {
    l.pageArea.height = std::max(1, l.pageArea.height - G::kScrollBarWidth);
    l.hTrack = G::HorizontalTrack(l.pageArea);
  }
  l.track = G::Track(l.pageArea);
  l.scaledHeight =
      byImage
          ? G::ScaledHeight(shown_->width, shown_->height, l.pageWidth)
          : std::max<int32_t>(1, static_cast<int32_t>(std::lround(l.pageWidth * page.height / page.width)));
  if (!document_) l.scaledHeight = 0;
  l.renderWidth = G::RenderWidth(static_cast<int32_t>(std::lround(l.pageWidth * scale_)));
  l.maxScroll = G::MaxScroll(l.scaledHeight, l.pageArea.height);
  l.maxScrollX = std::max(0, l.pageWidth - l.pageArea.width);
  const int32_t y = std::clamp(scrollOffset_, 0, l.maxScroll);
  const int32_t x = std::clamp(scrollX_, 0, l.maxScrollX);
  l.thumb = G::Thumb(l.track, l.scaledHeight, y, l.maxScroll);
  if (l.maxScrollX > 0) l.hThumb = G::HorizontalThumb(l.hTrack, l.pageWidth, x, l.maxScrollX);
  const bool fitWidth = zoomMode_ == ZoomMode::FitWidth;
  const int32_t left =
      l.pageWidth < l.pageArea.width ? l.pageArea.x + (l.pageArea.width - l.pageWidth) / 2 : l.pageArea.x - x;
  const int32_t top = !fitWidth && l.scaledHeight < l.pageArea.height
                          ? l.pageArea.y + (l.pageArea.height - l.scaledHeight) / 2
                          : l.pageArea.y - y;
  // Fitted to the width, the paper is at least as tall as the page area.
  l.paper = {left, top, l.pageWidth, fitWidth ? std::max(l.scaledHeight, l.pageArea.height) : l.scaledHeight};
  return l;
}

int32_t CPdfView::WantedRenderWidth() const { return ComputeLayout().renderWidth; }

Rect CPdfView::PageRect() const {
  const Layout l = ComputeLayout();
  // Takes the page's height rather than the paper's, which can be larger when fitted to the width.
  // Rectangle positions are measured against this, so blank paper below the page does not count as
  // page.
  return {l.paper.x, l.paper.y, l.pageWidth, l.scaledHeight};
}

// A hit moves to the front, which is what makes the list run from most to least recently used.
// Splicing relinks the node without copying the image.
std::shared_ptr<const Pdf::PageImage> CPdfView::FindCached(int32_t page, int32_t width) {
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->page == page && it->width == width) {
      cache_.splice(cache_.begin(), cache_, it);
      return cache_.front().image;
    }
  }
  return nullptr;
}

// Called after FindCached has missed, so a page and width do not get a second entry.
void CPdfView::StoreCached(int32_t page, int32_t width, std::shared_ptr<const Pdf::PageImage> image) {
  cache_.push_front({page, width, std::move(image)});
  size_t bytes = 0;
  size_t kept = 0;
  for (auto it = cache_.begin(); it != cache_.end();) {
    // Dropped images stay in the sum, so once the byte limit is passed the older ones go too. With
    // three images of 100 MiB, the third brings the sum to 300 MiB, above the 256 allowed, and two
    // remain.
    bytes += it->image->pixels.size();
    // The newest image stays whatever its size.
    if (kept > 0 && (kept >= kCacheImages || bytes > kCacheBytes)) {
      it = cache_.erase(it);
    } else {
      ++kept;
      ++it;
    }
  }
}

// Records the current page as the image's page, so currentPage_ must not change between getting
// the image and this call.
void CPdfView::ShowImage(std::shared_ptr<const Pdf::PageImage> image, int32_t width) {
  shown_ = std::move(image);
  cachedPage_ = currentPage_;
  cachedWidth_ = width;
}

// What is likely next: the pages beside the one shown, and the shown page at
// the next zoom steps, so that paging and zooming find their image ready.
void CPdfView::PrefetchAround(int32_t width) {
  const auto cached = [this](int32_t page, int32_t w) {
    for (const CachedImage& c : cache_) {
      if (c.page == page && c.width == w) return true;
    }
    return false;
  };
  const Pdf::PageSize known = document_->PageSizeOf(currentPage_);
  const double pointsWide = known.width > 0 ? known.width : kA4Points.width;
  const int32_t percent = ZoomPercent();
  int32_t zoomWidths[2] = {0, 0};
  const int32_t steps[2] = {G::ZoomStepBelow(percent), G::ZoomStepAbove(percent)};
  for (int i = 0; i < 2; ++i) {
    const int32_t w =
        G::RenderWidth(static_cast<int32_t>(std::lround(G::ZoomedWidth(pointsWide, steps[i]) * scale_)));
    // A step far larger than the page shown now costs more than it saves.
    if (steps[i] != percent && w != width && w <= 2 * width + 16 && !cached(currentPage_, w))
      zoomWidths[i] = w;
  }
  // Hints are taken newest first: the step in, then the next page.
  if (zoomWidths[0] > 0) document_->Prefetch(currentPage_, zoomWidths[0]);
  for (const int32_t page : {currentPage_ - 1, currentPage_ + 1}) {
    if (page >= 0 && page < pageCount_ && !cached(page, width)) document_->Prefetch(page, width);
  }
  if (zoomWidths[1] > 0) document_->Prefetch(currentPage_, zoomWidths[1]);
}

// An image of the shown page at another width, drawn scaled (a little soft)
// while the sharp one is made: the one on the paper, else the widest cached.
std::optional<CPdfView::CachedImage> CPdfView::StandIn() const {
  if (shown_ && cachedPage_ == currentPage_) return CachedImage{currentPage_, cachedWidth_, shown_};
  std::optional<CachedImage> best;
  for (const CachedImage& c : cache_) {
    if (c.page == currentPage_ && (!best || c.width > best->width)) best = c;
  }
  return best;
}

// With a document that renders in the background, a page not ready yet is
// shown from a stand-in while the sharp image is made: at once after a zoom
// step, and after a jump to a page shown wide as soon as a smaller render is
// there (if the sharp one takes longer than a frame). False when the sharp
// one must be waited for.
bool CPdfView::ShowStandIn(int32_t width) {
  if (!document_->RendersInBackground()) return false;
  document_->Request(currentPage_, width);
  if (document_->Ready(currentPage_, width)) return false;
  std::optional<CachedImage> standIn = StandIn();
  if (!standIn) {
    // A page no wider than this renders about as fast as a smaller one
    // would (the tool's start dominates): it is simply waited for.
    if (width <= kPreviewFromWidth) return false;
    document_->WaitForAny(currentPage_, {width}, kFrame);
    const int32_t small = G::RenderWidth(width / kPreviewDivisor);
    if (document_->Ready(currentPage_, width) || small >= width) return false;
    document_->Request(currentPage_, small);
    document_->WaitForAny(currentPage_, {width, small}, kPreviewWait);
    if (document_->Ready(currentPage_, width) || !document_->Ready(currentPage_, small)) return false;
    auto image = std::make_shared<Pdf::PageImage>();
    std::string error;
    if (!document_->RenderPage(currentPage_, small, *image, error) || image->pixels.empty()) return false;
    StoreCached(currentPage_, small, image);
    standIn = CachedImage{currentPage_, small, std::move(image)};
  }
  if (pendingWidth_ != width) pendingSince_ = std::chrono::steady_clock::now();
  pendingWidth_ = width;
  if (standIn->image != shown_ || cachedWidth_ != standIn->width) {
    shown_ = standIn->image;
    cachedPage_ = currentPage_;
    cachedWidth_ = standIn->width;
  }
  if (renderPending_) renderPending_();
  return true;
}

bool CPdfView::PollRender() {
  if (pendingWidth_ == 0) return false;
  if (!document_) {
    pendingWidth_ = 0;
    return false;
  }
  if (!document_->Ready(currentPage_, pendingWidth_)) return true;
  pendingWidth_ = 0;
  Invalidate();
  return false;
}

bool CPdfView::EnsureRendered(std::string& reason) {
  if (!document_) {
    reason = view_text::kNoDocumentLoaded;
    return false;
  }
  const int32_t width = ComputeLayout().renderWidth;
  if (shown_ && cachedPage_ == currentPage_ && cachedWidth_ == width) return true;
  if (auto cached = FindCached(currentPage_, width)) {
    ShowImage(std::move(cached), width);
    pendingWidth_ = 0;
    freshRenderMs_ = 0;  // traced as a page reaching the screen, with no render time
    PrefetchAround(width);
    return true;
  }
  if (failedPage_ == currentPage_ && failedWidth_ == width) {
    reason = failedReason_;
    return false;
  }
  if (ShowStandIn(width)) return true;
  const auto start = pendingWidth_ == width ? pendingSince_ : std::chrono::steady_clock::now();
  pendingWidth_ = 0;
  auto page = std::make_shared<Pdf::PageImage>();
  std::string error;
  const bool ok = document_->RenderPage(currentPage_, width, *page, error);
  if (!ok || page->pixels.empty() || page->width < 1 || page->height < 1) {
    reason = ok ? view_text::kEmptySheet : error;
    failedPage_ = currentPage_;
    failedWidth_ = width;
    failedReason_ = reason;
    return false;
  }
  StoreCached(currentPage_, width, page);
  ShowImage(std::move(page), width);
  freshRenderMs_ = MillisecondsSince(start);
  PrefetchAround(width);
  return true;
}

void CPdfView::Paint(CCanvas& canvas) {
  canvas.FillRect(rect_, background);
  SetScaleFactor(canvas.DeviceScale());
  if (IsFocused())
    canvas.DrawRoundRect({rect_.x + 1, rect_.y + 1, rect_.width - 2, rect_.height - 2}, kFocusRing, 3, 2);
  if (!document_) {
    const std::string& text = errorText_.empty() ? std::string(view_text::kNoPdfLoaded) : errorText_;
    DrawCenteredMessage(canvas, text, ComputeLayout().pageArea);
    return;
  }
  std::string reason;
  const bool rendered = EnsureRendered(reason);
  if (!rendered) errorText_ = reason;
  ClampScroll();
  const Layout layout = ComputeLayout();
  PaintPage(canvas, layout, rendered);
  PaintRectangle(canvas, layout);
  PaintScrollBars(canvas, layout);
}

// The image keeps its aspect ratio: fitted to the width, a page shorter than
// the view is drawn at the top of the paper.
void CPdfView::PaintPage(CCanvas& canvas, const Layout& l, bool rendered) {
  const Rect& paper = l.paper;
  canvas.Save();
  canvas.ClipRect(l.pageArea);
  canvas.FillRect({paper.x + kShadowOffset, paper.y + kShadowOffset, paper.width, paper.height},
                  kShadowColor);
  canvas.FillRect(paper, kPaperColor);
  // Messages sit in the visible part of the paper.
  const int32_t top = std::max(paper.y, l.pageArea.y);
  const int32_t bottom = std::min(paper.y + paper.height, l.pageArea.y + l.pageArea.height);
  const Rect messageRect{paper.x, top, paper.width, std::max(kMinMessageHeight, bottom - top)};
  if (rendered) {
    const Rect imageRect{paper.x, paper.y, paper.width, l.scaledHeight};
    if (canvas.DrawImageRGBA(shown_->pixels.data(), shown_->width, shown_->height, imageRect)) {
      if (freshRenderMs_ >= 0) TraceFreshPaint(freshRenderMs_);
      freshRenderMs_ = -1;
    } else {
      DrawCenteredMessage(canvas, view_text::kNoRasterSupport, messageRect);
    }
  } else {
    DrawCenteredMessage(canvas, errorText_, messageRect);
  }
  canvas.DrawRect(paper, kBorderColor, 1);
  canvas.Restore();
}

void CPdfView::PaintScrollBars(CCanvas& canvas, const Layout& l) {
  // Index 0 is the vertical bar and 1 the horizontal one; the four arrays must keep that order.
  const bool dragged[] = {thumbDragging_, hThumbDragging_};
  const int32_t ranges[] = {l.maxScroll, l.maxScrollX};
  const Rect tracks[] = {l.track, l.hTrack};
  const Rect thumbs[] = {l.thumb, l.hThumb};
  for (int i = 0; i < 2; ++i) {
    if (ranges[i] <= 0) continue;
    canvas.FillRect(tracks[i], kTrackColor);
    if (thumbs[i].width > 0 && thumbs[i].height > 0) {
      canvas.FillRoundRect(thumbs[i], dragged[i] ? kThumbDraggedColor : kThumbColor, kThumbRadius);
    }
  }
}

// With SELLORA_TRACE=1, one line on standard error whenever a page newly
// reaches the screen, rendered or from the cache (used by the benchmarks
// and the display tests).
void CPdfView::TraceFreshPaint(int64_t renderMs) const {
  if (!TracingEnabled()) return;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long epochMs = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  // Pages are counted from 1 here, and the width is that of the image itself. A page from the
  // cache shows render_ms=0.
  std::fprintf(stderr, "sellora-trace page_painted page=%d epoch_ms=%lld render_ms=%lld width=%d\n",
               currentPage_ + 1, epochMs, static_cast<long long>(renderMs), shown_ ? shown_->width : 0);
  std::fflush(stderr);
}

// To be called after anything that can shrink the scroll range, such as a zoom, a page change or a
// new image.
void CPdfView::ClampScroll() {
  const Layout l = ComputeLayout();
  scrollOffset_ = std::clamp(scrollOffset_, 0, l.maxScroll);
  scrollX_ = std::clamp(scrollX_, 0, l.maxScrollX);
}

// The sum may overshoot and is pulled back: offset 30 and delta -40 give -10, then 0. A zero delta
// returns early, which spares a repaint when a drag moves along one axis only.
void CPdfView::ScrollBy(int32_t delta) {
  if (delta == 0) return;
  scrollOffset_ += delta;
  ClampScroll();
  Invalidate();
}

void CPdfView::ScrollXBy(int32_t delta) {
  if (delta == 0) return;
  scrollX_ += delta;
  ClampScroll();
  Invalidate();
}

void CPdfView::SetScaleFactor(double scale) {
  // Written as a negation so that NaN fails it too. Values out of range become 1 rather than the
  // nearest limit: both 0.5 and 9 give 1.
  if (!(scale >= 1) || scale > 8) scale = 1;
  scale_ = scale;
}

// In the fitted modes the percent is worked back from the laid-out width, with the same A4
// fallback as the layout. A zoom step then starts from the size on screen instead of a stored
// percent.
int32_t CPdfView::ZoomPercent() const {
  if (zoomMode_ == ZoomMode::Percent) return zoomPercent_;
  const Pdf::PageSize known = document_ ? document_->PageSizeOf(currentPage_) : Pdf::PageSize{};
  return G::PercentOf(ComputeLayout().pageWidth, known.width > 0 ? known.width : kA4Points.width);
}

void CPdfView::SetZoom(ZoomMode mode, int32_t percent) {
  ApplyZoom(mode, percent, {kOutsidePointer, kOutsidePointer});
}

void CPdfView::ZoomIn(Point anchor) { ApplyZoom(ZoomMode::Percent, G::ZoomStepAbove(ZoomPercent()), anchor); }

void CPdfView::ZoomOut(Point anchor) {
  ApplyZoom(ZoomMode::Percent, G::ZoomStepBelow(ZoomPercent()), anchor);
}

// The document point under the anchor stays where it is on the screen.
void CPdfView::ApplyZoom(ZoomMode mode, int32_t percent, Point anchor) {
  percent = std::clamp(percent, G::kMinZoom, G::kMaxZoom);
  // The percent is ignored when a fitted mode stays the same. Returning here means no repaint and
  // no callback for a zoom that changes nothing.
  if (mode == zoomMode_ && (mode != ZoomMode::Percent || percent == zoomPercent_)) return;
  const Layout before = ComputeLayout();
  const Rect& area = before.pageArea;
  // The default anchor lies outside the area, so zooming by key or by SetZoom ends up at the
  // centre.
  if (!area.Contains(anchor)) anchor = {area.x + area.width / 2, area.y + area.height / 2};
  const int32_t ax = anchor.x - area.x;
  const int32_t ay = anchor.y - area.y;
  zoomMode_ = mode;
  zoomPercent_ = percent;
  const Layout after = ComputeLayout();
  // The distance from the page's edge to the area's edge is used instead of scrollX_, because a
  // centred page has a gap: a page 600 wide in an area of 800 gives -100. The new layout supplies
  // only sizes here, since its positions still rest on the old offsets.
  scrollX_ = G::AnchoredScroll(area.x - before.paper.x, ax, before.pageWidth, after.pageWidth);
  scrollOffset_ = G::AnchoredScroll(area.y - before.paper.y, ay, before.scaledHeight, after.scaledHeight);
  ClampScroll();
  Invalidate();
  // Called last, so the handler sees the final zoom and scroll position.
  if (zoomChanged_) zoomChanged_();
}

void CPdfView::OnEvent(Event& e) {
  if (IsDrawingRectangle() && OnRectangleEvent(e)) return;
  switch (e.type) {
    case EventType::MouseMove: OnMouseMove(e); break;
    case EventType::ButtonDown: OnButtonDown(e); break;
    case EventType::ButtonUp:
      if (thumbDragging_ || hThumbDragging_ || panDragging_) {
        thumbDragging_ = hThumbDragging_ = panDragging_ = false;
        e.handled = true;
        Invalidate();
      }
      break;
    case EventType::Wheel: OnWheel(e); break;
    case EventType::KeyDown: OnKeyDown(e); break;
    case EventType::Char: OnChar(e); break;
    case EventType::FocusGained:
    case EventType::FocusLost: Invalidate(); break;
    default: break;
  }
}

void CPdfView::OnWheel(Event& e) {
  // Taken even at the end of the page or when nothing can scroll. Control is tested before Shift,
  // so both together zoom.
  e.handled = true;
  if (e.Has(Mod::Control)) {
    if (e.wheel > 0) ZoomIn({e.x, e.y});
    if (e.wheel < 0) ZoomOut({e.x, e.y});
  } else if (e.Has(Mod::Shift)) {
    ScrollXBy(G::WheelScrollDelta(e.wheel));
  } else {
    ScrollBy(G::WheelScrollDelta(e.wheel));
  }
}

void CPdfView::OnMouseMove(Event& e) {
  if (thumbDragging_ || hThumbDragging_) {
    e.handled = true;
    const Layout l = ComputeLayout();
    const bool vertical = thumbDragging_;
    // The way the thumb can travel, which is shorter than the track by the thumb's own length.
    const int32_t room = vertical ? l.track.height - l.thumb.height : l.hTrack.width - l.hThumb.width;
    const int32_t range = vertical ? l.maxScroll : l.maxScrollX;
    if (room > 0 && range > 0) {
      const int32_t along = vertical ? e.y - l.track.y : e.x - l.hTrack.x;
      // With a track of 600 and a thumb of 100 the room is 500; a thumb start at 250 gives 0.5,
      // and a range of 2000 then scrolls to 1000. A pointer beyond the track stays at 0 or 1.
      const double t = std::clamp(double(along - thumbGrabOffset_) / room, 0.0, 1.0);
      (vertical ? scrollOffset_ : scrollX_) = static_cast<int32_t>(range * t);
      ClampScroll();
      Invalidate();
    }
  } else if (panDragging_) {
    e.handled = true;
    // Old minus new position, so the page follows the pointer: moving 10 pixels down lowers the
    // offset by 10.
    const Point delta{lastDrag_.x - e.x, lastDrag_.y - e.y};
    // Updated even when the scroll is already at its limit, so turning back moves the page at
    // once.
    lastDrag_ = {e.x, e.y};
    ScrollXBy(delta.x);
    ScrollBy(delta.y);
  }
}

void CPdfView::OnButtonDown(Event& e) {
  if (e.button != MouseButton::Left) return;
  e.handled = true;
  const Layout l = ComputeLayout();
  // The bars are tested before dragging starts, and only when they have a range, the same
  // condition under which they are painted.
  if (l.maxScroll > 0 && l.track.Contains(e.x, e.y)) {
    if (l.thumb.height > 0 && l.thumb.Contains(e.x, e.y)) {
      thumbDragging_ = true;
      // Remembers where the thumb was gripped, so that it does not jump to put its edge under the
      // pointer.
      thumbGrabOffset_ = e.y - l.thumb.y;
      Invalidate();
      return;
    }
    // Multiplied before dividing, as whole numbers would lose more the other way: an area 603 high
    // gives 2412 / 5, so 482.
    const int32_t step = l.pageArea.height * kPageScrollNumerator / kPageScrollDenominator;
    ScrollBy(e.y < l.track.y + l.track.height / 2 ? -step : step);
    return;
  }
  if (l.maxScrollX > 0 && l.hTrack.Contains(e.x, e.y)) {
    if (l.hThumb.width > 0 && l.hThumb.Contains(e.x, e.y)) {
      hThumbDragging_ = true;
      thumbGrabOffset_ = e.x - l.hThumb.x;
      Invalidate();
      return;
    }
    const int32_t step = l.pageArea.width * kPageScrollNumerator / kPageScrollDenominator;
    ScrollXBy(e.x < l.hTrack.x + l.hTrack.width / 2 ? -step : step);
    return;
  }
  panDragging_ = true;
  lastDrag_ = {e.x, e.y};
}

void CPdfView::OnKeyDown(Event& e) {
  switch (e.KeyCode()) {
    case Key::Up: ScrollBy(-kArrowScrollPixels); break;
    case Key::Down: ScrollBy(kArrowScrollPixels); break;
    case Key::Left:
    case Key::Right:
      // Only a page wider than the view scrolls sideways.
      if (ComputeLayout().maxScrollX <= 0) return;
      ScrollXBy(e.KeyCode() == Key::Left ? -kArrowScrollPixels : kArrowScrollPixels);
      break;
    case Key::Home: GoToPage(0); break;
    // With no pages this asks for -1, which GoToPage refuses.
    case Key::End: GoToPage(pageCount_ - 1); break;
    case Key::PageUp: GoToPage(currentPage_ - 1); break;
    case Key::PageDown: GoToPage(currentPage_ + 1); break;
    default: return;
  }
  e.handled = true;
}

// Ctrl with plus (or the "=" it shares a key with), minus and zero.
void CPdfView::OnChar(Event& e) {
  if (!e.Has(Mod::Control) || e.Has(Mod::Alt)) return;
  switch (e.key) {
    case '+':
    case '=': ZoomIn(); break;
    case '-': ZoomOut(); break;
    case '0': SetZoom(ZoomMode::FitWidth); break;
    default: return;
  }
  e.handled = true;
}

void CPdfView::PrefetchPage(int32_t page) {
  if (!document_ || page < 0 || page >= pageCount_) return;
  const int32_t width = WantedRenderWidth();
  for (const CachedImage& c : cache_) {
    if (c.page == page && c.width == width) return;
  }
  document_->Prefetch(page, width);
}

bool CPdfView::ScrollIntoView(const PageGeometry::PointRect& r) {
  if (!document_) return false;
  const Pdf::PageSize size = document_->PageSizeOf(currentPage_);
  if (size.width <= 0 || size.height <= 0) return false;
  const Layout l = ComputeLayout();
  // With a margin around it, which also keeps it in view when a band above
  // the view (the signatures bar) appears a moment later.
  constexpr int32_t kMargin = 32;
  Rect shown = G::PointsToPixels(PageRect(), size.width, size.height, r);
  shown = {shown.x - kMargin, shown.y - kMargin, shown.width + 2 * kMargin, shown.height + 2 * kMargin};
  // How far the rectangle overhangs the area below and right; never past
  // its top or left edge.
  const auto delta = [](int32_t start, int32_t extent, int32_t areaStart, int32_t areaExtent) {
    if (start < areaStart) return start - areaStart;
    const int32_t over = start + extent - (areaStart + areaExtent);
    return over > 0 ? std::min(over, start - areaStart) : 0;
  };
  scrollOffset_ += delta(shown.y, shown.height, l.pageArea.y, l.pageArea.height);
  scrollX_ += delta(shown.x, shown.width, l.pageArea.x, l.pageArea.width);
  ClampScroll();
  Invalidate();
  return true;
}

bool CPdfView::GoToPage(int32_t page) {
  if (!document_ || page < 0 || page >= pageCount_) return false;
  if (page == currentPage_) return true;
  currentPage_ = page;
  scrollOffset_ = 0;
  shown_.reset();
  cachedPage_ = -1;
  cachedWidth_ = 0;
  pendingWidth_ = 0;
  ClampScroll();
  Invalidate();
  Notify();
  return true;
}

bool CPdfView::OpenDocument(const std::string& path) {
  std::string error;
  std::unique_ptr<Pdf::IDocument> document = OpenPopplerDocument(path, error);
  return OpenDocument(std::move(document), path, error);
}

// A failed open leaves the shown document as it was: only the reason changes
// (and is painted when there is no document).
bool CPdfView::OpenDocument(std::unique_ptr<Pdf::IDocument> document, const std::string& path,
                            const std::string& error) {
  if (!document) {
    errorText_ = error.empty() ? view_text::kCannotOpenPdf : error;
    // With a document open nothing visible has changed, so there is neither a repaint nor a
    // notification.
    if (!document_) {
      Invalidate();
      Notify();
    }
    return false;
  }
  // Ended before the document is replaced, so the callback still finds the one its rectangle
  // belonged to.
  if (IsDrawingRectangle()) EndRectangle(std::nullopt);
  document_ = std::move(document);
  path_ = path;
  currentPage_ = 0;
  scrollOffset_ = 0;
  scrollX_ = 0;
  errorText_.clear();
  // Needs the new document in place, as it reads the page count from it, and must precede Notify,
  // which passes that count on.
  ResetCache();
  Invalidate();
  Notify();
  return true;
}

AccessibleInfo CPdfView::Describe() const {
  AccessibleInfo info = CControl::Describe();
  info.role = AccessibleRole::DocumentPage;
  info.states |= AccessibleState::ReadOnly | AccessibleState::MultiLine;
  if (document_ && pageCount_ > 0)
    info.description = view_text::PageOf(Decimal(currentPage_ + 1), Decimal(pageCount_));
  return info;
}

std::string CPdfView::AccessibleText() const {
  if (!document_ || currentPage_ < 0 || currentPage_ >= pageCount_) return {};
  for (auto it = textCache_.begin(); it != textCache_.end(); ++it) {
    if (it->first == currentPage_) {
      textCache_.splice(textCache_.begin(), textCache_, it);
      return textCache_.front().second;
    }
  }
  std::string text;
  if (!document_->PageText(currentPage_, text)) return {};
  textCache_.emplace_front(currentPage_, text);
  if (textCache_.size() > kCacheImages) textCache_.pop_back();
  return text;
}

void CPdfView::ResetCache() {
  textCache_.clear();
  pageCount_ = document_ ? document_->PageCount() : 0;
  if (currentPage_ >= pageCount_) currentPage_ = 0;
  scrollOffset_ = 0;
  shown_.reset();
  cache_.clear();
  cachedPage_ = -1;
  cachedWidth_ = 0;
  failedPage_ = -1;
  failedWidth_ = 0;
  failedReason_.clear();
  freshRenderMs_ = -1;
  pendingWidth_ = 0;
}

bool CPdfView::BeginRectangle(RectangleDone done, std::optional<PageGeometry::PointRect> initial) {
  const Pdf::PageSize size = document_ ? document_->PageSizeOf(currentPage_) : Pdf::PageSize{};
  // The size is needed to turn pixels into points. The negated comparisons also refuse NaN.
  if (!done || !(size.width > 0) || !(size.height > 0)) return false;
  rectangleDone_ = std::move(done);
  offeredRectangle_ = initial;
  rectangleDragging_ = false;
  Invalidate();
  return true;
}

void CPdfView::CancelRectangle() {
  if (IsDrawingRectangle()) EndRectangle(std::nullopt);
}

// The result is taken by value because a caller passes offeredRectangle_ itself, which is reset
// before the callback runs.
void CPdfView::EndRectangle(std::optional<PageGeometry::PointRect> result) {
  // The callback is moved out and the state cleared before it is called, so it may start another
  // rectangle without having that wiped afterwards. The explicit null is needed because a
  // moved-from std::function need not be empty.
  RectangleDone done = std::move(rectangleDone_);
  rectangleDone_ = nullptr;
  offeredRectangle_.reset();
  rectangleDragging_ = false;
  Invalidate();
  if (done) done(result);
}

namespace {

// The rectangle between two points relative to the page's corner, kept to
// the page, in window pixels.
Rect DraggedRectangle(const Rect& page, Point from, Point to) {
  const int32_t x0 = std::clamp(std::min(from.x, to.x), 0, page.width);
  const int32_t x1 = std::clamp(std::max(from.x, to.x), 0, page.width);
  const int32_t y0 = std::clamp(std::min(from.y, to.y), 0, page.height);
  const int32_t y1 = std::clamp(std::max(from.y, to.y), 0, page.height);
  return {page.x + x0, page.y + y0, x1 - x0, y1 - y0};
}

}  // namespace

Rect CPdfView::ShownRectangle() const {
  if (!IsDrawingRectangle()) return {};
  const Rect page = PageRect();
  // A drag in progress hides the offered rectangle, which comes back if the drag turns out too
  // small.
  if (rectangleDragging_) return DraggedRectangle(page, rectangleFrom_, rectangleTo_);
  if (!offeredRectangle_) return {};
  const Pdf::PageSize size = document_ ? document_->PageSizeOf(currentPage_) : Pdf::PageSize{};
  // Converted from points at each call, so the offered rectangle follows scrolling and zooming.
  return G::PointsToPixels(page, size.width, size.height, *offeredRectangle_);
}

// While a rectangle is drawn the pointer draws it instead of dragging the
// page; the scroll bars, the wheel and the keys other than Enter and Escape
// keep their work. True when the event was taken.
bool CPdfView::OnRectangleEvent(Event& e) {
  const Rect page = PageRect();
  switch (e.type) {
    case EventType::ButtonDown: {
      if (e.button != MouseButton::Left) return false;
      if (!ComputeLayout().pageArea.Contains(e.x, e.y)) return false;  // the scroll bars
      if (!page.Contains(e.x, e.y)) {
        e.handled = true;  // beside the page: neither a rectangle nor a drag
        return true;
      }
      rectangleDragging_ = true;
      rectangleFrom_ = rectangleTo_ = {e.x - page.x, e.y - page.y};
      break;
    }
    case EventType::MouseMove:
      if (!rectangleDragging_) return false;
      rectangleTo_ = {e.x - page.x, e.y - page.y};
      break;
    case EventType::ButtonUp: {
      if (!rectangleDragging_) return false;
      rectangleTo_ = {e.x - page.x, e.y - page.y};
      rectangleDragging_ = false;
      const Rect shown = DraggedRectangle(page, rectangleFrom_, rectangleTo_);
      e.handled = true;
      if (shown.width < kMinRectanglePixels || shown.height < kMinRectanglePixels) {
        Invalidate();
        return true;
      }
      const Pdf::PageSize size = document_->PageSizeOf(currentPage_);
      EndRectangle(G::PixelsToPoints(page, size.width, size.height, {shown.x, shown.y},
                                     {shown.x + shown.width, shown.y + shown.height}));
      return true;
    }
    case EventType::KeyDown:
      if (e.KeyCode() == Key::Escape) {
        e.handled = true;
        EndRectangle(std::nullopt);
        return true;
      }
      if (e.KeyCode() == Key::Enter && offeredRectangle_ && !rectangleDragging_) {
        e.handled = true;
        EndRectangle(offeredRectangle_);
        return true;
      }
      if (!rectangleDragging_ && MoveRectangleByKey(e.KeyCode(), e.Has(Mod::Shift))) break;
      return false;
    default: return false;
  }
  e.handled = true;
  Invalidate();
  return true;
}

// The keyboard's way to draw: the arrows move the rectangle (the one offered,
// else one of the stamp's usual size at the lower left), Shift and the
// arrows make it wider, narrower, taller or lower; it stays on the page.
bool CPdfView::MoveRectangleByKey(Key key, bool resize) {
  int32_t dx = 0, dy = 0;
  switch (key) {
    case Key::Left: dx = -1; break;
    case Key::Right: dx = 1; break;
    case Key::Up: dy = 1; break;
    case Key::Down: dy = -1; break;
    default: return false;
  }
  const Pdf::PageSize size = document_ ? document_->PageSizeOf(currentPage_) : Pdf::PageSize{};
  if (!(size.width > 0) || !(size.height > 0)) return false;
  PageGeometry::PointRect r = offeredRectangle_.value_or(PageGeometry::PointRect{
      kKeyRectangleMargin, kKeyRectangleMargin, kKeyRectangleWidth, kKeyRectangleHeight});
  r.width = std::min(r.width, size.width);
  r.height = std::min(r.height, size.height);
  if (offeredRectangle_) {
    if (resize) {
      r.width = std::clamp(r.width + dx * kKeyRectangleStep, kKeyRectangleStep, size.width - r.x);
      r.height = std::clamp(r.height + dy * kKeyRectangleStep, kKeyRectangleStep, size.height - r.y);
    } else {
      r.x += dx * kKeyRectangleStep;
      r.y += dy * kKeyRectangleStep;
    }
  }
  r.x = std::clamp(r.x, 0.0, size.width - r.width);
  r.y = std::clamp(r.y, 0.0, size.height - r.height);
  offeredRectangle_ = r;
  return true;
}

void CPdfView::PaintRectangle(CCanvas& canvas, const Layout& l) {
  const Rect r = ShownRectangle();
  // Also covers the empty rectangle that ShownRectangle returns when there is nothing to show.
  if (r.width <= 0 || r.height <= 0) return;
  canvas.Save();
  canvas.ClipRect(l.pageArea);
  canvas.FillRect(r, kRectangleFill);
  canvas.DrawRect(r, kRectangleLine, 2);
  canvas.Restore();
}

void CPdfView::Notify() {
  // Page -1 tells the handler that no document is open, as after a failed first open.
  if (pageChanged_) pageChanged_(document_ ? currentPage_ : -1, pageCount_);
}

}  // namespace Lx
