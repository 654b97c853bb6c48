// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The document of the page view, read by the poppler-utils tools: pdfinfo
// gives the page count once, pdftoppm renders one page per call as a JPEG in
// the process's private temporary folder, deleted again once decoded.
#include <cstdint>
#include <future>
#include <memory>
#include <string>

#include "pdf/view/document.h"

// Null and a message when the file cannot be read or has no pages (which is
// also what a missing poppler-utils installation looks like).
std::unique_ptr<Lx::Pdf::IDocument> OpenPopplerDocument(const std::string& path, std::string& error);

// The page count reported by pdfinfo; 0 on any failure.
int32_t QueryPageCount(const std::string& path);

// What opening a document gives: the document, or null and the reason.
struct OpenedDocument {
  std::unique_ptr<Lx::Pdf::IDocument> document;
  std::string error;
};

// OpenPopplerDocument on a worker thread, so that the tools run while the
// caller starts the toolkit and builds its window. Once pdfinfo has
// answered, `page` is rendered at `width` in the background; the first
// RenderPage takes that image when it asks for the same page and width, and
// otherwise drops it and renders as usual. The same commands, in the same
// order, as opening the document and then painting the page; they see the
// environment of the moment of this call. The JPEG is decoded only once
// `decodeAfter` is ready (or its promise is gone): the decoder must not run
// while GTK starts up (it sets the locale and changes the environment).
std::future<OpenedDocument> OpenPopplerDocumentAsync(const std::string& path, int32_t page, int32_t width,
                                                     std::shared_future<void> decodeAfter);
