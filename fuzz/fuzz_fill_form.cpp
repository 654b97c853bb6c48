// SPDX-License-Identifier: GPL-3.0-or-later
// Loads arbitrary bytes as a PDF, reads its form and fills every field it
// can with a value of its kind, building the update objects as signing would.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/form/fill_update.h"
#include "pdf/form/form_fields.h"
#include "pdf/sign/pdf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SourcePdf pdf;
  std::string error;
  if (!LoadSourcePdfBytes(Bytes(data, data + size), "fuzz.pdf", pdf, error)) return 0;
  const Form form = ReadForm(pdf);
  std::vector<FieldChange> changes;
  for (size_t i = 0; i < form.fields.size(); ++i) {
    const FormField& field = form.fields[i];
    FieldValue value(field.name, "Ñandú 12");
    if (field.IsButton()) value.value = "sí";
    if (field.IsChoice() && !field.options.empty()) value.value = field.options.back().display;
    FieldChange change;
    if (CheckFieldValue(form, i, value, change, error)) changes.push_back(change);
  }
  const FormObjects objects = BuildFillObjects(pdf, form, changes, FirstFreeNumber(pdf));
  if (objects.nextFree < FirstFreeNumber(pdf)) __builtin_trap();
  return 0;
}
