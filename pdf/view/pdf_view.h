// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page view: one page of the open document at a time, fitted to the
// control's width (the default), fitted whole, or at a zoom of 25 ... 400 %;
// scrolled both ways (wheel, Shift+wheel, arrow keys, scroll bars, dragging
// the page); Ctrl+wheel and Ctrl+plus/minus/0 zoom; Home, End, Page Up and
// Page Down change pages. Pages are rendered at the canvas's device scale
// and kept in a small cache per page and width; the neighbours of the page
// shown, and the page at the next zoom steps, are handed to the document to
// render ahead. A document that renders in the background is never waited
// for while an image of the page at another width can stand in.
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "lx/control.h"
#include "pdf/view/document.h"
#include "pdf/view/page_geometry.h"

namespace Lx {

enum class ZoomMode { FitWidth, FitPage, Percent };

class CPdfView : public CControl {
 public:
  CPdfView() = default;
  ~CPdfView() override;

  void Paint(CCanvas& canvas) override;
  void OnEvent(Event& e) override;

  // The page shown, to assistive technology: its text (as pdftotext lays
  // it out, asked once per page and kept beside the page images) and which
  // page of how many it is.
  AccessibleInfo Describe() const override;
  std::string AccessibleText() const override;
  int32_t AccessibleCaret() const override { return 0; }

  // Opens the file with the poppler-utils renderer. On failure the shown
  // document stays and the reason is in ErrorText().
  bool OpenDocument(const std::string& path);
  // The same with a document made elsewhere; null fails with `error`.
  bool OpenDocument(std::unique_ptr<Pdf::IDocument> document, const std::string& path,
                    const std::string& error);
  // Ignores pages outside 0 ... PageCount() - 1; redraws and notifies on a change.
  bool GoToPage(int32_t page);
  // Scrolls the current page so that `r` (points as shown) is in view, with
  // a margin: all of it when it fits, else its top left. False without a
  // page size.
  bool ScrollIntoView(const PageGeometry::PointRect& r);
  // A hint that `page` is likely to be shown next (the user is typing its
  // number): the document renders it ahead at the present width.
  void PrefetchPage(int32_t page);

  // `percent` counts in Percent mode only (clamped to 25 ... 400). The point
  // at the view's centre stays in place.
  void SetZoom(ZoomMode mode, int32_t percent = 100);
  // One zoom step from the percent shown now, around `anchor` (window
  // coordinates; the view's centre when outside the page area).
  void ZoomIn(Point anchor = {kOutsidePointer, kOutsidePointer});
  void ZoomOut(Point anchor = {kOutsidePointer, kOutsidePointer});
  ZoomMode GetZoomMode() const { return zoomMode_; }
  // The percent the current page is shown at, whatever the mode.
  int32_t ZoomPercent() const;

  // Device pixels per logical pixel; Paint takes it from the canvas.
  void SetScaleFactor(double scale);
  double ScaleFactor() const { return scale_; }

  // The width pages are rendered at in a view placed at `viewRect` with the
  // default margin and zoom, for opening a document before the view exists.
  static int32_t RenderWidthFor(const Rect& viewRect, double scale = 1.0);

  // A rectangle drawn on the shown page: pressing on the page starts it,
  // releasing ends it (one of a few pixels is not taken, and the drawing
  // goes on). `done` then gets it in points of the page as shown (rotation
  // applied, from its lower-left corner), or nothing when Escape, another
  // document or CancelRectangle ended the drawing. `initial` is shown from
  // the start and Enter takes it as it is. Scrolling and zooming go on
  // meanwhile; dragging the page does not. From the keyboard: the arrows
  // place a rectangle (the offered one, else one at the lower left) and move
  // it by 10 points, Shift and the arrows resize it, Enter takes it, Escape
  // ends. False, and nothing starts, while the shown page's size in points
  // is unknown.
  using RectangleDone = std::function<void(std::optional<PageGeometry::PointRect>)>;
  bool BeginRectangle(RectangleDone done, std::optional<PageGeometry::PointRect> initial = {});
  void CancelRectangle();
  bool IsDrawingRectangle() const { return static_cast<bool>(rectangleDone_); }
  // The rectangle shown while drawing, in window pixels; empty when none.
  Rect ShownRectangle() const;

  template <class T>
  void OnPageChanged(T* obj, void (T::*fn)(int32_t current, int32_t count)) {
    pageChanged_ = [obj, fn](int32_t current, int32_t count) { (obj->*fn)(current, count); };
  }
  void OnPageChanged(std::function<void(int32_t, int32_t)> handler) { pageChanged_ = std::move(handler); }
  // Called after every change of the zoom mode or percent.
  void OnZoomChanged(std::function<void()> handler) { zoomChanged_ = std::move(handler); }
  // Called when a stand-in is shown while the page is rendered in the
  // background: the owner then calls PollRender every few milliseconds
  // until it answers false (it repaints once the page is ready).
  void OnRenderPending(std::function<void()> handler) { renderPending_ = std::move(handler); }
  bool PollRender();

