// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/gtk/gtk_canvas.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Lx {
namespace {

// Draws shapes, text and images by turning toolkit calls into cairo calls on a context that the
// canvas borrows and never destroys. The colour methods set their source, and for outlines the pen
// width, before they build a path and fill or stroke it, so they don't depend on what was drawn
// before. Text is drawn and measured through the same font selection, which applies the desktop's
// text scale read at construction. Save and Restore keep a stack of their own beside cairo's, and
// the image and clearing methods bracket their changes to the context themselves.
constexpr double kPi = 3.14159265358979323846;

double D(int32_t v) { return static_cast<double>(v); }

// cairo wants premultiplied alpha. Without a branch for opaque pixels (which
// this leaves unchanged: (c * 255 + 127) / 255 == c) the loop vectorises.
constexpr uint32_t Premultiply(uint32_t c, uint32_t a) { return (c * a + 127) / 255; }
// Adding 127 rounds to nearest: 200 at alpha 128 is (25600 + 127) / 255, which is 100 in integers.
static_assert(Premultiply(200, 255) == 200 && Premultiply(1, 255) == 1 && Premultiply(200, 128) == 100);

}  // namespace

std::string CairoFamily(const std::string& family) {
  // The match is exact, so "System" with a capital goes to cairo unchanged.
  if (family.empty() || family == "system" || family == "default") return "Sans";
  return family;
}

double TextScaleForXftDpi(int xftDpi) {
  // 120 dpi arrives as 122880, and 122880 / 98304 gives 1.25. 72 dpi would give 0.75 and is raised
  // to 1, so text is never drawn below its nominal size.
  constexpr double kUnscaled = 96.0 * 1024.0;
  constexpr double kLargest = 3.0;
  if (xftDpi <= 0) return 1.0;
  return std::clamp(xftDpi / kUnscaled, 1.0, kLargest);
}

namespace {

// The desktop's text scale (Settings → Accessibility → Large text sets it).
double DesktopTextScale() {
  // Without a default screen, as when drawing on an image surface with no display, text stays at
  // 1:1.
  if (gdk_screen_get_default() == nullptr) return 1.0;
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return 1.0;
  gint dpi = 0;
  g_object_get(settings, "gtk-xft-dpi", &dpi, nullptr);
  return TextScaleForXftDpi(dpi);
}

}  // namespace

// No reference is taken on the context, so it must outlive the canvas.
CGtkCanvas::CGtkCanvas(cairo_t* cr, Size size) : cr_(cr), size_(size), textScale_(DesktopTextScale()) {
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
}

CGtkCanvas::~CGtkCanvas() {
  for (cairo_surface_t* s : saves_) cairo_surface_destroy(s);
}

