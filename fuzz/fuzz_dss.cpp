// SPDX-License-Identifier: GPL-3.0-or-later
// ReadExistingDss on any PDF that loads: the DSS dictionary, its arrays (inline
// or referenced), streams and /VRI keys are read without reading past the file.
#include <cstddef>
#include <cstdint>

#include "pdf/sign/dss_update.h"
#include "pdf/sign/pdf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SourcePdf pdf;
  std::string error;
  if (!LoadSourcePdfBytes(Bytes(data, data + size), "fuzz.pdf", pdf, error)) return 0;
  const ExistingDss dss = ReadExistingDss(pdf);
  for (const std::string& key : dss.vriKeys) {
    if (key.size() > size) __builtin_trap();
  }
  return 0;
}
