// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The incremental-update objects that fill a form (ISO 32000-1 12.7.3): new
// revisions of the fields (/V) and widgets (/AS, /AP), a new normal
// appearance stream per changed widget drawn with the field's /DA font and
// size, and, when the form's font cannot show a character, subsets of our
// font set embedded for those appearances. Viewers then show the values
// whether or not they draw fields themselves; the source is never changed.
//
// The same objects go before a signature's own (FillFormCallback) or, for an
// unsigned filled copy, into an update of their own (WriteFilledCopy).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/form/field_values.h"
#include "pdf/form/form_fields.h"
#include "pdf/sign/sign_pdf.h"
#include "pdf/sign/update_writer.h"

// The objects for checked `changes` of `form` (read from `source`), new ones
// numbered from `firstFree`.
FormObjects BuildFillObjects(const SourcePdf& source, const Form& form,
                             const std::vector<FieldChange>& changes, int64_t firstFree);

// For SignOptions::formObjects: reads the form of the source SignPdf loaded,
// checks `values` against it and builds their objects.
FormObjectsCallback FillFormCallback(std::vector<FieldValue> values);

// The default appearance string /DA split into what drawing needs.
struct DefaultAppearance {
  std::string font;           // resource name without the slash
  double size = 0;            // 0: automatic
  std::string color = "0 g";  // the colour operator with its operands
};
DefaultAppearance ParseDefaultAppearance(std::string_view da);

struct FilledCopy {
  std::string outputPath;  // the name the copy was given
  uint64_t size = 0;
  std::string error;  // the first failure; empty on success
};
// Writes the source with `values` filled in, unsigned, under the first free
// name of `candidates` (claimed only when complete). A certified document
// that allows no change is refused, as are values that do not fit. An
// encrypted source opens with `password` and its update is encrypted too.
bool WriteFilledCopy(const std::string& sourcePath, const std::vector<FieldValue>& values,
                     const std::vector<std::string>& candidates, FilledCopy& result,
                     std::string_view password = {});
