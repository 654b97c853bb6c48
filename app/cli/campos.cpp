// SPDX-License-Identifier: GPL-3.0-or-later
// "sellora-cli campos": the fields of each document's form, with their full
// names (those --campo takes), kinds, values, options and flags.
#include <algorithm>
#include <string>
#include <vector>

#include "app/cli/cli.h"
#include "app/cli/texts.h"
#include "base/decimal.h"
#include "base/json.h"
#include "pdf/form/form_fields.h"
#include "pdf/form/texts.h"
#include "pdf/sign/pdf_reader.h"

namespace {

// Turns each document's form into a listing. ParseLine separates the paths from --json, RunCampos
// loads one document at a time, and ReadForm supplies the fields, which FieldText renders for
// people and FieldJson for programs. Both renderers share States for the button states, but the
// text words a value by its kind while the JSON keeps it as stored. An unreadable document is
// reported and the run goes on, ending in kExitFailed.
struct CamposLine {
  std::vector<std::string> inputs;
  bool json = false;
};

// Reads the line without ParseCliLine, since --json takes no value here. On false, the problem
// holds the message and the line may be partly filled.
bool ParseLine(const CliArgs& args, CamposLine& line, std::string& problem) {
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    // An empty argument or a lone "-" counts as a path, and so does everything after "--": with
    // "-- --json" the document is a file named "--json".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      line.inputs.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--json") {
      line.json = true;
    } else {
      // The comma operator stores the message first and then yields false as the returned value.
      return problem = cli_text::UnknownOption(arg), false;
    }
  }
  if (line.inputs.empty()) return problem = cli_text::kNoFormDocument, false;
  return true;
}

const char* KindText(FieldKind kind) {
  switch (kind) {
    case FieldKind::Text: return form_text::kText;
    case FieldKind::CheckBox: return form_text::kCheckBox;
    case FieldKind::Radio: return form_text::kRadio;
    case FieldKind::PushButton: return form_text::kPushButton;
    case FieldKind::ComboBox: return form_text::kComboBox;
    case FieldKind::ListBox: return form_text::kListBox;
    case FieldKind::Signature: return form_text::kSignature;
  }
  // Reached only by a value outside the cases above. Leaving out a default label lets the compiler
  // warn when a new FieldKind has no case.
  return form_text::kText;
}

// The states a button can take ("Yes"; a radio group's one per widget).
std::vector<std::string> States(const FormField& field) {
  // Widgets that share a state add it once, in order of first appearance, and widgets without an
  // on state are skipped. Three widgets with "A", "B" and "A" give A, B.
  std::vector<std::string> states;
  for (const FormWidget& widget : field.widgets)
    if (!widget.onState.empty() && std::find(states.begin(), states.end(), widget.onState) == states.end())
      states.push_back(widget.onState);
  return states;
}

// The items "A" and "B" become «A», «B»; an empty list gives an empty string.
std::string Quoted(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "«" : ", «") + item + "»";
  return out;
}

// For a check box, whatever differs from exactly "Off" reads as checked. A radio group at "Off"
// has nothing chosen, and its other states are shown by name.
std::string ValueText(const FormField& field) {
  if (field.kind == FieldKind::CheckBox)
    return field.value == "Off" ? cli_text::kUnchecked : cli_text::kChecked;
  if (field.kind == FieldKind::Radio && field.value == "Off") return cli_text::kNoneChosen;
  // Two or more selected choices are all listed; with a single one, the field's value is enough.
  if (field.IsChoice() && field.selected.size() > 1) return Quoted(field.selected);
  return "«" + field.value + "»";
}

// PDF defines most field flags per field type, so the same bit can mean something else in another
// kind. That is why the multiline, password, edit and multiple selection flags are tested together
// with the kind, while required and read-only apply to all kinds.
std::string Properties(const FormField& field) {
  std::vector<std::string> items;
  if (field.Is(field_flag::kRequired)) items.push_back(cli_text::kRequired);
  if (field.Is(field_flag::kReadOnly)) items.push_back(cli_text::kReadOnly);
  if (field.kind == FieldKind::Text && field.Is(field_flag::kMultiline))
    items.push_back(cli_text::kMultiline);
  if (field.kind == FieldKind::Text && field.Is(field_flag::kPassword)) items.push_back(cli_text::kPassword);
  if (field.maxLength > 0)
    items.push_back(cli_text::MaxCharacters(Decimal(static_cast<uint64_t>(field.maxLength))));
  if (field.IsComb()) items.push_back(cli_text::kComb);
  if (field.kind == FieldKind::ComboBox && field.Is(field_flag::kEdit)) items.push_back(cli_text::kEditable);
  if (field.kind == FieldKind::ListBox && field.Is(field_flag::kMultiSelect))
    items.push_back(cli_text::kMultiSelect);
  if (field.hasScript) items.push_back(cli_text::kScriptsNotRun);
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

std::string FieldText(const FormField& field) {
  // Page() counts from 0 and is negative when there is no page: 0 is shown as "1", and a negative
  // number leaves the heading's page text empty.
  const int page = field.Page();
  std::string out = cli_text::FieldHeading(field.name, KindText(field.kind),
                                           page >= 0 ? Decimal(static_cast<uint64_t>(page + 1)) : "");
  out += cli_text::kValueLabel + ValueText(field) + "\n";
  std::vector<std::string> options;
  for (const ChoiceOption& option : field.options) options.push_back(option.display);
  // Buttons show the states of their widgets in place of the option texts gathered above.
  if (field.IsButton()) options = States(field);
  if (!options.empty()) out += cli_text::kOptionsLabel + Quoted(options) + "\n";
  if (!field.tooltip.empty()) out += cli_text::kTooltipLabel + field.tooltip + "\n";
  if (const std::string properties = Properties(field); !properties.empty())
    out += cli_text::kPropertiesLabel + properties + "\n";
  return out;
}

std::string JsonList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + JsonString(items[i]);
  return out + "]";
}

