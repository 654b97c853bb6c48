// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The document of the page view, read by the poppler-utils tools: pdfinfo
// gives the page count once, pdftoppm renders each page on a worker thread
// as a PPM read straight from its pipe.
#include <cstdint>
#include <future>
#include <memory>
#include <string>

#include "pdf/view/document.h"

// Null and a message when the file cannot be read or has no pages (which is
// also what a missing poppler-utils installation looks like).
// A protected document opens with `password` (see PdftoppmArguments).
std::unique_ptr<Lx::Pdf::IDocument> OpenPopplerDocument(const std::string& path, std::string& error,
                                                        const std::string& password = {});

// The page count reported by pdfinfo; 0 on any failure.
int32_t QueryPageCount(const std::string& path);

// What opening a document gives: the document, or null and the reason.
struct OpenedDocument {
  std::unique_ptr<Lx::Pdf::IDocument> document;
  std::string error;
};

// OpenPopplerDocument on a worker thread, so that the tools run while the
// caller starts the toolkit and builds its window. Once pdfinfo has
// answered, `page` is rendered at `width` in the background, and the first
// RenderPage of that page and width takes it. The tools see the environment
// of the moment of this call.
std::future<OpenedDocument> OpenPopplerDocumentAsync(const std::string& path, int32_t page, int32_t width);