  const Pdf::IDocument* Document() const { return document_.get(); }
  const std::string& Path() const { return path_; }
  const std::string& ErrorText() const { return errorText_; }
  int32_t CurrentPage() const { return currentPage_; }
  int32_t PageCount() const { return pageCount_; }
  int32_t ScrollOffset() const { return scrollOffset_; }
  int32_t ScrollX() const { return scrollX_; }
  int32_t CachedPage() const { return cachedPage_; }
  int32_t CachedWidth() const { return cachedWidth_; }
  // The width the current page is rendered at for the present zoom, size and
  // scale (the image drawn may be another while that one is made).
  int32_t WantedRenderWidth() const;
  bool IsThumbDragging() const { return thumbDragging_ || hThumbDragging_; }
  bool IsPanDragging() const { return panDragging_; }
  // Where the current page is drawn, at the current scroll position.
  Rect PageRect() const;

  // Inset of the page area from the control's edges.
  static constexpr int32_t kDefaultMargin = 14;
  int32_t margin = kDefaultMargin;
  // Fill of the whole control, used at the next paint.
  Color background{226, 229, 236, 255};
  // Rendered pages kept: at most this many, and pixels of at most this many bytes.
  static constexpr size_t kCacheImages = 8;
  static constexpr size_t kCacheBytes = size_t{256} << 20;

 private:
  struct Layout;
  struct CachedImage {
    int32_t page = 0;
    int32_t width = 0;
    std::shared_ptr<const Pdf::PageImage> image;
  };
  Layout ComputeLayout() const;
  bool EnsureRendered(std::string& reason);
  std::shared_ptr<const Pdf::PageImage> FindCached(int32_t page, int32_t width);
  void StoreCached(int32_t page, int32_t width, std::shared_ptr<const Pdf::PageImage> image);
  void PrefetchAround(int32_t width);
  std::optional<CachedImage> StandIn() const;
  bool ShowStandIn(int32_t width);
  void ShowImage(std::shared_ptr<const Pdf::PageImage> image, int32_t width);
  void ResetCache();
  void Notify();
  void ClampScroll();
  void ScrollBy(int32_t delta);
  void ScrollXBy(int32_t delta);
  void ApplyZoom(ZoomMode mode, int32_t percent, Point anchor);
  void PaintPage(CCanvas& canvas, const Layout& layout, bool rendered);
  void PaintScrollBars(CCanvas& canvas, const Layout& layout);
  void OnMouseMove(Event& e);
  void OnButtonDown(Event& e);
  void OnKeyDown(Event& e);
  void OnChar(Event& e);
  void OnWheel(Event& e);
  bool OnRectangleEvent(Event& e);
  bool MoveRectangleByKey(Key key, bool resize);
  void EndRectangle(std::optional<PageGeometry::PointRect> result);
  void PaintRectangle(CCanvas& canvas, const Layout& layout);
  void TraceFreshPaint(int64_t renderMs) const;

  std::unique_ptr<Pdf::IDocument> document_;
  std::string path_;
  std::string errorText_;
  int32_t currentPage_ = 0;
  int32_t pageCount_ = 0;
  int32_t scrollOffset_ = 0;
  int32_t scrollX_ = 0;
  ZoomMode zoomMode_ = ZoomMode::FitWidth;
  int32_t zoomPercent_ = 100;
  double scale_ = 1.0;
  // The image on the paper, and the page and render width it was made for.
  std::shared_ptr<const Pdf::PageImage> shown_;
  int32_t cachedPage_ = -1;
  int32_t cachedWidth_ = 0;
  // Most recently used first.
  std::list<CachedImage> cache_;
  // The text of pages read for screen readers, newest first, as many as images.
  mutable std::list<std::pair<int32_t, std::string>> textCache_;
  // A failed render is remembered for its page and width, so that repaints
  // caused by unrelated controls do not run the renderer again and again.
  int32_t failedPage_ = -1;
  int32_t failedWidth_ = 0;
  std::string failedReason_;
  bool thumbDragging_ = false;
  bool hThumbDragging_ = false;
  bool panDragging_ = false;
  Point lastDrag_;
  int32_t thumbGrabOffset_ = 0;
  // Set when a page was newly shown since the last paint, for the trace line.
  int64_t freshRenderMs_ = -1;
  std::function<void(int32_t, int32_t)> pageChanged_;
  std::function<void()> zoomChanged_;
  std::function<void()> renderPending_;
  // The width the shown page is being rendered at in the background (0: none), and since when.
  int32_t pendingWidth_ = 0;
  std::chrono::steady_clock::time_point pendingSince_;
  // Drawing a rectangle: the callback (set while drawing), the rectangle
  // offered at the start, and the pointer's press and current positions
  // relative to the page's top-left corner while the button is held.
  RectangleDone rectangleDone_;
  std::optional<PageGeometry::PointRect> offeredRectangle_;
  bool rectangleDragging_ = false;
  Point rectangleFrom_, rectangleTo_;
};

class CWindow;

// Creates a page view at `r` in the window, which owns it.
CPdfView* AddPdfView(CWindow& window, const Rect& r);

}  // namespace Lx