void CGtkCanvas::SetColor(Color c) {
  cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

void CGtkCanvas::FillRect(const Rect& r, Color c) {
  SetColor(c);
  cairo_rectangle(cr_, D(r.x), D(r.y), D(r.width), D(r.height));
  cairo_fill(cr_);
}

void CGtkCanvas::DrawRect(const Rect& r, Color c, float lw) {
  SetColor(c);
  cairo_set_line_width(cr_, lw);
  // cairo centres the stroke on the path, so the path is inset by half a pen width to keep the
  // outline inside the rectangle: width 10 with a pen of 2 runs from 1 to 9 and inks 0 to 10.
  cairo_rectangle(cr_, r.x + lw / 2.0, r.y + lw / 2.0, D(r.width) - lw, D(r.height) - lw);
  cairo_stroke(cr_);
}

// Builds the outline clockwise from the left edge; cairo joins each arc to the one before with a
// straight side. The new path drops any leftover current point, which would otherwise be joined to
// the first arc.
void CGtkCanvas::RoundRectPath(double x, double y, double w, double h, double r) {
  cairo_new_path(cr_);
  cairo_arc(cr_, x + r, y + r, r, kPi, 3 * kPi / 2);
  // The end angle 0 is below the start, so cairo adds a full turn to it and the arc covers just
  // the top right quarter.
  cairo_arc(cr_, x + w - r, y + r, r, 3 * kPi / 2, 0);
  cairo_arc(cr_, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr_, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_close_path(cr_);
}

void CGtkCanvas::FillRoundRect(const Rect& r, Color c, float radius) {
  // At most half the shorter side, or opposite corners would overlap: 20 x 10 with radius 8 uses
  // 5.
  const double rad = std::min(std::min(D(r.width), D(r.height)) * 0.5, double{radius});
  SetColor(c);
  RoundRectPath(r.x, r.y, r.width, r.height, rad);
  cairo_fill(cr_);
}

void CGtkCanvas::DrawRoundRect(const Rect& r, Color c, float radius, float lw) {
  // The radius comes from the unshrunk rectangle.
  const double rad = std::min(std::min(D(r.width), D(r.height)) * 0.5, double{radius});
  SetColor(c);
  cairo_set_line_width(cr_, lw);
  RoundRectPath(r.x + lw / 2.0, r.y + lw / 2.0, D(r.width) - lw, D(r.height) - lw, rad);
  cairo_stroke(cr_);
}

void CGtkCanvas::FillEllipse(const Rect& r, Color c) {
  SetColor(c);
  // A unit circle is stretched to the rectangle's half sizes. cairo_restore brings back the matrix
  // but not the path, so the ellipse is still there to be filled.
  cairo_save(cr_);
  cairo_translate(cr_, r.x + r.width / 2.0, r.y + r.height / 2.0);
  cairo_scale(cr_, r.width / 2.0, r.height / 2.0);
  cairo_new_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr_);
  cairo_fill(cr_);
}

void CGtkCanvas::DrawEllipse(const Rect& r, Color c, float lw) {
  SetColor(c);
  cairo_set_line_width(cr_, lw);
  cairo_save(cr_);
  cairo_translate(cr_, r.x + r.width / 2.0, r.y + r.height / 2.0);
  cairo_scale(cr_, r.width / 2.0 - lw / 2.0, r.height / 2.0 - lw / 2.0);
  cairo_new_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr_);
  cairo_stroke(cr_);
}

void CGtkCanvas::DrawLine(Point from, Point to, Color c, float lw) {
  SetColor(c);
  cairo_set_line_width(cr_, lw);
  cairo_move_to(cr_, from.x, from.y);
  cairo_line_to(cr_, to.x, to.y);
  cairo_stroke(cr_);
}

void CGtkCanvas::SelectFont(const std::string& family, int32_t size, bool bold, bool italic) {
  cairo_select_font_face(cr_, CairoFamily(family).c_str(),
                         italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  // Both drawing and measuring come through here, so a measured size fits the drawn text. Size 12
  // at text scale 1.25 is selected as 15.
  cairo_set_font_size(cr_, D(size) * textScale_);
}

void CGtkCanvas::DrawText(const std::string& text, Point at, Color c, const std::string& family, int32_t size,
                          bool bold, bool italic) {
  if (text.empty()) return;
  SetColor(c);
  SelectFont(family, size, bold, italic);
  cairo_text_extents_t ext;
  // y_bearing is negative for ink above the baseline: with at.y 20 and a bearing of -9 the
  // baseline lands at 29. It depends on the letters, so texts drawn at the same y can have
  // different baselines.
  cairo_text_extents(cr_, text.c_str(), &ext);
  // The given point is the top of the ink box.
  cairo_move_to(cr_, at.x, at.y - ext.y_bearing);
  cairo_show_text(cr_, text.c_str());
}

Size CGtkCanvas::MeasureText(const std::string& text, const std::string& family, int32_t size, bool bold,
                             bool italic) {
  SelectFont(family, size, bold, italic);
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, text.c_str(), &ext);
  // The width is the advance, which counts trailing spaces, while the height is that of the ink
  // alone: a text of spaces has a width but height 0. Both round up so the text is not cut short.
  const int32_t w = ext.x_advance > 0 ? static_cast<int32_t>(std::ceil(ext.x_advance)) : 0;
  return {w, static_cast<int32_t>(std::ceil(ext.height))};
}

