// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/form/form_fields.h"

#include <algorithm>
#include <map>

#include "pdf/form/pdf_values.h"
#include "pdf/sign/form_facts.h"
#include "pdf/sign/pdf_lexer.h"
#include "pdf/sign/update_writer.h"

namespace {

// /F bits that keep a widget from being shown (ISO 32000-1 Table 165).
constexpr int64_t kAnnotHidden = 1 << 1;
constexpr int64_t kAnnotNoView = 1 << 5;

// The value of an inheritable key (ISO 32000-1 12.7.3.1): the node's own,
// else the nearest ancestor's.
std::string_view Inherited(const FieldNode& node, std::string_view key) {
  // The nearest node wins, so a field's own /FT hides its parent's, and a key given only on the
  // grandparent is still found. The result is a view into that node's body: it must be used or
  // copied while the node chain is alive. Empty means no node on the chain has the key.
  for (const FieldNode* at = &node; at != nullptr; at = at->parent) {
    const std::string_view value = DictValue(at->body, key);
    if (!value.empty()) return value;
  }
  return {};
}

// Which page lists each annotation in its /Annots.
std::map<int64_t, int> AnnotationPages(const SourcePdf& source) {
  std::map<int64_t, int> pages;
  std::string body;
  for (size_t i = 0; i < source.pages.size(); ++i) {
    if (!ReadObjectDict(source, source.pages[i], body)) continue;
    // emplace keeps the first entry, so an annotation listed by pages 2 and 5 stays on 2. A page
    // that cannot be read is skipped without shifting the indexes of the others.
    for (int64_t annotation : ArrayReferences(ResolveValue(source, DictValue(body, "Annots"))))
      pages.emplace(annotation, static_cast<int>(i));
  }
  return pages;
}

// The numbers of a colour array of 1, 3 or 4 components, "" otherwise.
std::string ColorOperands(std::string_view value) {
  const std::vector<std::string_view> items = ArrayItems(value);
  // The count selects gray, RGB or CMYK; an empty array, which means no colour, also gives "". For
  // example "[0 0.5 1]" becomes "0 0.5 1".
  if (items.size() != 1 && items.size() != 3 && items.size() != 4) return {};
  std::string out;
  for (std::string_view item : items) {
    double component = 0;
    size_t at = 0;
    // ScanReal has to consume the whole item: the text is copied verbatim as operands, so one item
    // that is not purely a number discards the colour.
    if (!ScanReal(item, at, component) || at != item.size()) return {};
    out += (out.empty() ? "" : " ") + std::string(item);
  }
  return out;
}

// Builds one widget record from its annotation dictionary. What is missing or unreadable keeps the
// default of FormWidget, so no entry makes the whole widget fail.
FormWidget ReadWidget(const SourcePdf& source, int64_t number, const std::string& body,
                      const std::map<int64_t, int>& pages) {
  FormWidget widget;
  widget.object = number;
  if (auto page = pages.find(number); page != pages.end()) widget.page = page->second;
  widget.rect = ReadRect(ResolveValue(source, DictValue(body, "Rect")));
  int64_t flags = 0;
  if (ReadInteger(ResolveValue(source, DictValue(body, "F")), flags))
    widget.hidden = (flags & (kAnnotHidden | kAnnotNoView)) != 0;
  std::string mk;
  int64_t rotation = 0;
  if (ResolveDict(source, DictValue(body, "MK"), mk)) {
    // Brings the angle into 0..359 and then down to a quarter turn. Adding 360 is needed because %
    // keeps the sign in C++: -90 gives 270, 450 gives 90 and 100 gives 90.
    if (ReadInteger(DictValue(mk, "R"), rotation))
      widget.rotation = static_cast<int>(((rotation % 360) + 360) % 360 / 90 * 90);
    widget.background = ColorOperands(DictValue(mk, "BG"));
    widget.border = ColorOperands(DictValue(mk, "BC"));
  }
  std::string bs;
  double width = 1;
  size_t at = 0;
  // A width below 0 or from 100 up is ignored and the default of 1 stays; 0 is accepted and means
  // no border.
  if (ResolveDict(source, DictValue(body, "BS"), bs) && ScanReal(DictValue(bs, "W"), at, width) &&
      width >= 0 && width < 100)
    widget.borderWidth = width;
  widget.state = std::string(NameText(DictValue(body, "AS")));
  widget.hasAppearance = WidgetHasAppearance(source, body);
  std::string ap, normal;
  if (ResolveDict(source, DictValue(body, "AP"), ap) && ResolveDict(source, DictValue(ap, "N"), normal)) {
    // For a button, /N maps state names to streams. The first name other than Off becomes the on
    // state, and later ones are ignored, so onStateDrawn belongs to the name kept in onState.
    for (const auto& [state, value] : DictEntries(normal)) {
      int64_t stream = 0;
      Bytes data;
      const bool drawn = GetReference(normal, state, stream) && ReadObjectStream(source, stream, data);
      if (state == "Off") {
        widget.offStateDrawn = drawn;
      } else if (widget.onState.empty()) {
        widget.onState = state;
        widget.onStateDrawn = drawn;
      }
    }
  }
  return widget;
}

// Any /AA counts, whatever its actions do, while /A counts only when its text mentions JavaScript;
// a plain link or reset action does not.
bool HasScript(std::string_view body) {
  return !DictValue(body, "AA").empty() || DictValue(body, "A").find("JavaScript") != std::string_view::npos;
}

std::vector<ChoiceOption> ReadOptions(const SourcePdf& source, std::string_view value) {
  std::vector<ChoiceOption> options;
  // The resolved array needs a name of its own because the items are views into it.
  const std::string array = ResolveValue(source, value);
  for (std::string_view item : ArrayItems(array)) {
    const std::string text = ResolveValue(source, item);
    const std::string_view resolved = TrimSpace(text);
    if (resolved.starts_with("[")) {
      const std::vector<std::string_view> pair = ArrayItems(resolved);
      // An entry is either a pair [export display] or a single string used for both. A shorter
      // array has no display text and is dropped.
      if (pair.size() < 2) continue;
      options.push_back(
          {DecodeTextString(ResolveValue(source, pair[0])), DecodeTextString(ResolveValue(source, pair[1]))});
    } else {
      const std::string decoded = DecodeTextString(resolved);
      options.push_back({decoded, decoded});
    }
  }
  return options;
}

// The push button bit is tested before the radio bit, so a button with both set is a push button.
// A missing or unknown type ends up as Text.
FieldKind KindOf(std::string_view type, uint32_t flags) {
  if (type == "/Btn") {
    if (flags & field_flag::kPushButton) return FieldKind::PushButton;
    return (flags & field_flag::kRadio) ? FieldKind::Radio : FieldKind::CheckBox;
  }
  if (type == "/Ch") return (flags & field_flag::kCombo) ? FieldKind::ComboBox : FieldKind::ListBox;
  if (type == "/Sig") return FieldKind::Signature;
  return FieldKind::Text;
}

// Depends on field.kind, which must be set before the call. A button without a name as its value
// counts as "Off".
void ReadValue(const SourcePdf& source, std::string_view value, FormField& field) {
  const std::string text = ResolveValue(source, value);
  const std::string_view resolved = TrimSpace(text);
  if (field.IsButton() || field.kind == FieldKind::PushButton) {
    field.value = resolved.starts_with("/") ? std::string(NameText(resolved)) : "Off";
    return;
  }
  if (resolved.starts_with("[")) {
    for (std::string_view item : ArrayItems(resolved))
      field.selected.push_back(DecodeTextString(ResolveValue(source, item)));
  } else if (!resolved.empty()) {
    field.selected.push_back(DecodeTextString(resolved));
  }
  // Empty strings mean nothing is chosen and go before the first entry is taken: ["", "b"] gives
  // the value "b". Text fields use the list only as a stepping stone, hence the clearing below.
  std::erase(field.selected, std::string());
  if (!field.selected.empty()) field.value = field.selected.front();
  if (field.kind == FieldKind::Text) field.selected.clear();
}

class FormReader {
 public:
  explicit FormReader(const SourcePdf& source) : source_(source), pages_(AnnotationPages(source)) {
    form_.needAppearances = DictValue(source.acroForm, "NeedAppearances") == "true";
    std::string resources;
    if (ResolveDict(source, DictValue(source.acroForm, "DR"), resources)) form_.resources = resources;
  }

