#pragma once
// The page view: one page of the open document at a time, always as wide as
// the control, scrolled vertically (wheel, arrow keys, scroll bar, dragging
// the page); Home, End, Page Up and Page Down change pages. Pages are
// rendered lazily while painting and only the last image is kept.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "crypto/bytes.h"
#include "lx/control.h"
#include "pdf/view/document.h"

namespace Lx {

class CPdfView : public CControl {
 public:
  CPdfView() = default;
  ~CPdfView() override;

  void Paint(CCanvas& canvas) override;
  void OnEvent(Event& e) override;

  // Opens the file with the poppler-utils renderer. On failure the old
  // document is dropped too and the reason is in ErrorText().
  bool OpenDocument(const std::string& path);
  // The same with a document made elsewhere; null fails with `error`.
  bool OpenDocument(std::unique_ptr<Pdf::IDocument> document, const std::string& path, const std::string& error);
  // Ignores pages outside 0 ... PageCount() - 1; redraws and notifies on a change.
  bool GoToPage(int32_t page);

  // The width pages are rendered at in a view placed at `viewRect` with the
  // default margin, for opening a document before the view exists.
  static int32_t RenderWidthFor(const Rect& viewRect);

  template <class T>
  void OnPageChanged(T* obj, void (T::*fn)(int32_t current, int32_t count)) {
    pageChanged_ = [obj, fn](int32_t current, int32_t count) { (obj->*fn)(current, count); };
  }
  void OnPageChanged(std::function<void(int32_t, int32_t)> handler) { pageChanged_ = std::move(handler); }

  const Pdf::IDocument* Document() const { return document_.get(); }
  const std::string& Path() const { return path_; }
  const std::string& ErrorText() const { return errorText_; }
  int32_t CurrentPage() const { return currentPage_; }
  int32_t PageCount() const { return pageCount_; }
  int32_t ScrollOffset() const { return scrollOffset_; }
  int32_t CachedPage() const { return cachedPage_; }
  int32_t CachedWidth() const { return cachedWidth_; }
  bool IsThumbDragging() const { return thumbDragging_; }
  bool IsPanDragging() const { return panDragging_; }

  // Inset of the page area from the control's edges.
  static constexpr int32_t kDefaultMargin = 14;
  int32_t margin = kDefaultMargin;
  // Fill of the whole control, used at the next paint.
  Color background{226, 229, 236, 255};

 private:
  struct Layout;
  Layout ComputeLayout() const;
  bool EnsureRendered(std::string& reason);
  void ResetCache();
  void Notify();
  void ClampScroll();
  void ScrollBy(int32_t delta);
  void PaintPage(CCanvas& canvas, const Layout& layout, bool rendered);
  void PaintScrollBar(CCanvas& canvas, const Layout& layout);
  void OnMouseMove(Event& e);
  void OnButtonDown(Event& e);
  void OnKeyDown(Event& e);
  void TraceFreshPaint(int64_t renderMs) const;

  std::unique_ptr<Pdf::IDocument> document_;
  std::string path_;
  std::string errorText_;
  int32_t currentPage_ = 0;
  int32_t pageCount_ = 0;
  int32_t scrollOffset_ = 0;
  Bytes image_;
  int32_t imageWidth_ = 0;
  int32_t imageHeight_ = 0;
  int32_t cachedPage_ = -1;
  int32_t cachedWidth_ = 0;
  // A failed render is remembered for its page and width, so that repaints
  // caused by unrelated controls do not run the renderer again and again.
  int32_t failedPage_ = -1;
  int32_t failedWidth_ = 0;
  std::string failedReason_;
  bool thumbDragging_ = false;
  bool panDragging_ = false;
  int32_t lastDragY_ = 0;
  int32_t thumbGrabOffset_ = 0;
  // Set when a page was rendered since the last paint, for the trace line.
  int64_t freshRenderMs_ = -1;
  std::function<void(int32_t, int32_t)> pageChanged_;
};

}  // namespace Lx
