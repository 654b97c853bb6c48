// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/form/field_values.h"

#include <algorithm>
#include <set>

#include "base/ascii.h"
#include "base/decimal.h"
#include "pdf/font/stamp_fonts.h"
#include "pdf/form/texts.h"

namespace {

// Shows the display texts, not the export values, since this list goes into the message for a
// value that matches no option.
std::string OptionList(const FormField& field) {
  std::string list;
  for (const ChoiceOption& option : field.options) {
    if (!list.empty()) list += form_text::kOptionsSeparator;
    list += "«" + option.display + "»";
  }
  return list;
}

// The export value the user meant: an export value or a shown text.
const ChoiceOption* MatchOption(const FormField& field, const std::string& value) {
  // Export values are tried on the whole list before display texts. If one option shows "2" and a
  // later one exports "2", the value "2" means the later one. The pointer returned points into
  // field.options.
  for (const ChoiceOption& option : field.options)
    if (option.exportValue == value) return &option;
  for (const ChoiceOption& option : field.options)
    if (option.display == value) return &option;
  return nullptr;
}

// The states a radio group can take, with the option each stands for.
bool MatchRadio(const FormField& field, const std::string& value, std::string& state) {
  // Widget i is paired with option i, when there is one. The first widget that matches wins, and
  // `state` gets the widget's own spelling even if the value differed in case.
  for (size_t i = 0; i < field.widgets.size(); ++i) {
    const std::string& on = field.widgets[i].onState;
    if (on.empty()) continue;
    const bool byOption = i < field.options.size() &&
                          (field.options[i].exportValue == value || field.options[i].display == value);
    if (on == value || ToLowerAscii(on) == ToLowerAscii(value) || byOption) {
      state = on;
      return true;
    }
  }
  return false;
}

// Names each button by its option's display text, or by its on state when it has no option.
// Widgets that share a name are listed once.
std::string RadioStates(const FormField& field) {
  std::string list;
  std::set<std::string> seen;
  for (size_t i = 0; i < field.widgets.size(); ++i) {
    const std::string shown = i < field.options.size() ? field.options[i].display : field.widgets[i].onState;
    if (shown.empty() || !seen.insert(shown).second) continue;
    if (!list.empty()) list += form_text::kOptionsSeparator;
    list += "«" + shown + "»";
  }
  return list;
}

// A field may have several widgets; the first one with an on state speaks for the field, and "Yes"
// stands in when none has one.
std::string OnStateOf(const FormField& field) {
  for (const FormWidget& widget : field.widgets)
    if (!widget.onState.empty()) return widget.onState;
  return "Yes";
}

bool CheckText(const FormField& field, const std::string& value, FieldChange& change, std::string& error) {
  if (!field.Is(field_flag::kMultiline) && value.find_first_of("\r\n") != std::string::npos) {
    error = form_text::SingleLine(field.name);
    return false;
  }
  // The limit counts characters, not bytes: "sí" is 2 although it takes 3 bytes. A maxLength of 0
  // or less sets no limit.
  const size_t length = pdffont::DecodeUtf8(value).size();
  if (field.maxLength > 0 && length > static_cast<size_t>(field.maxLength)) {
    error = form_text::TooLong(field.name, Decimal(static_cast<uint64_t>(field.maxLength)),
                               Decimal(static_cast<uint64_t>(length)));
    return false;
  }
  change.value = value;
  return true;
}

bool CheckChoice(const FormField& field, const FieldValue& given, FieldChange& change, std::string& error) {
  // A single value is handled as a list of one, so both forms go through the same checks.
  std::vector<std::string> values = given.isList ? given.values : std::vector<std::string>{given.value};
  if (values.size() > 1 && !field.Is(field_flag::kMultiSelect)) {
    error = form_text::OneOptionOnly(field.name);
    return false;
  }
  const bool editable = field.kind == FieldKind::ComboBox && field.Is(field_flag::kEdit);
  for (const std::string& value : values) {
    // A lone empty value clears the choice, leaving `selected` and `value` empty. Within a longer
    // list, an empty string is looked up like the others.
    if (value.empty() && values.size() == 1) break;  // nothing chosen
    if (const ChoiceOption* option = MatchOption(field, value)) {
      // Whichever text matched, the export value is what gets stored; ShownText and SelectedRows
      // later look options up by it.
      change.selected.push_back(option->exportValue);
    } else if (editable) {
      if (value.find_first_of("\r\n") != std::string::npos) {
        error = form_text::SingleLine(field.name);
        return false;
      }
      // Text typed into an editable combo has no option behind it, so it is its own export value.
      change.selected.push_back(value);
    } else {
      error = form_text::NotAnOption(field.name, value, OptionList(field));
      return false;
    }
  }
  if (!change.selected.empty()) change.value = change.selected.front();
  return true;
}

}  // namespace