  Form Read() {
    WalkFieldTree(source_, [this](const FieldNode& node) { return Visit(node); });
    // Moves the form out, so Read can be called only once per reader.
    return std::move(form_);
  }

 private:
  // False for a terminal field, whose kids are its widgets.
  bool Visit(const FieldNode& node) {
    // A node without a name yields no field, but the walk goes on below it.
    if (!node.named) return true;
    // Kids are collected first and the field is added only after the last one, since a named kid
    // found late still makes this node a mere parent.
    std::vector<std::pair<int64_t, std::string>> widgets;
    for (int64_t kid : ArrayReferences(ResolveValue(source_, DictValue(node.body, "Kids")))) {
      std::string body;
      if (!ReadObjectDict(source_, kid, body)) continue;
      if (!DictValue(body, "T").empty()) return true;  // a kid with a name: this node is no terminal field
      widgets.emplace_back(kid, std::move(body));
    }
    // With no readable kids, the field and its single widget are taken to share one dictionary, so
    // the node serves as its own widget.
    if (widgets.empty()) widgets.emplace_back(node.number, node.body);
    AddField(node, widgets);
    return false;
  }

  // The order matters: the flags decide the kind, and the kind decides how the value is read.
  // Out-of-range numbers leave the defaults, for example /Q 3 stays left-aligned and /MaxLen 0
  // means no limit.
  void AddField(const FieldNode& node, const std::vector<std::pair<int64_t, std::string>>& widgets) {
    FormField field;
    field.name = node.fullName;
    field.object = node.number;
    int64_t number = 0;
    if (ReadInteger(ResolveValue(source_, Inherited(node, "Ff")), number) && number >= 0)
      field.flags = static_cast<uint32_t>(number);
    field.kind = KindOf(Inherited(node, "FT"), field.flags);
    if (ReadInteger(ResolveValue(source_, Inherited(node, "MaxLen")), number) && number > 0)
      field.maxLength = number;
    if (ReadInteger(ResolveValue(source_, Inherited(node, "Q")), number) && number >= 0 && number <= 2)
      field.quadding = static_cast<int>(number);
    field.appearance = DecodeTextString(ResolveValue(source_, Inherited(node, "DA")));
    // The form's own /DA is the last resort, after the field and its ancestors.
    if (field.appearance.empty())
      field.appearance = DecodeTextString(ResolveValue(source_, DictValue(source_.acroForm, "DA")));
    field.tooltip = DecodeTextString(ResolveValue(source_, DictValue(node.body, "TU")));
    field.options = ReadOptions(source_, Inherited(node, "Opt"));
    ReadValue(source_, Inherited(node, "V"), field);
    field.hasScript = HasScript(node.body);
    for (const auto& [number, body] : widgets) {
      field.widgets.push_back(ReadWidget(source_, number, body, pages_));
      // Outside check boxes and radios, /N is normally the drawing itself and not a set of states,
      // so a key such as BBox must not pass for a state name.
      if (!field.IsButton()) field.widgets.back().onState.clear();
      field.hasScript = field.hasScript || HasScript(body);
    }
    form_.fields.push_back(std::move(field));
  }

