// SPDX-License-Identifier: GPL-3.0-or-later
// Verifies every signature of arbitrary bytes taken as a PDF, against a trust
// store holding one certificate, and renders the report's texts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/verify/verify_pdf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TrustStore store = [] {
    TrustStore s;
    s.AddPath("fuzz/corpus/verify_pdf/anchor.pem");
    return s;
  }();
  const FileReport report = VerifyPdfBytes(Bytes(data, data + size), "fuzz.pdf", store, 1797589800);
  if (!report.readable && report.error.empty()) __builtin_trap();  // a refusal always says why
  for (const SignatureReport& signature : report.signatures) {
    if (signature.verdictReason.empty()) __builtin_trap();
    SignatureText(signature);
  }
  ReportJson(report);
  SignatureBar(report);
  return 0;
}
