#pragma once
// The document of the page view, read by the poppler-utils tools: pdfinfo
// gives the page count once, pdftoppm renders one page per call as a JPEG in
// the process's private temporary folder, deleted again before returning.
#include <cstdint>
#include <memory>
#include <string>

#include "pdf/view/document.h"

// Null and a message when the file cannot be read or has no pages (which is
// also what a missing poppler-utils installation looks like).
std::unique_ptr<Lx::Pdf::IDocument> OpenPopplerDocument(const std::string& path, std::string& error);

// The page count reported by pdfinfo; 0 on any failure.
int32_t QueryPageCount(const std::string& path);
