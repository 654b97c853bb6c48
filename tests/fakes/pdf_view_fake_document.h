// SPDX-License-Identifier: GPL-3.0-or-later
// A scripted document for testing the page view (and windows that hold one)
// without the poppler-utils tools.
//
//   auto doc = std::make_unique<Lx::Pdf::FakeDocument>(12);   // 12 A4 pages
//   Lx::Pdf::FakeDocument* fake = doc.get();
//   view->OpenDocument(std::move(doc), "x.pdf", "");
//   fake->FailPage(3, "roto");          // RenderPage(3, ...) fails with "roto"
//   fake->renders                        // every RenderPage call: {page, width}
//   fake->prefetches                     // every Prefetch hint: {page, width}
//   fake->background = true;             // renders "in the background": a page
//   fake->ready.insert({page, width});   // is Ready once the test says so, or
//   fake->readyUpTo = 400;               // at once up to this width
//
// A rendered page is `width` pixels wide and width * heightPerWidth high
// (rounded), filled with one grey whose value is the page index (mod 256).
// Its size in points is kA4Width wide and as tall as heightPerWidth says,
// unless SetPageSize tells otherwise or reportSizes is false.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pdf/view/document.h"

namespace Lx::Pdf {

// Height over width of an A4 page in portrait (297 / 210 mm, ISO 216).
inline constexpr double kA4Portrait = 297.0 / 210.0;
inline constexpr double kA4Width = 595.276;

class FakeDocument : public IDocument {
 public:
  explicit FakeDocument(int32_t pageCount, double heightPerWidth = kA4Portrait)
      : pageCount_(pageCount), heightPerWidth_(heightPerWidth) {}

  int32_t PageCount() const override { return pageCount_; }
  bool RenderPage(int32_t page, int32_t width, PageImage& image, std::string& error) override;

  PageSize PageSizeOf(int32_t page) const override {
    if (!reportSizes) return {};
    if (auto it = sizes_.find(page); it != sizes_.end()) return it->second;
    return {kA4Width, kA4Width * heightPerWidth_};
  }
  void Prefetch(int32_t page, int32_t width) override { prefetches.emplace_back(page, width); }
  void SetPageSize(int32_t page, PageSize size) { sizes_[page] = size; }
  // Each page's text is "texto de la página N" (N from 1); every call counted.
  bool PageText(int32_t page, std::string& text) override {
    textCalls.push_back(page);
    if (page < 0 || page >= pageCount_) return false;
    text = "texto de la página " + std::to_string(page + 1);
    return true;
  }
  std::vector<int32_t> textCalls;
  bool reportSizes = true;

  bool RendersInBackground() const override { return background; }
  void Request(int32_t page, int32_t width) override { requests.emplace_back(page, width); }
  bool Ready(int32_t page, int32_t width) override {
    return !background || width <= readyUpTo || ready.count({page, width}) > 0;
  }
  void WaitForAny(int32_t, const std::vector<int32_t>&, std::chrono::milliseconds) override { ++waits; }
  bool background = false;
  std::set<std::pair<int32_t, int32_t>> ready;
  int32_t readyUpTo = 0;
  std::vector<std::pair<int32_t, int32_t>> requests;
  int waits = 0;

  // RenderPage(page, ...) fails with this message from now on.
  void FailPage(int32_t page, std::string message) { failures_[page] = std::move(message); }
  // RenderPage(page, ...) succeeds but returns no pixels.
  void EmptyPage(int32_t page) { empty_[page] = true; }

  std::vector<std::pair<int32_t, int32_t>> renders;  // {page, width} per call
  std::vector<std::pair<int32_t, int32_t>> prefetches;
  // Set by the destructor, so tests can see the view released the document.
  bool* destroyedFlag = nullptr;
  ~FakeDocument() override {
    if (destroyedFlag != nullptr) *destroyedFlag = true;
  }

 private:
  int32_t pageCount_;
  double heightPerWidth_;
  std::map<int32_t, std::string> failures_;
  std::map<int32_t, bool> empty_;
  std::map<int32_t, PageSize> sizes_;
};

}  // namespace Lx::Pdf
