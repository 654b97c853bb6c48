// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interactive form (AcroForm, ISO 32000-1 12.7) of a loaded PDF as plain
// records: each terminal field with its full name, kind, value, options,
// flags and widgets, the inheritable attributes already resolved.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/stamp.h"  // PageBox

enum class FieldKind {
  Text,
  CheckBox,
  Radio,
  PushButton,
  ComboBox,
  ListBox,
  Signature,
};

// Field flags /Ff (ISO 32000-1 Tables 221, 226, 228, 230).
namespace field_flag {
inline constexpr uint32_t kReadOnly = 1u << 0;
inline constexpr uint32_t kRequired = 1u << 1;
inline constexpr uint32_t kMultiline = 1u << 12;
inline constexpr uint32_t kPassword = 1u << 13;
inline constexpr uint32_t kNoToggleToOff = 1u << 14;
inline constexpr uint32_t kRadio = 1u << 15;
inline constexpr uint32_t kPushButton = 1u << 16;
inline constexpr uint32_t kCombo = 1u << 17;
inline constexpr uint32_t kEdit = 1u << 18;
inline constexpr uint32_t kMultiSelect = 1u << 21;
inline constexpr uint32_t kComb = 1u << 24;
}  // namespace field_flag

struct ChoiceOption {
  std::string exportValue;  // what /V holds
  std::string display;      // what the list shows (the export value when the same)
};

struct FormWidget {
  int64_t object = 0;
  int page = -1;               // index into SourcePdf::pages; -1 when on no page
  PageBox rect;                // /Rect, normalised
  std::string onState;         // buttons: the appearance state other than Off
  std::string state;           // /AS, without the slash
  bool onStateDrawn = false;   // buttons: the on state has an appearance stream
  bool offStateDrawn = false;  // and the Off state one
  bool hasAppearance = false;  // a normal appearance that draws something
  int rotation = 0;            // /MK /R: 0, 90, 180 or 270
  bool hidden = false;         // /F Hidden or NoView
  // /MK /BG and /BC as colour operands ("1 1 1"), empty when absent; /BS /W.
  std::string background, border;
  double borderWidth = 1;
};

struct FormField {
  std::string name;  // full name, "datos.nombre"
  FieldKind kind = FieldKind::Text;
  int64_t object = 0;  // the terminal field, which holds /V
  uint32_t flags = 0;
  // Text: the text; buttons: the state name ("Off" when off); choices: the
  // first selected export value.
  std::string value;
  std::vector<std::string> selected;  // choices: every selected export value
  std::vector<ChoiceOption> options;  // /Opt; radios: one per widget when given
  int64_t maxLength = 0;              // /MaxLen; 0 without one
  std::string appearance;             // /DA, inherited (the form's when no field has one)
  int quadding = 0;                   // /Q: 0 left, 1 centred, 2 right
  std::string tooltip;                // /TU
  bool hasScript = false;             // carries actions (/AA, JavaScript), never run
  std::vector<FormWidget> widgets;

  bool Is(uint32_t flag) const { return (flags & flag) != 0; }
  bool IsComb() const;  // a text field split into /MaxLen cells
  bool IsButton() const { return kind == FieldKind::CheckBox || kind == FieldKind::Radio; }
  bool IsChoice() const { return kind == FieldKind::ComboBox || kind == FieldKind::ListBox; }
  // The field's lowest page (index), -1 when no widget is on a page.
  int Page() const;
};

struct Form {
  std::vector<FormField> fields;  // terminal fields in the form's order
  bool needAppearances = false;   // readers are asked to draw the fields
  std::string resources;          // the form's /DR body
};

// The terminal fields of the source's form, in /Fields order (depth first).
// Nothing is refused: what cannot be read is left out.
Form ReadForm(const SourcePdf& source);
const FormField* FindField(const Form& form, std::string_view name);

// "texto", "casilla", ... as `campos` lists them (not translated: stable keys).
std::string_view FieldKindKey(FieldKind kind);
