// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page view's only view of a PDF: a page count and pages rendered as
// plain RGBA pixels. The poppler-utils renderer implements it; tests use fakes.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace Lx::Pdf {

// One rendered page: rows top to bottom without padding, four bytes per
// pixel in the order red, green, blue, alpha (straight alpha).
struct PageImage {
  int32_t width = 0;
  int32_t height = 0;
  Bytes pixels;
};

// A page's size in PDF points (1/72 inch) as shown, its rotation applied;
// zero when the document cannot tell.
struct PageSize {
  double width = 0;
  double height = 0;
};

class IDocument {
 public:
  virtual ~IDocument() = default;
  virtual int32_t PageCount() const = 0;
  // page is 0-based; width is the wanted width in pixels. On failure the
  // image is left empty and error holds a message for the user.
  virtual bool RenderPage(int32_t page, int32_t width, PageImage& image, std::string& error) = 0;
  virtual PageSize PageSizeOf(int32_t page) const {
    (void)page;
    return {};
  }
  // A hint that RenderPage(page, width) is likely next; a document may
  // render it ahead on a worker. Ignores pages outside the document.
  virtual void Prefetch(int32_t page, int32_t width) { (void)page, (void)width; }

  // Rendering in the background, for a view that must not wait: Request
  // asks for `page` at `width` before any hint of Prefetch; Ready tells
  // whether RenderPage(page, width) would answer at once; WaitForAny waits
  // at most `wait` until one of `widths` of `page` is ready. A document that
  // renders in the foreground keeps the defaults (always ready).
  virtual bool RendersInBackground() const { return false; }
  virtual void Request(int32_t page, int32_t width) { (void)page, (void)width; }
  virtual bool Ready(int32_t page, int32_t width) {
    (void)page, (void)width;
    return true;
  }
  virtual void WaitForAny(int32_t page, const std::vector<int32_t>& widths, std::chrono::milliseconds wait) {
    (void)page, (void)widths, (void)wait;
  }
  // The page's text as laid out on it (for screen readers); false when the
  // document cannot tell.
  virtual bool PageText(int32_t page, std::string& text) {
    (void)page, (void)text;
    return false;
  }
};

}  // namespace Lx::Pdf
