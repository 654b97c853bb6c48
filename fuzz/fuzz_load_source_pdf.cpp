// SPDX-License-Identifier: GPL-3.0-or-later
// Loads arbitrary bytes as a source PDF and, when that succeeds, builds the
// whole update of a visible signature on every page, as the signer would.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/stamp.h"
#include "pdf/sign/update_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SourcePdf pdf;
  std::string error;
  if (!LoadSourcePdfBytes(Bytes(data, data + size), "fuzz.pdf", pdf, error)) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  if (pdf.pages.empty() || pdf.rootObject < 1) __builtin_trap();
  // Fonts are looked up and shaped once: the input is the PDF, not the text.
  static const StampText text = BuildStampText("Fuzz", 1741944615);
  const PageSelection selection = SelectStampPages({StampMode::AllPages, ""}, pdf.pages.size());
  std::string reference;
  ReadObjectDict(pdf, pdf.pages[selection.pages[0]], reference);
  const StampPlan plan = PlanStamps(pdf, selection.pages, text, StampPosition{}, reference);
  const ObjectNumbers numbers = AllocateObjectNumbers(pdf, selection.pages.size(), true, plan.extraObjects);
  UpdateWriter writer = BeginUpdate(pdf);
  AppendFieldObjects(writer, pdf, numbers, selection.pages, "Signature1", text, reference, plan);
  AppendObject(writer, numbers.signature, "<< /Type /Sig >>");
  FinishUpdate(writer, pdf, numbers);
  return 0;
}