std::string B(bool value) { return value ? "true" : "false"; }

// Writes the same keys for each kind of field, so a program reading them need not test for their
// presence; a flag that does not apply to the kind is false, and a missing page is null.
std::string FieldJson(const FormField& field) {
  std::string options = "[";
  for (size_t i = 0; i < field.options.size(); ++i)
    options += std::string(i ? ", " : "") + "{\"valor\": " + JsonString(field.options[i].exportValue) +
               ", \"texto\": " + JsonString(field.options[i].display) + "}";
  options += "]";
  const int page = field.Page();
  return "{\"nombre\": " + JsonString(field.name) + ", \"tipo\": \"" + std::string(FieldKindKey(field.kind)) +
         "\", \"valor\": " + JsonString(field.value) + ", \"valores\": " + JsonList(field.selected) +
         ", \"opciones\": " + options + ", \"estados\": " + JsonList(States(field)) +
         ", \"pagina\": " + (page >= 0 ? Decimal(static_cast<uint64_t>(page + 1)) : std::string("null")) +
         ", \"obligatorio\": " + B(field.Is(field_flag::kRequired)) +
         ", \"solo_lectura\": " + B(field.Is(field_flag::kReadOnly)) +
         ", \"varias_lineas\": " + B(field.kind == FieldKind::Text && field.Is(field_flag::kMultiline)) +
         ", \"max_caracteres\": " + Decimal(static_cast<uint64_t>(field.maxLength)) +
         ", \"casillas\": " + B(field.IsComb()) +
         ", \"editable\": " + B(field.kind == FieldKind::ComboBox && field.Is(field_flag::kEdit)) +
         ", \"seleccion_multiple\": " +
         B(field.kind == FieldKind::ListBox && field.Is(field_flag::kMultiSelect)) +
         ", \"acciones\": " + B(field.hasScript) + ", \"descripcion\": " + JsonString(field.tooltip) + "}";
}

}  // namespace

int RunCampos(const CliArgs& args, CliIo& io) {
  CamposLine line;
  std::string problem;
  if (!ParseLine(args, line, problem)) return UsageError(io, problem);
  bool allRead = true;
  for (const std::string& path : line.inputs) {
    SourcePdf source;
    std::string error;
    const bool read = LoadSourcePdf(path, source, error);
    allRead = allRead && read;
    // A document that failed to load gets an empty form, so the JSON branch can still print a
    // record for it, with "legible" false and no fields.
    const Form form = read ? ReadForm(source) : Form{};
    if (line.json) {
      std::string fields = "[";
      for (size_t i = 0; i < form.fields.size(); ++i) fields += (i ? ", " : "") + FieldJson(form.fields[i]);
      // Each document gives an object of its own, with no array around them. The list in "fields"
      // is still open at this point; the format string supplies its closing bracket.
      std::fprintf(io.out, "{\"fichero\": %s, \"legible\": %s, \"error\": %s, \"campos\": %s]}\n",
                   JsonString(path).c_str(), B(read).c_str(), JsonString(error).c_str(), fields.c_str());
      // The record already carries the error, so nothing goes to the error stream in this mode.
      continue;
    }
    // The heading comes before the read check, so with several inputs an unreadable one is named
    // too.
    if (line.inputs.size() > 1) std::fprintf(io.out, "%s\n", cli_text::FormOf(path).c_str());
    if (!read) {
      std::fprintf(io.err, "%s\n", error.c_str());
      continue;
    }
    if (form.fields.empty()) std::fprintf(io.out, "%s\n", cli_text::kNoFields);
    for (const FormField& field : form.fields) std::fputs(FieldText(field).c_str(), io.out);
  }
  // A form without fields still counts as read; only a failed load changes the exit status.
  return allRead ? kExitSigned : kExitFailed;
}
