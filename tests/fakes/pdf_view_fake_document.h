// A scripted document for testing the page view (and windows that hold one)
// without the poppler-utils tools.
//
//   auto doc = std::make_unique<Lx::Pdf::FakeDocument>(12);   // 12 A4 pages
//   Lx::Pdf::FakeDocument* fake = doc.get();
//   view->OpenDocument(std::move(doc), "x.pdf", "");
//   fake->FailPage(3, "roto");          // RenderPage(3, ...) fails with "roto"
//   fake->renders                        // every RenderPage call: {page, width}
//
// A rendered page is `width` pixels wide and width * heightPerWidth high
// (rounded), filled with one grey whose value is the page index (mod 256).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pdf/view/document.h"

namespace Lx::Pdf {

// Height over width of an A4 page in portrait (297 / 210 mm, ISO 216).
inline constexpr double kA4Portrait = 297.0 / 210.0;

class FakeDocument : public IDocument {
public:
    explicit FakeDocument(int32_t pageCount, double heightPerWidth = kA4Portrait)
        : pageCount_(pageCount), heightPerWidth_(heightPerWidth) {}

    int32_t PageCount() const override { return pageCount_; }
    bool RenderPage(int32_t page, int32_t width, PageImage& image, std::string& error) override;
    bool ExportPageJpeg(int32_t, int32_t, int32_t, const std::string&, std::string& error) override {
        error = "Este motor no exporta JPG.";
        return false;
    }

    // RenderPage(page, ...) fails with this message from now on.
    void FailPage(int32_t page, std::string message) { failures_[page] = std::move(message); }
    // RenderPage(page, ...) succeeds but returns no pixels.
    void EmptyPage(int32_t page) { empty_[page] = true; }

    std::vector<std::pair<int32_t, int32_t>> renders;  // {page, width} per call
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
};

}  // namespace Lx::Pdf
