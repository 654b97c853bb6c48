// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/form/fill_update.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "pdf/font/stamp_fonts.h"
#include "pdf/form/appearance_layout.h"
#include "pdf/form/pdf_values.h"
#include "pdf/form/standard_widths.h"
#include "pdf/form/texts.h"
#include "pdf/sign/form_facts.h"
#include "pdf/sign/output_file.h"
#include "pdf/sign/pdf_lexer.h"
#include "pdf/sign/pdf_strings.h"
#include "pdf/sign/texts.h"

namespace {

// Content passes this prefix to ShowLine and Resources defines the fonts as SF0, SF1 and so on;
// both must use the same one.
constexpr const char* kOurFontPrefix = "SF";
constexpr const char* kFallbackFont =
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
constexpr const char* kDingbatsFont = "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>";
// Blue of a selected list row, as viewers draw it.
constexpr const char* kSelectionColor = "0.6 0.75 0.88 rg";
// ZapfDingbats check mark and bullet (/MK /CA defaults) and their widths.
constexpr char kCheckMark = '4';
constexpr char kRadioDot = 'l';
constexpr double kDingbatWidth = 800;
// The source is copied in pieces of 1 MiB, so its size does not decide how much memory the copy
// takes.
constexpr size_t kReadChunk = 1u << 20;

// Two decimals are enough for positions on a page and keep the streams short: 12.3456 becomes
// 12.35.
std::string Number(double value) { return FormatReal(std::round(value * 100) / 100); }
// The generation is fixed at 0, which holds for the objects that Finish numbers and writes itself.
// Objects already in the source may have another one.
std::string Ref(int64_t number) { return FormatInteger(number) + " 0 R"; }

// The number of operands picks the colour space: one is grey, three are RGB, and the rest is taken
// as CMYK. They are counted by spaces, so "1 0 0" has two spaces and gives rg or RG; a doubled or
// trailing space would upset the count.
std::string ColorOperator(const std::string& operands, bool stroke) {
  const size_t count = static_cast<size_t>(std::count(operands.begin(), operands.end(), ' ')) + 1;
  if (count == 1) return operands + (stroke ? " G" : " g");
  if (count == 3) return operands + (stroke ? " RG" : " rg");
  return operands + (stroke ? " K" : " k");
}

// Subset fonts carry a tag of six capitals and a plus, as in "ABCDEF+Helvetica". They hold just
// the glyphs the document needed, so a new value could ask for others.
bool IsSubsetName(std::string_view name) {
  if (name.size() < 7 || name[6] != '+') return false;
  return std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The form's font of a field, when it can show every character asked of it.
struct FontChoice {
  bool ours = true;      // our font set instead
  std::string resource;  // "/Helv 7 0 R" for the appearance's /Font
  std::string name;      // "Helv"
  bool winAnsi = false;  // codes are WinAnsi (else printable ASCII only)
  // Indexed by character code, in 1/1000 of the size. A code with no known width stays at 0, which
  // CodeShown reads as an absent glyph in an embedded font.
  std::vector<double> widths = std::vector<double>(256, 0.0);

  // Without WinAnsi the UTF-8 bytes pass unchanged. That is right because CodeShown has limited
  // such texts to ASCII, where each character is one byte.
  std::string Encode(std::string_view utf8) const {
    return winAnsi ? Utf8ToWinAnsi(utf8) : std::string(utf8);
  }
  double Width(std::string_view utf8) const {
    double total = 0;
    // The cast matters: a char above 0x7F may be negative and would index before the table.
    for (char c : Encode(utf8)) total += widths[static_cast<uint8_t>(c)];
    return total;
  }
};

// Tells whether the font can draw a character, judged by the code Encode gives for it. The widths
// must be filled in before the call.
bool CodeShown(const FontChoice& font, bool embedded, char32_t c) {
  std::string one;
  pdffont::AppendUtf8(one, c);
  const std::string code = font.Encode(one);
  // Outside WinAnsi an accented letter is two or more UTF-8 bytes, and is refused here.
  if (code.size() != 1) return false;
  const uint8_t byte = static_cast<uint8_t>(code[0]);
  if (font.winAnsi) {
    // A "?" that was not asked for marks a character WinAnsi cannot express.
    if (code == "?" && c != U'?') return false;
  } else if (byte < 0x20 || byte > 0x7E || byte == '\'' || byte == '`') {
    return false;  // beyond ASCII the font's own encoding decides, which we do not map
  }
  // In an embedded font a width of 0 is taken to mean that the glyph is absent; a space draws
  // nothing, so it passes. A font that is not embedded is supplied by the viewer, and its widths
  // prove nothing about glyphs.
  return byte == ' ' || !embedded || font.widths[byte] > 0;
}

// Returns the form's own font if it can show all of `texts`, and otherwise a default FontChoice,
// which means our font set. The choice holds for the whole field: one character the font cannot
// show moves the entire value to our set, so a value never mixes the two.
FontChoice ChooseFont(const SourcePdf& source, const Form& form, const std::string& fontName,
                      const std::vector<std::string>& texts) {
  FontChoice choice;
  std::string fonts, font;
  if (fontName.empty() || !ResolveDict(source, DictValue(form.resources, "Font"), fonts)) return choice;
  const std::string_view value = DictValue(fonts, fontName);
  if (value.empty() || !ResolveDict(source, value, font)) return choice;
  const std::string_view subtype = DictValue(font, "Subtype");
  const std::string_view baseFont = NameText(DictValue(font, "BaseFont"));
  // Only simple fonts with one-byte codes are used. Symbol and Dingbats have encodings of their
  // own, in which a letter's code draws some other sign.
  if ((subtype != "/Type1" && subtype != "/TrueType" && subtype != "/MMType1") || IsSubsetName(baseFont) ||
      baseFont.find("Dingbats") != std::string_view::npos ||
      baseFont.find("Symbol") != std::string_view::npos)
    return choice;
  choice.name = fontName;
  // The entry is copied as the form's resources give it, whether reference or inline dictionary,
  // so the appearance names the very same font.
  choice.resource = "/" + fontName + " " + std::string(value);
  choice.winAnsi = DictValue(font, "Encoding") == "/WinAnsiEncoding";
  const std::string widthsValue = ResolveValue(source, DictValue(font, "Widths"));
  const std::vector<std::string_view> widths = ArrayItems(widthsValue);
  int64_t first = 0;
  std::string descriptor;
  const bool embedded =
      ResolveDict(source, DictValue(font, "FontDescriptor"), descriptor) &&
      (!DictValue(descriptor, "FontFile").empty() || !DictValue(descriptor, "FontFile2").empty() ||
       !DictValue(descriptor, "FontFile3").empty());
  // /Widths begins at /FirstChar: with 32 there, the second item is the width of code 33. Codes
  // from 256 on are cut off, as the table ends there.
  if (!widths.empty() && ReadInteger(DictValue(font, "FirstChar"), first) && first >= 0 && first < 256) {
    for (size_t i = 0; i < widths.size() && first + static_cast<int64_t>(i) < 256; ++i) {
      size_t at = 0;
      double w = 0;
      // An item that does not read as a number of at least 0 leaves its code at 0.
      if (ScanReal(widths[i], at, w) && w >= 0) choice.widths[static_cast<size_t>(first) + i] = w;
    }
  } else {
    // The standard fonts may come without /Widths, so their widths are taken from the built-in
    // tables by family.
    const StandardFamily family = StandardFamilyOf(baseFont);
    for (int code = 32; code < 256; ++code)
      choice.widths[static_cast<size_t>(code)] = StandardWidth(family, static_cast<uint8_t>(code));
  }
  // Line breaks are passed over because the layout splits at them and never draws them.
  for (const std::string& text : texts)
    for (char32_t c : pdffont::DecodeUtf8(text))
      if (c != U'\n' && c != U'\r' && !CodeShown(choice, embedded, c)) return FontChoice{};
  // Set at the very end, so the early returns above all mean our font set.
  choice.ours = false;
  return choice;
}

// Widths of texts in our font set, measured once per fill: lines, words and
// characters of every value it draws.
class OurWidths {
 public:
  // Breaks a value into the strings Width is likely to be asked for. All values must be added
  // before Measure, which handles them in one go.
  void Add(const std::string& text) {
    for (const std::string& line : SplitOn(text, '\n')) {
      Take(line);
      for (const std::string& word : SplitOn(line, ' ')) Take(word);
      for (char32_t c : pdffont::DecodeUtf8(line)) {
        std::string one;
        pdffont::AppendUtf8(one, c);
        Take(one);
      }
    }
    // Width needs the space to put words together, even if no value contains one.
    Take(" ");
  }
  // Shapes all the tokens in one call. The result at index i belongs to token i, which is why
  // tokens_ keeps its order and holds no duplicates.
  void Measure() {
    if (tokens_.empty()) return;
    const pdffont::FontSet set = pdffont::FontSet::Shape(tokens_);
    for (size_t i = 0; i < tokens_.size() && i < set.lines().size(); ++i)
      widths_[tokens_[i]] = set.empty() ? Fallback(tokens_[i]) : set.lines()[i].width;
  }
  // Goes from the most exact answer to the roughest: the whole text if it was measured, then its
  // words, then single characters. For the line "one two three" wrapped after "two", the width of
  // "one two" is the sum of "one", a space and "two".
  double Width(std::string_view text) const {
    if (auto found = widths_.find(std::string(text)); found != widths_.end()) return found->second;
    double total = 0;
    const std::vector<std::string> words = SplitOn(std::string(text), ' ');
    for (size_t i = 0; i < words.size(); ++i) {
      if (i > 0) total += Known(" ");
      if (auto found = widths_.find(words[i]); found != widths_.end()) {
        total += found->second;
        continue;
      }
      // Reached by a piece of a word that WrapText cut, since just the whole word and its
      // characters were measured.
      for (char32_t c : pdffont::DecodeUtf8(words[i])) {
        std::string one;
        pdffont::AppendUtf8(one, c);
        total += Known(one);
      }
    }
    return total;
  }

 private:
  // Drops \r, so lines ending in \r\n and in \n give the same tokens. The result has at least one
  // item, which may be empty.
  static std::vector<std::string> SplitOn(const std::string& text, char separator) {
    std::vector<std::string> out(1);
    for (char c : text) {
      if (c == '\r') continue;
      if (c == separator)
        out.emplace_back();
      else
        out.back() += c;
    }
    return out;
  }
  // Uses the Helvetica widths of the WinAnsi bytes, the same font and encoding that Content writes
  // under /SHelv when the font set is empty.
  static double Fallback(const std::string& text) {
    double total = 0;
    for (char c : Utf8ToWinAnsi(text))
      total += StandardWidth(StandardFamily::Helvetica, static_cast<uint8_t>(c));
    return total;
  }
  // The map lets each token in once; empty ones are left out because they have no width to
  // measure.
  void Take(const std::string& token) {
    if (!token.empty() && seen_.insert({token, 0}).second) tokens_.push_back(token);
  }
  // Half the font size is the estimate for a token that was not measured, so the layout still gets
  // a usable width.
  double Known(const std::string& token) const {
    auto found = widths_.find(token);
    return found != widths_.end() ? found->second : 500;
  }
  std::vector<std::string> tokens_;
  std::map<std::string, int> seen_;
  std::map<std::string, double> widths_;
};

// One appearance stream to write.
struct Drawing {
  double width = 0, height = 0;
  int rotation = 0;
  std::string under;   // background, border, highlights
  bool marked = true;  // /Tx BMC ... EMC around the text
  // Left, bottom, width and height, in the order the `re` operator takes them.
  double clip[4] = {0, 0, 0, 0};
  double size = 0;
  std::string color;
  // Points into FillBuilder::fonts_, so that vector must not reallocate once drawings exist.
  const FontChoice* font = nullptr;  // null: our font set (or its fallback)
  bool dingbats = false;
  std::vector<TextPiece> pieces;
  // Filled by Finish, one entry per piece: the index of the piece's line in the shaped font set.
  std::vector<size_t> lines;  // our font set: the line of each piece
  // The object number, unknown until Finish; until then drawings are referred to by their index.
  int64_t number = 0;
};

// A widget's box, upright (its /MK /R undone), and what viewers draw under
// the value: the background and the border.
void FrameDrawing(const FormWidget& widget, Drawing& drawing, double& padding) {
  // A quarter turn swaps the sides: a rectangle 20 by 100 turned by 90 is laid out as a box 100 by
  // 20, and the /Matrix of the appearance turns it back.
  const bool sideways = widget.rotation == 90 || widget.rotation == 270;
  drawing.width = sideways ? widget.rect.height() : widget.rect.width();
  drawing.height = sideways ? widget.rect.width() : widget.rect.height();
  drawing.rotation = widget.rotation;
  const double w = drawing.width, h = drawing.height;
  if (!widget.background.empty())
    drawing.under +=
        "q " + ColorOperator(widget.background, false) + " 0 0 " + Number(w) + " " + Number(h) + " re f Q\n";
  const double bw = widget.border.empty() ? 0 : widget.borderWidth;
  // A stroke is centred on its path, so the path lies half the border width inside the box. A
  // border of 2 runs from 1 to w - 1 and covers exactly the outer 2 units.
  if (bw > 0)
    drawing.under += "q " + ColorOperator(widget.border, true) + " " + Number(bw) + " w " + Number(bw / 2) +
                     " " + Number(bw / 2) + " " + Number(w - bw) + " " + Number(h - bw) + " re S Q\n";
  // Without a border the text keeps 2 units clear; with one it keeps the border plus 1, so a
  // border of 2 gives 3.
  padding = bw + (bw > 0 ? 1 : 2);
  drawing.clip[0] = bw;
  drawing.clip[1] = bw;
  // A border thicker than half the box would make the clip negative, so it stops at 0.
  drawing.clip[2] = std::max(0.0, w - 2 * bw);
  drawing.clip[3] = std::max(0.0, h - 2 * bw);
}

// What the widget displays, which may differ from what /V stores. A password shows one asterisk
// per character, not per byte, and a combo box shows the display text of its export value. Text
// typed into an editable combo matches no option and is shown as it is.
std::string ShownText(const FormField& field, const FieldChange& change) {
  if (field.kind == FieldKind::Text && field.Is(field_flag::kPassword))
    return std::string(pdffont::DecodeUtf8(change.value).size(), '*');
  if (field.kind == FieldKind::ComboBox)
    for (const ChoiceOption& option : field.options)
      if (option.exportValue == change.value) return option.display;
  return change.value;
}

// Keeps the order of field.options, because SelectedRows gives positions in that list.
std::vector<std::string> Displays(const FormField& field) {
  std::vector<std::string> out;
  for (const ChoiceOption& option : field.options) out.push_back(option.display);
  return out;
}

// Walks the options rather than the selection, so the rows come out in ascending order, as /I
// requires, whatever order the user gave. Options that share a selected export value are all
// included.
std::vector<size_t> SelectedRows(const FormField& field, const FieldChange& change) {
  std::vector<size_t> rows;
  for (size_t i = 0; i < field.options.size(); ++i)
    if (std::find(change.selected.begin(), change.selected.end(), field.options[i].exportValue) !=
        change.selected.end())
      rows.push_back(i);
  return rows;
}

std::string PdfName(const std::string& state) { return "/" + state; }

// /V takes a different form for each count: an empty string for no choice, a string for one, an
// array of strings for several.
std::string ChoiceValue(const FieldChange& change) {
  if (change.selected.empty()) return "()";
  if (change.selected.size() == 1) return PdfTextString(change.selected.front());
  std::string out = "[";
  for (const std::string& value : change.selected) out += " " + PdfTextString(value);
  return out + " ]";
}

// Turns checked changes into PDF objects in two stages. Change edits the dictionaries of fields
// and widgets and queues drawings; Finish then gives numbers to the drawings and fonts, links them
// into the widgets and writes everything out. A builder serves one Build call, since its members
// gather state that is never cleared.
class FillBuilder {
 public:
  FillBuilder(const SourcePdf& source, const Form& form) : source_(source), form_(form) {}

  FormObjects Build(const std::vector<FieldChange>& changes, int64_t firstFree) {
    // Fonts first, so that our font set is measured once for every field.
    fonts_.reserve(changes.size());
    // One FontChoice is added per change, buttons included, so fonts_[i] goes with changes[i]. The
    // capacity reserved above keeps the elements in place for the drawings that point at them.
    for (const FieldChange& change : changes) {
      const FormField& field = form_.fields[change.field];
      std::vector<std::string> texts;
      // A list box draws its other options too, so the font has to show all of them and not just
      // the selected ones.
      if (field.kind == FieldKind::ListBox)
        texts = Displays(field);
      else if (!field.IsButton())
        texts.push_back(ShownText(field, change));
      const DefaultAppearance da = ParseDefaultAppearance(field.appearance);
      fonts_.push_back(field.IsButton() ? FontChoice{} : ChooseFont(source_, form_, da.font, texts));
      if (fonts_.back().ours)
        for (const std::string& text : texts) ours_.Add(text);
    }
    // Must come between the two loops: it needs the texts of all fields, and Change lays text out
    // with the widths it finds.
    ours_.Measure();
    for (size_t i = 0; i < changes.size(); ++i) Change(changes[i], fonts_[i]);
    FormObjects out = Finish(firstFree);
    out.everyWidgetDrawn = EveryWidgetDrawn(changes);
    return out;
  }

 private:
  // Whether, with these changes, every visible widget shows itself from its
  // own appearance: one without needs none only when it holds no value and
  // has no frame (/MK border or background) that readers would draw.
  bool EveryWidgetDrawn(const std::vector<FieldChange>& changes) const {
    // Maps a field's index to its new value, so each widget below is judged by what it will show
    // after the update.
    std::map<size_t, std::string> changed;
    for (const FieldChange& change : changes) changed[change.field] = change.value;
    for (size_t i = 0; i < form_.fields.size(); ++i) {
      const FormField& field = form_.fields[i];
      if (field.kind == FieldKind::Signature) continue;
      const auto change = changed.find(i);
      for (const FormWidget& widget : field.widgets) {
        // Hidden widgets and those without an area show nothing, so they cannot lack an
        // appearance.
        if (widget.rect.width() <= 0 || widget.rect.height() <= 0 || widget.hidden) continue;
        const bool framed = !widget.border.empty() || !widget.background.empty();
        if (field.IsButton()) {
          // With no on state there is no telling which appearance the button would use, so the
          // answer is the cautious one.
          if (widget.onState.empty()) return false;
          // Changed without an on appearance of its own: we drew both states.
          if (change != changed.end() && !widget.onStateDrawn) continue;
          const std::string value = change != changed.end() ? change->second : field.value;
          const bool on = value == widget.onState;
          // A button that is on needs its on appearance. One that is off may do without, unless it
          // has a frame that would then go undrawn.
          if (on ? !widget.onStateDrawn : (!widget.offStateDrawn && framed)) return false;
        } else if (change == changed.end() && !widget.hasAppearance &&
                   (framed || field.kind == FieldKind::PushButton || !field.value.empty() ||
                    !field.selected.empty())) {
          return false;
        }
      }
    }
    return true;
  }

  // The working copy of a source object's dictionary, read on first use and edited in place
  // afterwards. When a field and its widget are one object, /V, /AS and /AP therefore all land in
  // the same body. The reference stays valid while more objects are added, because a std::map does
  // not move its elements.
  std::string& Revision(int64_t number) {
    auto found = revisions_.find(number);
    if (found != revisions_.end()) return found->second;
    // Finish writes the revised objects in this order of first use, not in the order of the map.
    order_.push_back(number);
    std::string body;
    ReadObjectDict(source_, number, body);
    return revisions_[number] = body;
  }

  void Change(const FieldChange& change, const FontChoice& font) {
    const FormField& field = form_.fields[change.field];
    std::string& fieldBody = Revision(field.object);
    if (field.IsButton()) {
      // A button's value is a name, the state itself, while text and choice fields store strings.
      fieldBody = SetKey(fieldBody, "V", PdfName(change.value));
    } else if (field.IsChoice()) {
      fieldBody = SetKey(fieldBody, "V", ChoiceValue(change));
      // /I holds the positions of the selected options. It is rewritten with /V, as the old
      // positions would otherwise contradict the new value.
      if (field.kind == FieldKind::ListBox) {
        std::string indices = "[";
        for (size_t row : SelectedRows(field, change))
          indices += " " + FormatInteger(static_cast<int64_t>(row));
        fieldBody = SetKey(fieldBody, "I", indices + " ]");
      }
    } else {
      fieldBody = SetKey(fieldBody, "V", PdfTextString(change.value));
    }
    // The value belongs to the field, but each widget has its own size, rotation and frame, so
    // each gets its own drawing.
    for (const FormWidget& widget : field.widgets) {
      if (field.IsButton()) {
        Button(field, widget, change);
        continue;
      }
      // The value is stored all the same; just the drawing is left out for a widget with no area.
      if (widget.rect.width() <= 0 || widget.rect.height() <= 0) continue;
      // The index is kept instead of a pointer because drawings_ reallocates as it grows.
      const size_t index = drawings_.size();
      drawings_.push_back(TextDrawing(field, widget, change, font));
      widgetDrawing_.emplace_back(widget.object, index);
    }
  }

  // Lays out the value in one widget. Nothing is written yet: the pieces stay as text and
  // positions until Finish has shaped the fonts. `font` must be an element of fonts_, since the
  // drawing keeps its address.
  Drawing TextDrawing(const FormField& field, const FormWidget& widget, const FieldChange& change,
                      const FontChoice& font) {
    Drawing drawing;
    TextBox box;
    FrameDrawing(widget, drawing, box.padding);
    box.width = drawing.width;
    box.height = drawing.height;
    const DefaultAppearance da = ParseDefaultAppearance(field.appearance);
    box.fontSize = da.size;
    box.quadding = field.quadding;
    drawing.color = da.color;
    drawing.font = font.ours ? nullptr : &font;
    // Gives the layout the widths of the font that will draw the text; measuring with another
    // would spoil both the alignment and the wrapping. It captures by reference and is used just
    // within this call.
    const TextWidth width = [&](std::string_view text) {
      return font.ours ? ours_.Width(text) : font.Width(text);
    };
    TextLayout layout;
    if (field.kind == FieldKind::ListBox) {
      std::vector<double> rows;
      layout = LayOutList(box, Displays(field), SelectedRows(field, change), width, rows);
      // The highlight goes into `under`, which Content writes first, so the text lies on top of
      // it. Its height is the row height LayOutList used.
      for (double y : rows)
        drawing.under += "q " + std::string(kSelectionColor) + " " + Number(drawing.clip[0]) + " " +
                         Number(y) + " " + Number(drawing.clip[2]) + " " + Number(layout.size * kLineGap) +
                         " re f Q\n";
    } else {
      box.multiline = field.kind == FieldKind::Text && field.Is(field_flag::kMultiline);
      // /MaxLen is the number of cells in a comb.
      if (field.IsComb()) box.combCells = field.maxLength;
      layout = LayOutText(box, ShownText(field, change), width);
    }
    drawing.size = layout.size;
    drawing.pieces = std::move(layout.pieces);
    return drawing;
  }

  // A checkbox or radio widget: its state, and appearances of our own when
  // its own on state has none to show.
  void Button(const FormField& field, const FormWidget& widget, const FieldChange& change) {
    std::string& body = Revision(widget.object);
    // A radio widget is on only if its own state was chosen: with states A and B and the value B,
    // the first widget gets /AS /Off and the second /AS /B.
    const bool on = !widget.onState.empty() && widget.onState == change.value;
    body = SetKey(body, "AS", PdfName(on ? widget.onState : "Off"));
    // A widget that already has its on appearance keeps its looks, and /AS alone switches it.
    if (widget.onStateDrawn || widget.onState.empty() || widget.rect.width() <= 0 ||
        widget.rect.height() <= 0)
      return;
    Drawing onDrawing, offDrawing;
    double padding = 0;
    FrameDrawing(widget, onDrawing, padding);
    FrameDrawing(widget, offDrawing, padding);
    // The /Tx marks enclose the variable text of a field, which a check mark is not.
    onDrawing.marked = offDrawing.marked = false;
    onDrawing.dingbats = true;
    const DefaultAppearance da = ParseDefaultAppearance(field.appearance);
    onDrawing.color = da.color;
    const double room = std::min(onDrawing.width, onDrawing.height) - 2 * padding;
    // An automatic mark takes 0.9 of the smaller side inside the padding. A box of 14 with padding
    // 2 leaves 10, so the size is 9, the glyph is 7.2 wide and starts at (14 - 7.2) / 2 = 3.4.
    onDrawing.size = da.size > 0 ? da.size : std::max(1.0, room * 0.9);
    const double glyph = kDingbatWidth * onDrawing.size / 1000;
    const char mark = field.kind == FieldKind::Radio ? kRadioDot : kCheckMark;
    onDrawing.pieces.push_back(
        {std::string(1, mark), (onDrawing.width - glyph) / 2, onDrawing.height / 2 - 0.35 * onDrawing.size});
    // Records the positions the next two drawings will take, so it must stay ahead of both pushes,
    // and the on drawing must go first.
    buttons_.push_back({widget.object, widget.onState, drawings_.size(), drawings_.size() + 1});
    drawings_.push_back(std::move(onDrawing));
    drawings_.push_back(std::move(offDrawing));
  }

  // Writes the frame and highlights, then the clipped text. The font names used here must match
  // those Resources defines for the same drawing. With no pieces, the frame is all there is.
  std::string Content(const Drawing& d) const {
    std::string out = d.under;
    if (d.pieces.empty()) return out;
    if (d.marked) out += "/Tx BMC\n";
    out += "q " + Number(d.clip[0]) + " " + Number(d.clip[1]) + " " + Number(d.clip[2]) + " " +
           Number(d.clip[3]) + " re W n\nBT\n" + d.color + "\n";
    // Text without a font of the form uses our set, or /SHelv if the set came out empty. Finish
    // has to fill set_ before this runs.
    const bool own = d.font == nullptr && !d.dingbats && !set_.empty();
    if (d.dingbats) out += "/ZaDb " + Number(d.size) + " Tf\n";
    if (d.font != nullptr) out += "/" + d.font->name + " " + Number(d.size) + " Tf\n";
    if (d.font == nullptr && !d.dingbats && set_.empty()) out += "/SHelv " + Number(d.size) + " Tf\n";
    for (size_t i = 0; i < d.pieces.size(); ++i) {
      const TextPiece& piece = d.pieces[i];
      // Tm sets an absolute position, so each piece lies at its own coordinates whatever was shown
      // before it.
      out += "1 0 0 1 " + Number(piece.x) + " " + Number(piece.y) + " Tm\n";
      if (own) {
        // ShowLine takes the piece's index in the shaped set, so a line goes in here instead of
        // text.
        out += set_.ShowLine(d.lines[i], d.size, kOurFontPrefix);
      } else {
        const std::string bytes = d.font != nullptr ? d.font->Encode(piece.text)
                                  : d.dingbats      ? piece.text
                                                    : Utf8ToWinAnsi(piece.text);
        out += "(" + PdfEscapeLiteral(bytes) + ") Tj\n";
      }
    }
    out += "ET\nQ\n";
    if (d.marked) out += "EMC\n";
    return out;
  }

  // Defines the font under the name Content selects, following the same order of cases.
  std::string Resources(const Drawing& d) const {
    if (d.dingbats) return "/ZaDb " + std::string(kDingbatsFont);
    if (d.font != nullptr) return d.font->resource;
    if (set_.empty()) return "/SHelv " + std::string(kFallbackFont);
    std::string out;
    // The whole set is listed, because a line may draw on more than one of its fonts.
    for (size_t i = 0; i < fontNumbers_.size(); ++i)
      out += (i ? " /" : "/") + std::string(kOurFontPrefix) + FormatInteger(static_cast<int64_t>(i)) + " " +
             Ref(fontNumbers_[i].type0);
    return out;
  }

  std::string AppearanceBody(const Drawing& d) const {
    const std::string content = Content(d);
    std::string matrix;
    // The content is drawn upright and the matrix turns it by the widget's rotation. No offset is
    // needed, as viewers fit the turned box into the widget's rectangle.
    switch (d.rotation) {
      case 90: matrix = " /Matrix [0 1 -1 0 0 0]"; break;
      case 180: matrix = " /Matrix [-1 0 0 -1 0 0]"; break;
      case 270: matrix = " /Matrix [0 -1 1 0 0 0]"; break;
      default: break;
    }
    // /Length counts the bytes of `content` alone; the word endstream comes straight after them
    // and is not included.
    return "<< /Type /XObject /Subtype /Form /BBox [0 0 " + Number(d.width) + " " + Number(d.height) + "]" +
           matrix + " /Resources << /Font << " + Resources(d) + " >> >> /Length " +
           FormatInteger(static_cast<int64_t>(content.size())) + " >>\nstream\n" + content + "endstream";
  }

  // The order matters: shaping tells how many fonts there are, numbering needs that count, and the
  // widgets' /AP needs the numbers. The bodies are written last, when all references are known.
  FormObjects Finish(int64_t firstFree) {
    // Every piece in our font set, shaped together: one subset per font.
    std::vector<std::string> lines;
    for (Drawing& d : drawings_) {
      // Pieces in a font of the form or in ZapfDingbats do not go into our set, so they add no
      // glyphs to its subsets.
      if (d.font != nullptr || d.dingbats) continue;
      for (const TextPiece& piece : d.pieces) {
        // The index is taken before the push, so it is that of the line about to be added.
        d.lines.push_back(lines.size());
        lines.push_back(piece.text);
      }
    }
    if (!lines.empty()) set_ = pdffont::FontSet::Shape(lines);
    int64_t next = firstFree;
    // Drawings come first, then six numbers per font. From 100, three drawings take 100 to 102,
    // one font takes 103 to 108, and nextFree is 109.
    for (Drawing& d : drawings_) d.number = next++;
    for (size_t i = 0; i < set_.fontCount(); ++i) {
      pdffont::FontObjectNumbers n;
      n.type0 = next++, n.cidFont = next++, n.descriptor = next++, n.fontFile = next++;
      n.toUnicode = next++, n.cidSet = next++;
      fontNumbers_.push_back(n);
    }
    for (const auto& [widget, index] : widgetDrawing_) {
      std::string& body = Revision(widget);
      // /AP is replaced as a whole, so older appearances for other states of the widget, such as
      // rollover, do not linger with the old value.
      body = SetKey(body, "AP", "<< /N " + Ref(drawings_[index].number) + " >>");
    }
    for (const ButtonDrawing& button : buttons_) {
      std::string& body = Revision(button.widget);
      body = SetKey(body, "AP",
                    "<< /N << " + PdfName(button.onState) + " " + Ref(drawings_[button.on].number) +
                        " /Off " + Ref(drawings_[button.off].number) + " >> >>");
    }
    FormObjects out;
    for (int64_t number : order_) {
      int64_t generation = 0;
      // A revised object keeps the generation it has in the source, while the new objects below
      // start at 0.
      ReadObjectGeneration(source_, number, generation);
      out.objects.push_back({number, generation, WrapDict(revisions_[number])});
    }
    for (const Drawing& d : drawings_) out.objects.push_back({d.number, 0, AppearanceBody(d)});
    for (size_t i = 0; i < fontNumbers_.size(); ++i) {
      pdffont::FontObjects objects;
      if (!set_.Objects(i, fontNumbers_[i], objects)) continue;
      const pdffont::FontObjectNumbers& n = fontNumbers_[i];
      out.objects.push_back({n.type0, 0, objects.type0});
      out.objects.push_back({n.cidFont, 0, objects.cidFont});
      out.objects.push_back({n.descriptor, 0, objects.descriptor});
      out.objects.push_back({n.fontFile, 0, objects.fontFile});
      out.objects.push_back({n.toUnicode, 0, objects.toUnicode});
      out.objects.push_back({n.cidSet, 0, objects.cidSet});
    }
    // The first number not taken, from which the caller can go on numbering.
    out.nextFree = next;
    return out;
  }

  struct ButtonDrawing {
    // The widget's object number; `on` and `off` are positions in drawings_.
    int64_t widget = 0;
    std::string onState;
    size_t on = 0, off = 0;
  };

  // Held by reference, so source and form must outlive the builder.
  const SourcePdf& source_;
  const Form& form_;
  std::vector<FontChoice> fonts_;
  OurWidths ours_;
  std::vector<Drawing> drawings_;
  // Pairs a text or choice widget's object number with the index of its drawing; buttons are kept
  // apart because their /AP names two states.
  std::vector<std::pair<int64_t, size_t>> widgetDrawing_;
  std::vector<ButtonDrawing> buttons_;
  std::map<int64_t, std::string> revisions_;
  std::vector<int64_t> order_;
  // The set that is embedded, shaped in Finish from the pieces really drawn. The one OurWidths
  // shapes serves for measuring alone.
  pdffont::FontSet set_;
  std::vector<pdffont::FontObjectNumbers> fontNumbers_;
};

// Names and numbers count as operands, and any other token is taken for an operator.
bool IsOperand(std::string_view token) {
  return !token.empty() && (token[0] == '/' || token[0] == '-' || token[0] == '+' || token[0] == '.' ||
                            (token[0] >= '0' && token[0] <= '9'));
}

// The source once more, then the update, into a new file claimed at the end.
bool WriteSourceAndUpdate(const SourcePdf& source, const UpdateWriter& writer, mode_t mode,
                          const std::vector<std::string>& candidates, FilledCopy& result) {
  OutputFile output(candidates);
  if (!output.Open(mode, result.error)) return false;
  Bytes chunk(kReadChunk);
  for (uint64_t done = 0; done < source.size();) {
    // The last piece is shorter: a source of 2.5 MiB is read as 1, 1 and 0.5 MiB.
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(chunk.size(), source.size() - done));
    if (!source.file->Read(done, std::span<uint8_t>(chunk.data(), piece)) ||
        !WriteAllToFd(output.fd(), std::span<const uint8_t>(chunk.data(), piece))) {
      result.error = sign_text::IncompleteWrite(candidates.front());
      return false;
    }
    done += piece;
  }
  // The update follows the last byte of the source, since an incremental update leaves the earlier
  // bytes as they were.
  if (!WriteAllToFd(output.fd(), writer.bytes())) {
    result.error = sign_text::IncompleteWrite(candidates.front());
    return false;
  }
  // Tested after the copy and before the commit: the update was worked out from the source as it
  // was loaded, and its offsets would not suit a file altered meanwhile.
  if (!source.file->Unchanged()) {
    result.error = form_text::SourceChanged(candidates.front());
    return false;
  }
  result.size = source.size() + writer.text.size();
  return output.Commit(result.outputPath, result.error);
}

// Readers that honour /NeedAppearances would draw the fields again, some
// without the fonts or states the values need; every widget now has its own.
void TurnOffNeedAppearances(const SourcePdf& source, UpdateWriter& writer) {
  if (DictValue(source.acroForm, "NeedAppearances") != "true") return;
  const std::string form = SetKey(source.acroForm, "NeedAppearances", "false");
  int64_t generation = 0;
  // The form's dictionary is either an object of its own, which is rewritten alone, or part of the
  // catalog, which then has to be rewritten around it.
  if (source.acroKind == AcroFormKind::Indirect) {
    ReadObjectGeneration(source, source.acroObject, generation);
    AppendObject(writer, source.acroObject, WrapDict(form), generation);
  } else if (source.acroKind == AcroFormKind::Inline) {
    ReadObjectGeneration(source, source.rootObject, generation);
    AppendObject(writer, source.rootObject, WrapDict(SetKey(source.catalog, "AcroForm", WrapDict(form))),
                 generation);
  }
}

}  // namespace

