// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Values a user gives for form fields, checked against each field before
// anything is written: the name must be a field's full name, the field must
// take a value (not read-only, not a button or a signature), a choice must be
// among the field's options (unless the list is editable), a text must fit
// /MaxLen and have no line break in a single-line field, and a checkbox
// takes "sí"/"no" or its own state name.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "pdf/form/form_fields.h"

struct FieldValue {
  FieldValue() = default;
  FieldValue(std::string fieldName, std::string text) : name(std::move(fieldName)), value(std::move(text)) {}
  FieldValue(std::string fieldName, std::vector<std::string> list)
      : name(std::move(fieldName)), values(std::move(list)), isList(true) {}

  std::string name;
  std::string value;
  // A list of values (several choices of a multiple-selection list).
  std::vector<std::string> values;
  bool isList = false;
};

// A checked value, as the update writes it.
struct FieldChange {
  size_t field = 0;  // index into Form::fields
  // Text: the text; buttons: the state name to set ("Off" clears); choices:
  // the first selected export value.
  std::string value;
  std::vector<std::string> selected;  // choices: every selected export value
};

// One value for one field; false with the reason in `error`.
bool CheckFieldValue(const Form& form, size_t field, const FieldValue& given, FieldChange& change,
                     std::string& error);
// Every value; false with one line per problem in `error` (all are listed).
bool CheckFieldValues(const Form& form, const std::vector<FieldValue>& given,
                      std::vector<FieldChange>& changes, std::string& error);

// Whether a checkbox value means checked ("sí", "si", "true", "1", "x",
// "on", "yes" or its own state, any case), unchecked ("no", "false", "0",
// "off", empty), or neither (-1).
int CheckBoxMeaning(const FormField& field, const std::string& value);