void CGtkCanvas::Save() {
  cairo_save(cr_);
  // The reference keeps the target alive until Restore or the destructor drops it; the number of
  // entries is the number of open saves.
  saves_.push_back(cairo_surface_reference(cairo_get_target(cr_)));
}

void CGtkCanvas::Restore() {
  // A Restore without a Save is ignored: an unmatched cairo_restore would put the context into an
  // error state, or undo a state saved by the context's provider.
  if (saves_.empty()) return;
  cairo_restore(cr_);
  cairo_surface_destroy(saves_.back());
  saves_.pop_back();
}

void CGtkCanvas::Translate(float dx, float dy) { cairo_translate(cr_, dx, dy); }
void CGtkCanvas::Scale(float sx, float sy) { cairo_scale(cr_, sx, sy); }

void CGtkCanvas::ClipRect(const Rect& r) {
  cairo_rectangle(cr_, D(r.x), D(r.y), D(r.width), D(r.height));
  // Clips only intersect, so a later call can't widen the area again; that takes a Restore to an
  // earlier Save.
  cairo_clip(cr_);
}

void CGtkCanvas::ClearRect(const Rect& r) {
  cairo_save(cr_);
  // This operator makes the pixels transparent whatever the source is. The surrounding save and
  // restore keep it from affecting later drawing.
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr_, D(r.x), D(r.y), D(r.width), D(r.height));
  cairo_fill(cr_);
  cairo_restore(cr_);
}

bool CGtkCanvas::DrawImageRGBA(const uint8_t* pixels, int32_t width, int32_t height, const Rect& dst) {
  if (width < 1 || height < 1 || !pixels || dst.width < 1 || dst.height < 1) return false;
  // Only the part of the image that can show through the clip is converted:
  // a zoomed page is many times the view, and this runs on every scroll. A
  // few source pixels more on each side keep the scaling filter's edges
  // outside the clip.
  const double sx = D(width) / dst.width, sy = D(height) / dst.height;
  double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  // The extents come in user space, so earlier Translate and Scale calls are already accounted
  // for.
  cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
  // Maps a clip range to source pixels. For 1000 pixels drawn 2000 wide at origin 0, scale is 0.5
  // and margin 4, so a clip of 400 to 600 gives 196 to 304. Clamping happens before the casts, so
  // a huge clip can't overflow an int32_t.
  const auto span = [](double from, double to, double origin, double scale, int32_t size, double margin) {
    const double lo = std::floor((from - origin) * scale - margin);
    const double hi = std::ceil((to - origin) * scale + margin);
    return std::pair<int32_t, int32_t>{static_cast<int32_t>(std::clamp(lo, 0.0, double(size))),
                                       static_cast<int32_t>(std::clamp(hi, 0.0, double(size)))};
  };
  // The margin grows when the image is shrunk, as the filter then reads more source pixels for
  // each drawn one: at sx 3 it is 8.
  const auto [x0, x1] = span(cx0, cx1, dst.x, sx, width, 2 * std::max(1.0, sx) + 2);
  const auto [y0, y1] = span(cy0, cy1, dst.y, sy, height, 2 * std::max(1.0, sy) + 2);
  if (x1 <= x0 || y1 <= y0) return true;  // nothing of it is visible
  const int32_t partWidth = x1 - x0, partHeight = y1 - y0;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, partWidth);
  if (stride < 1) return false;
  // One buffer for every paint (the UI thread is the only painter), so a
  // scroll does not fault in fresh pages; every pixel of it is written below.
  static std::vector<uint32_t> buffer;
  const size_t rowWords = static_cast<size_t>(stride) / 4;
  // The buffer only grows, so a smaller image reuses the memory of a larger one.
  buffer.resize(std::max(buffer.size(), rowWords * static_cast<size_t>(partHeight)));
  for (int32_t y = 0; y < partHeight; ++y) {
    uint32_t* row = buffer.data() + static_cast<size_t>(y) * rowWords;
    const uint8_t* src =
        pixels + (static_cast<size_t>(y0 + y) * static_cast<size_t>(width) + static_cast<size_t>(x0)) * 4;
    for (int32_t x = 0; x < partWidth; ++x, src += 4) {
      // The source bytes are R, G, B, A; cairo wants one native 32-bit word with alpha on top.
      // Bytes 200, 0, 0, 128 become 0x80640000.
      const uint32_t a = src[3];
      // A rendered page is opaque: its pixels need no multiplying.
      row[x] = a == 255 ? 0xFF000000u | uint32_t{src[0]} << 16 | uint32_t{src[1]} << 8 | src[2]
                        : a << 24 | Premultiply(src[0], a) << 16 | Premultiply(src[1], a) << 8 |
                              Premultiply(src[2], a);
    }
  }
  // The surface borrows the buffer without copying it, so it must be finished with before the next
  // call overwrites the pixels.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(buffer.data()), CAIRO_FORMAT_ARGB32, partWidth, partHeight, stride);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_save(cr_);
  cairo_translate(cr_, dst.x, dst.y);
  // From here one unit is one source pixel, so placing the part at (x0, y0) puts it where it would
  // lie in the whole image.
  cairo_scale(cr_, 1 / sx, 1 / sy);
  cairo_set_source_surface(cr_, surface, x0, y0);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  cairo_rectangle(cr_, x0, y0, partWidth, partHeight);
  cairo_fill(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(surface);
  return true;
}

