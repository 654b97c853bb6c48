// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A source loaded from bytes in a test, with the loader's verdict.
#include <string>

#include "base/bytes.h"
#include "pdf/sign/pdf_reader.h"

namespace testpdf {

struct Loaded {
  bool ok = false;
  std::string error;
  SourcePdf pdf;
};

inline Loaded Load(const Bytes& bytes) {
  Loaded loaded;
  loaded.ok = LoadSourcePdfBytes(bytes, "doc.pdf", loaded.pdf, loaded.error);
  return loaded;
}

}  // namespace testpdf