// Reads a /DA string by collecting operands until an operator uses them. "/Helv 12 Tf 0 g" gives
// the font Helv, size 12 and the colour "0 g". If an operator is repeated, the last one counts.
DefaultAppearance ParseDefaultAppearance(std::string_view da) {
  DefaultAppearance out;
  std::vector<std::string_view> operands;
  size_t at = 0;
  while ((at = SkipSpace(da, at)) < da.size()) {
    // Starts one past the token's first character, so a leading slash stays in the name, while a
    // later slash begins a new token even without a space before it.
    size_t end = at + 1;
    while (end < da.size() && !IsPdfSpace(static_cast<uint8_t>(da[end])) && da[end] != '/') ++end;
    const std::string_view token = da.substr(at, end - at);
    at = end;
    if (IsOperand(token)) {
      operands.push_back(token);
      continue;
    }
    const size_t n = operands.size();
    if (token == "Tf" && n >= 2 && operands[n - 2].starts_with("/")) {
      out.font = std::string(operands[n - 2].substr(1));
      size_t p = 0;
      double size = 0;
      // A size of 0 is kept and means automatic; one that is negative, unreadable or 1000 and over
      // is ignored.
      if (ScanReal(operands[n - 1], p, size) && size >= 0 && size < 1000) out.size = size;
    } else if ((token == "g" && n >= 1) || (token == "rg" && n >= 3) || (token == "k" && n >= 4)) {
      const size_t count = token == "g" ? 1 : token == "rg" ? 3 : 4;
      std::string color;
      // Takes the operands nearest the operator, so stray ones before them do no harm.
      for (size_t i = n - count; i < n; ++i) color += std::string(operands[i]) + " ";
      out.color = color + std::string(token);
    }
    // Operands belong to the next operator alone, whether or not it was one of those handled here.
    operands.clear();
  }
  return out;
}

