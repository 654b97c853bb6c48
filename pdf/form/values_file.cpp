// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/form/values_file.h"

#include <nlohmann/json.hpp>

#include "pdf/form/texts.h"

namespace {

using Json = nlohmann::ordered_json;

// Turns a JSON object, or one NAME=VALUE text, into FieldValue records that hold plain text.
// Scalar converts one JSON value, called once for a single value and once per item for a list. The
// first value it refuses ends the parse with an error, and the records before it stay in `values`,
// which therefore count only when the result is true.
std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

bool Scalar(const Json& value, std::string& text) {
  if (value.is_string()) {
    text = value.get_ref<const std::string&>();
  } else if (value.is_boolean()) {
    text = value.get<bool>() ? "sí" : "no";
  } else if (value.is_number()) {
    text = Dump(value);
  } else if (value.is_null()) {
    text.clear();
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool ParseFieldValuesJson(std::string_view text, std::vector<FieldValue>& values, std::string& error) {
  values.clear();
  // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
  const Json document = Json::parse(text.begin(), text.end(), nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    error = form_text::kNotAValuesObject;
    return false;
  }
  for (const auto& [name, value] : document.items()) {
    FieldValue field;
    field.name = name;
    if (value.is_array()) {
      field.isList = true;
      for (const Json& item : value) {
        std::string one;
        // Scalar reads null as empty text, which is no choice in a list: ["es", null] is refused.
        if (!Scalar(item, one) || item.is_null()) {
          error = form_text::BadJsonValue(name);
          return false;
        }
        field.values.push_back(std::move(one));
      }
    } else if (!Scalar(value, field.value)) {
      error = form_text::BadJsonValue(name);
      return false;
    }
    values.push_back(std::move(field));
  }
  return true;
}

bool ParseFieldAssignment(std::string_view text, FieldValue& value) {
  const size_t equals = text.find('=');
  // "=x" has no name and is refused with `value` untouched; "A=b=c" gives "b=c" to A.
  if (equals == std::string_view::npos || equals == 0) return false;
  value = FieldValue{};
  value.name = std::string(text.substr(0, equals));
  value.value = std::string(text.substr(equals + 1));
  return true;
}