int CheckBoxMeaning(const FormField& field, const std::string& value) {
  const std::string lower = ToLowerAscii(value);
  static const std::set<std::string> kOn = {"sí", "si", "s", "true", "1", "x", "on", "yes"};
  static const std::set<std::string> kOff = {"no", "n", "false", "0", "off", ""};
  // ToLowerAscii leaves Í alone, so "SÍ" arrives as "sÍ" and needs its own test. The field's on
  // state is compared before the off words, so a state named "no" still means checked.
  if (kOn.count(lower) != 0 || lower == "s\xc3\x8d" || value == OnStateOf(field)) return 1;
  if (kOff.count(lower) != 0) return 0;
  return -1;
}

// `index` must be valid for form.fields. `change` is reset first, so nothing from an earlier call
// survives; after a failure its contents are not to be used.
bool CheckFieldValue(const Form& form, size_t index, const FieldValue& given, FieldChange& change,
                     std::string& error) {
  const FormField& field = form.fields[index];
  change = FieldChange{};
  change.field = index;
  if (field.Is(field_flag::kReadOnly)) {
    error = form_text::ReadOnlyField(field.name);
    return false;
  }
  // A list is refused here even when it holds a single value.
  if (given.isList && !field.IsChoice()) {
    error = form_text::NotAList(field.name);
    return false;
  }
  switch (field.kind) {
    case FieldKind::PushButton:
    case FieldKind::Signature: error = form_text::NotFillable(field.name); return false;
    case FieldKind::Text: return CheckText(field, given.value, change, error);
    case FieldKind::ComboBox:
    case FieldKind::ListBox: return CheckChoice(field, given, change, error);
    case FieldKind::CheckBox: {
      const int meaning = CheckBoxMeaning(field, given.value);
      if (meaning < 0) {
        error = form_text::CheckBoxValue(field.name, OnStateOf(field));
        return false;
      }
      change.value = meaning == 1 ? OnStateOf(field) : "Off";
      return true;
    }
    case FieldKind::Radio: {
      std::string state;
      // States come before the off words, so a button whose state is "0" can be chosen with "0".
      if (MatchRadio(field, given.value, state)) {
        change.value = state;
        return true;
      }
      // Clearing a radio group is allowed only if the field lacks the flag that keeps one button
      // on.
      if (CheckBoxMeaning(field, given.value) == 0 && !field.Is(field_flag::kNoToggleToOff)) {
        change.value = "Off";
        return true;
      }
      error = form_text::NotAnOption(field.name, given.value, RadioStates(field));
      return false;
    }
  }
  return false;
}

// Goes on after a problem so that the user sees them all at once. On false, `changes` may still
// hold the values that passed, so callers must look at the result first.
bool CheckFieldValues(const Form& form, const std::vector<FieldValue>& given,
                      std::vector<FieldChange>& changes, std::string& error) {
  changes.clear();
  error.clear();
  std::set<std::string> named;
  for (const FieldValue& value : given) {
    std::string problem;
    // The name is recorded before its value is checked, so a second value for a field is reported
    // even if the first one was refused.
    if (!named.insert(value.name).second) {
      problem = form_text::RepeatedField(value.name);
    } else {
      const auto found = std::find_if(form.fields.begin(), form.fields.end(),
                                      [&](const FormField& field) { return field.name == value.name; });
      FieldChange change;
      if (found == form.fields.end()) {
        problem = form_text::UnknownField(value.name);
      } else if (CheckFieldValue(form, static_cast<size_t>(found - form.fields.begin()), value, change,
                                 problem)) {
        changes.push_back(std::move(change));
      }
    }
    if (!problem.empty()) error += (error.empty() ? "" : "\n") + problem;
  }
  return error.empty();
}