  const SourcePdf& source_;
  std::map<int64_t, int> pages_;
  Form form_;
};

}  // namespace

bool FormField::IsComb() const {
  // Is() is true when any bit of its mask is set, so either multiline or password alone rules the
  // comb out. Without a maximum length there is no cell count to divide by.
  return kind == FieldKind::Text && Is(field_flag::kComb) && maxLength > 0 &&
         !Is(field_flag::kMultiline | field_flag::kPassword);
}

int FormField::Page() const {
  int page = -1;
  // Widgets on no page (-1) are passed over: pages -1, 4 and 2 give 2.
  for (const FormWidget& widget : widgets)
    if (widget.page >= 0 && (page < 0 || widget.page < page)) page = widget.page;
  return page;
}

Form ReadForm(const SourcePdf& source) { return FormReader(source).Read(); }

// Compares the full name exactly and returns the first match, or null. The pointer goes into
// form.fields, so it is valid only while the form lives and that vector is not changed.
const FormField* FindField(const Form& form, std::string_view name) {
  for (const FormField& field : form.fields)
    if (field.name == name) return &field;
  return nullptr;
}

std::string_view FieldKindKey(FieldKind kind) {
  switch (kind) {
    case FieldKind::Text: return "texto";
    case FieldKind::CheckBox: return "casilla";
    case FieldKind::Radio: return "grupo";
    case FieldKind::PushButton: return "pulsador";
    case FieldKind::ComboBox: return "desplegable";
    case FieldKind::ListBox: return "lista";
    case FieldKind::Signature: return "firma";
  }
  // Reached only by a value outside the enumerators; the switch has no default, which lets
  // compilers warn when a new kind lacks a key.
  return "texto";
}