FormObjects BuildFillObjects(const SourcePdf& source, const Form& form,
                             const std::vector<FieldChange>& changes, int64_t firstFree) {
  return FillBuilder(source, form).Build(changes, firstFree);
}

// The values are moved into the callback, so it can run after the caller's own are gone. The form
// is read when it runs, from the source it is handed, and on a refused value `objects` stays
// untouched.
FormObjectsCallback FillFormCallback(std::vector<FieldValue> values) {
  return [values = std::move(values)](const SourcePdf& source, int64_t firstFree, FormObjects& objects,
                                      std::string& error) {
    const Form form = ReadForm(source);
    std::vector<FieldChange> changes;
    if (!CheckFieldValues(form, values, changes, error)) return false;
    objects = BuildFillObjects(source, form, changes, firstFree);
    return true;
  };
}

// Checks come before any output: the arguments, the source, its certification and then all the
// values. Only after that are the objects built and the copy written, so a refused value leaves no
// file behind.
bool WriteFilledCopy(const std::string& sourcePath, const std::vector<FieldValue>& values,
                     const std::vector<std::string>& candidates, FilledCopy& result,
                     std::string_view password) {
  result = FilledCopy{};
  if (candidates.empty() || values.empty()) {
    result.error = form_text::kNothingToSave;
    return false;
  }
  SourcePdf source;
  // An encrypted source gives an update encrypted with its own key (the writer's).
  if (!LoadSourcePdf(sourcePath, source, result.error, password)) return false;
  // Permission 1 of a certified document allows no changes at all, filling in fields included.
  if (DocMdpPermission(source) == 1) {
    result.error = form_text::kCertifiedNoChanges;
    return false;
  }
  const Form form = ReadForm(source);
  std::vector<FieldChange> changes;
  if (!CheckFieldValues(form, values, changes, result.error)) return false;
  const FormObjects filled = BuildFillObjects(source, form, changes, FirstFreeNumber(source));
  UpdateWriter writer = BeginUpdate(source);
  for (const UpdateObject& object : filled.objects)
    AppendObject(writer, object.number, object.body, object.generation);
  // The flag stays on if some widget lacks an appearance, since viewers must then go on drawing
  // the fields themselves.
  if (filled.everyWidgetDrawn) TurnOffNeedAppearances(source, writer);
  ObjectNumbers numbers;
  numbers.signature = filled.nextFree - 1;  // the highest number in use; no signature here
  // A cross-reference stream is an object too and takes the next free number; a classic table
  // needs none.
  if (source.newestForm() == XrefForm::Stream) numbers.xrefStream = filled.nextFree;
  FinishUpdate(writer, source, numbers);
  struct stat info {};
  // The copy's permissions are derived from those of the source, or are 0644 if these cannot be
  // read.
  const mode_t mode = stat(sourcePath.c_str(), &info) == 0 ? CopyPermissions(info.st_mode) : 0644;
  return WriteSourceAndUpdate(source, writer, mode, candidates, result);
}
