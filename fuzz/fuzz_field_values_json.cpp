// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the values file of --campos-desde.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/form/values_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<FieldValue> values;
  std::string error;
  const bool read =
      ParseFieldValuesJson(std::string_view(reinterpret_cast<const char*>(data), size), values, error);
  if (!read && error.empty()) __builtin_trap();  // a refusal always says why
  return 0;
}