double CGtkCanvas::DeviceScale() const {
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(cairo_get_target(cr_), &sx, &sy);
  return sx;
}

bool CGtkCanvas::DrawImageFile(const std::string& path, const Rect& dst) {
  if (path.empty() || dst.width < 1 || dst.height < 1) return false;
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
  // The null pixbuf alone reports the failure; the error only has to be freed.
  if (error) g_error_free(error);
  if (!pixbuf) return false;
  const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  if (w < 1 || h < 1) {
    g_object_unref(pixbuf);
    return false;
  }
  cairo_save(cr_);
  cairo_translate(cr_, dst.x, dst.y);
  cairo_scale(cr_, D(dst.width) / w, D(dst.height) / h);
  gdk_cairo_set_source_pixbuf(cr_, pixbuf, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  // No rectangle is needed: the source is transparent beyond the pixbuf's edges.
  cairo_paint(cr_);
  cairo_restore(cr_);
  g_object_unref(pixbuf);
  return true;
}

void CGtkCanvas::FillGradientRect(const Rect& r, Color start, Color end, float angle) {
  const double a = angle * kPi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  const double hw = r.width * 0.5, hh = r.height * 0.5;
  const double cx = r.x + hw, cy = r.y + hh;
  // Half the rectangle's extent along the gradient's direction, so the end colours fall on its
  // outermost corners or edges. For 200 x 100, angle 0 runs left to right with reach 100, and 90
  // runs top to bottom with reach 50.
  const double reach = std::fabs(hw * c) + std::fabs(hh * s);
  cairo_pattern_t* p =
      cairo_pattern_create_linear(cx - c * reach, cy - s * reach, cx + c * reach, cy + s * reach);
  cairo_pattern_add_color_stop_rgba(p, 0, start.r / 255.0, start.g / 255.0, start.b / 255.0, start.a / 255.0);
  cairo_pattern_add_color_stop_rgba(p, 1, end.r / 255.0, end.g / 255.0, end.b / 255.0, end.a / 255.0);
  cairo_set_source(cr_, p);
  cairo_rectangle(cr_, D(r.x), D(r.y), D(r.width), D(r.height));
  cairo_fill(cr_);
  // The context holds its own reference to the pattern; this drops the one from its creation.
  cairo_pattern_destroy(p);
}

}  // namespace Lx
