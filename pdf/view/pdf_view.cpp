#include "pdf/view/pdf_view.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lx/window.h"
#include "pdf/view/page_geometry.h"
#include "pdf/view/poppler_document.h"

namespace Lx {
namespace {

namespace G = PageGeometry;

constexpr Color kShadowColor{0, 0, 0, 45};
constexpr Color kPaperColor{255, 255, 255, 255};
constexpr Color kBorderColor{198, 204, 216, 255};
constexpr Color kMessageColor{120, 128, 145, 255};
constexpr Color kTrackColor{233, 236, 242, 255};
constexpr Color kThumbColor{176, 182, 194, 255};
constexpr Color kThumbDraggedColor{140, 147, 161, 255};
constexpr int32_t kShadowOffset = 3;
constexpr int32_t kMessageFontSize = 13;
constexpr int32_t kMinMessageHeight = 60;
constexpr float kThumbRadius = 5;
constexpr int32_t kArrowScrollPixels = 40;
// A click in the track beside the thumb scrolls four fifths of a view, so
// one line of context stays visible.
constexpr int32_t kPageScrollNumerator = 4;
constexpr int32_t kPageScrollDenominator = 5;

void DrawCenteredMessage(CCanvas& canvas, const std::string& text, const Rect& r) {
  if (text.empty()) return;
  const Size size = canvas.MeasureText(text, "system", kMessageFontSize, false, false);
  const Point topLeft{r.x + (r.width - size.width) / 2, r.y + (r.height - size.height) / 2};
  canvas.DrawText(text, topLeft, kMessageColor, "system", kMessageFontSize, false, false);
}

bool TracingEnabled() {
  static const bool enabled = [] {
    const char* value = std::getenv("SELLORA_TRACE");
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return enabled;
}

int64_t MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

struct CPdfView::Layout {
  Rect pageArea;
  Rect track;
  int32_t renderWidth = 0;
  int32_t scaledHeight = 0;
  int32_t maxScroll = 0;
  Rect thumb;
};

CPdfView* CWindow::CreatePdfView(const Rect& r) {
  auto* view = new CPdfView();
  view->SetRect(r);
  return AddControl(view);
}

CPdfView::~CPdfView() {
  pageChanged_ = nullptr;
  document_.reset();
}

int32_t CPdfView::RenderWidthFor(const Rect& viewRect) {
  return G::RenderWidth(G::PageArea(viewRect, kDefaultMargin).width);
}

CPdfView::Layout CPdfView::ComputeLayout() const {
  Layout l;
  l.pageArea = G::PageArea(rect_, margin);
  l.track = G::Track(l.pageArea);
  l.renderWidth = G::RenderWidth(l.pageArea.width);
  l.scaledHeight = G::ScaledHeight(imageWidth_, imageHeight_, l.pageArea.width);
  l.maxScroll = G::MaxScroll(l.scaledHeight, l.pageArea.height);
  l.thumb = G::Thumb(l.track, l.scaledHeight, scrollOffset_, l.maxScroll);
  return l;
}

bool CPdfView::EnsureRendered(std::string& reason) {
  if (!document_) {
    reason = "No hay documento cargado.";
    return false;
  }
  const int32_t width = ComputeLayout().renderWidth;
  if (!image_.empty() && cachedPage_ == currentPage_ && cachedWidth_ == width) return true;
  if (failedPage_ == currentPage_ && failedWidth_ == width) {
    reason = failedReason_;
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  Pdf::PageImage page;
  std::string error;
  const bool ok = document_->RenderPage(currentPage_, width, page, error);
  if (!ok || page.pixels.empty()) {
    reason = ok ? "El motor devolvio una hoja vacia." : error;
    failedPage_ = currentPage_;
    failedWidth_ = width;
    failedReason_ = reason;
    return false;
  }
  image_ = std::move(page.pixels);
  imageWidth_ = page.width;
  imageHeight_ = page.height;
  cachedPage_ = currentPage_;
  cachedWidth_ = width;
  freshRenderMs_ = MillisecondsSince(start);
  return true;
}

void CPdfView::Paint(CCanvas& canvas) {
  canvas.FillRect(rect_, background);
  if (!document_) {
    const std::string& text = errorText_.empty() ? std::string("Sin documento PDF cargado.") : errorText_;
    DrawCenteredMessage(canvas, text, ComputeLayout().pageArea);
    return;
  }
  std::string reason;
  const bool rendered = EnsureRendered(reason);
  if (!rendered) errorText_ = reason;
  ClampScroll();
  const Layout layout = ComputeLayout();
  PaintPage(canvas, layout, rendered);
  PaintScrollBar(canvas, layout);
}

// The paper is at least as tall as the page area; the image keeps its aspect
// ratio, so a page shorter than the view is drawn at the top of the paper.
void CPdfView::PaintPage(CCanvas& canvas, const Layout& l, bool rendered) {
  const Rect paper{l.pageArea.x, l.pageArea.y - scrollOffset_, l.pageArea.width,
                   std::max(l.scaledHeight, l.pageArea.height)};
  canvas.Save();
  canvas.ClipRect(l.pageArea);
  canvas.FillRect({paper.x + kShadowOffset, paper.y + kShadowOffset, paper.width, paper.height}, kShadowColor);
  canvas.FillRect(paper, kPaperColor);
  const Rect messageRect{paper.x, paper.y, paper.width, std::max(kMinMessageHeight, paper.height)};
  if (rendered) {
    const Rect imageRect{paper.x, paper.y, paper.width, l.scaledHeight};
    if (canvas.DrawImageRGBA(image_.data(), imageWidth_, imageHeight_, imageRect)) {
      if (freshRenderMs_ >= 0) TraceFreshPaint(freshRenderMs_);
      freshRenderMs_ = -1;
    } else {
      DrawCenteredMessage(canvas, "El backend no soporta pintar rasteres (DrawImageRGBA).", messageRect);
    }
  } else {
    DrawCenteredMessage(canvas, errorText_, messageRect);
  }
  canvas.DrawRect(paper, kBorderColor, 1);
  canvas.Restore();
}

void CPdfView::PaintScrollBar(CCanvas& canvas, const Layout& l) {
  if (l.maxScroll <= 0) return;
  canvas.FillRect(l.track, kTrackColor);
  if (l.thumb.width > 0 && l.thumb.height > 0) {
    canvas.FillRoundRect(l.thumb, thumbDragging_ ? kThumbDraggedColor : kThumbColor, kThumbRadius);
  }
}

// With SELLORA_TRACE=1, one line on standard error whenever a freshly
// rendered page reaches the screen (used by the start-up benchmark).
void CPdfView::TraceFreshPaint(int64_t renderMs) const {
  if (!TracingEnabled()) return;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long epochMs = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  std::fprintf(stderr, "sellora-trace page_painted page=%d epoch_ms=%lld render_ms=%lld\n", currentPage_ + 1,
               epochMs, static_cast<long long>(renderMs));
  std::fflush(stderr);
}

void CPdfView::ClampScroll() { scrollOffset_ = std::clamp(scrollOffset_, 0, ComputeLayout().maxScroll); }

void CPdfView::ScrollBy(int32_t delta) {
  if (delta == 0) return;
  scrollOffset_ += delta;
  ClampScroll();
  Invalidate();
}

void CPdfView::OnEvent(Event& e) {
  switch (e.type) {
    case EventType::MouseMove: OnMouseMove(e); break;
    case EventType::ButtonDown: OnButtonDown(e); break;
    case EventType::ButtonUp:
      if (thumbDragging_ || panDragging_) {
        thumbDragging_ = panDragging_ = false;
        e.handled = true;
        Invalidate();
      }
      break;
    case EventType::Wheel:
      e.handled = true;
      ScrollBy(G::WheelScrollDelta(e.wheel));
      break;
    case EventType::KeyDown: OnKeyDown(e); break;
    default: break;
  }
}

void CPdfView::OnMouseMove(Event& e) {
  if (thumbDragging_) {
    e.handled = true;
    const Layout l = ComputeLayout();
    const int32_t room = l.track.height - l.thumb.height;
    if (room > 0 && l.maxScroll > 0) {
      const double t = std::clamp(double(e.y - thumbGrabOffset_ - l.track.y) / room, 0.0, 1.0);
      scrollOffset_ = static_cast<int32_t>(l.maxScroll * t);
      ClampScroll();
      Invalidate();
    }
  } else if (panDragging_) {
    e.handled = true;
    const int32_t delta = lastDragY_ - e.y;
    lastDragY_ = e.y;
    ScrollBy(delta);
  }
}

void CPdfView::OnButtonDown(Event& e) {
  if (e.button != MouseButton::Left) return;
  e.handled = true;
  const Layout l = ComputeLayout();
  if (l.maxScroll > 0 && l.track.Contains(e.x, e.y)) {
    if (l.thumb.height > 0 && l.thumb.Contains(e.x, e.y)) {
      thumbDragging_ = true;
      thumbGrabOffset_ = e.y - l.thumb.y;
      Invalidate();
      return;
    }
    const int32_t step = l.pageArea.height * kPageScrollNumerator / kPageScrollDenominator;
    ScrollBy(e.y < l.track.y + l.track.height / 2 ? -step : step);
    return;
  }
  panDragging_ = true;
  lastDragY_ = e.y;
}

void CPdfView::OnKeyDown(Event& e) {
  switch (e.KeyCode()) {
    case Key::Up: ScrollBy(-kArrowScrollPixels); break;
    case Key::Down: ScrollBy(kArrowScrollPixels); break;
    case Key::Home: GoToPage(0); break;
    case Key::End: GoToPage(pageCount_ - 1); break;
    case Key::PageUp: GoToPage(currentPage_ - 1); break;
    case Key::PageDown: GoToPage(currentPage_ + 1); break;
    default: return;
  }
  e.handled = true;
}

bool CPdfView::GoToPage(int32_t page) {
  if (!document_ || page < 0 || page >= pageCount_) return false;
  if (page == currentPage_) return true;
  currentPage_ = page;
  scrollOffset_ = 0;
  ResetCache();
  Invalidate();
  Notify();
  return true;
}

bool CPdfView::OpenDocument(const std::string& path) {
  std::string error;
  std::unique_ptr<Pdf::IDocument> document = OpenPopplerDocument(path, error);
  return OpenDocument(std::move(document), path, error);
}

bool CPdfView::OpenDocument(std::unique_ptr<Pdf::IDocument> document, const std::string& path,
                            const std::string& error) {
  const bool ok = document != nullptr;
  document_ = std::move(document);
  if (ok) {
    path_ = path;
    pageCount_ = document_->PageCount();
    currentPage_ = 0;
    scrollOffset_ = 0;
    errorText_.clear();
  } else {
    errorText_ = error.empty() ? "No se pudo abrir el PDF." : error;
    path_.clear();
  }
  ResetCache();
  Invalidate();
  Notify();
  return ok;
}

void CPdfView::ResetCache() {
  pageCount_ = document_ ? document_->PageCount() : 0;
  if (currentPage_ >= pageCount_) currentPage_ = 0;
  scrollOffset_ = 0;
  image_.clear();
  image_.shrink_to_fit();
  imageWidth_ = imageHeight_ = 0;
  cachedPage_ = -1;
  cachedWidth_ = 0;
  failedPage_ = -1;
  failedWidth_ = 0;
  failedReason_.clear();
  freshRenderMs_ = -1;
}

void CPdfView::Notify() {
  if (pageChanged_) pageChanged_(document_ ? currentPage_ : -1, pageCount_);
}

}  // namespace Lx
