// SPDX-License-Identifier: GPL-3.0-or-later
// The form model, the checks of given values, the values file, the text
// layout and the update objects, on a small hand-made form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pdf/form/appearance_layout.h"
#include "pdf/form/field_values.h"
#include "pdf/form/fill_update.h"
#include "pdf/form/form_fields.h"
#include "pdf/form/values_file.h"
#include "pdf/sign/pdf_reader.h"
#include "tests/pdf/form/hand_form.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A function that returns a value cannot use ASSERT, so a failed load is recorded with its message
// and the caller goes on with whatever the loader left in source.
SourcePdf Load(const Bytes& bytes) {
  SourcePdf source;
  std::string error;
  EXPECT_TRUE(LoadSourcePdfBytes(bytes, "form.pdf", source, error)) << error;
  return source;
}

// The reference points into form.fields, so the form must outlive it; a Form built inside the call
// would leave it dangling. An unknown name is recorded as a failure and gives an empty static
// field, so the checks that follow fail instead of reading through a null pointer.
const FormField& Field(const Form& form, const std::string& name) {
  const FormField* field = FindField(form, name);
  EXPECT_NE(field, nullptr) << name;
  static const FormField none;
  return field ? *field : none;
}

TEST(ReadForm, TerminalFieldsWithInheritedAttributesWidgetsAndPages) {
  const SourcePdf source = Load(handform::Make());
  const Form form = ReadForm(source);
  std::vector<std::string> names;
  for (const FormField& field : form.fields) names.push_back(field.name);
  // The names come in the order of the form. A parent such as "datos" is not a field of its own:
  // its name is joined to its child's with a dot.
  EXPECT_EQ(names, (std::vector<std::string>{"datos.nombre", "dni", "sexo", "acepto", "expediente",
                                             "provincia", "notas"}));
  EXPECT_EQ(Field(form, "datos.nombre").kind, FieldKind::Text);
  EXPECT_EQ(Field(form, "datos.nombre").maxLength, 40);
  EXPECT_EQ(Field(form, "datos.nombre").appearance, "/Helv 0 Tf 0 g");  // the form's /DA
  const FormField& dni = Field(form, "dni");
  EXPECT_TRUE(dni.IsComb());
  EXPECT_EQ(dni.maxLength, 9);
  EXPECT_EQ(dni.widgets.at(0).border, "0 0 0");
  const FormField& sexo = Field(form, "sexo");
  EXPECT_EQ(sexo.kind, FieldKind::Radio);
  ASSERT_EQ(sexo.widgets.size(), 2u);
  EXPECT_EQ(sexo.widgets[0].onState, "M");
  EXPECT_EQ(sexo.widgets[1].onState, "F");
  EXPECT_TRUE(sexo.widgets[0].onStateDrawn);
  // A group with no button chosen reads as "Off", the name PDF gives the off state, and not as an
  // empty string.
  EXPECT_EQ(sexo.value, "Off");
  // Pages count from 0 here, while the campos listing of the command line counts them from 1.
  EXPECT_EQ(sexo.Page(), 0);
  EXPECT_EQ(Field(form, "acepto").kind, FieldKind::CheckBox);
  EXPECT_TRUE(Field(form, "acepto").hasScript);
  EXPECT_TRUE(Field(form, "expediente").Is(field_flag::kReadOnly));
  EXPECT_EQ(Field(form, "expediente").value, "EXP-1");
  const FormField& provincia = Field(form, "provincia");
  EXPECT_EQ(provincia.kind, FieldKind::ListBox);
  ASSERT_EQ(provincia.options.size(), 3u);
  // An option can carry two texts: "VLC" is what the document stores, "Valencia" what the reader
  // sees.
  EXPECT_EQ(provincia.options[2].exportValue, "VLC");
  EXPECT_EQ(provincia.options[2].display, "Valencia");
  EXPECT_TRUE(Field(form, "notas").Is(field_flag::kMultiline));
  EXPECT_TRUE(Field(form, "notas").Is(field_flag::kRequired));
}

// Rows are checked one at a time, so a message can come only from the rule its row breaks. The
// last block gives several values together to see how the messages are joined.
TEST(CheckFieldValues, EachRuleWithItsMessage) {
  const Form form = ReadForm(Load(handform::Make()));
  struct Case {
    FieldValue given;
    std::string value;  // the checked value, or
    std::string error;  // a part of the message
  };
  // An empty error means the value is accepted, and value then holds what will be stored, which
  // may differ from what was given: "sí" becomes the box's own state "Si", "no" becomes "Off", and
  // "Valencia" becomes its export value "VLC".
  const Case cases[] = {
      {{"datos.nombre", "José Núñez"}, "José Núñez", ""},
      {{"nombre", "Ana"}, "", "ningún campo llamado «nombre»"},
      {{"dni", "12345678Z"}, "12345678Z", ""},
      {{"dni", "123456789Z"}, "", "como mucho 9 caracteres; el valor tiene 10"},
      {{"datos.nombre", "dos\nlíneas"}, "", "una sola línea"},
      {{"notas", "dos\nlíneas"}, "dos\nlíneas", ""},
      {{"expediente", "EXP-2"}, "", "solo lectura"},
      {{"sexo", "F"}, "F", ""},
      {{"sexo", "X"}, "", "«X» no es una de las opciones del campo «sexo»: «M», «F»"},
      {{"sexo", "no"}, "", "no es una de las opciones"},  // NoToggleToOff: a choice must stay
      {{"acepto", "sí"}, "Si", ""},
      {{"acepto", "SÍ"}, "Si", ""},
      {{"acepto", "Si"}, "Si", ""},
      {{"acepto", "no"}, "Off", ""},
      {{"acepto", "quizá"}, "", "es una casilla"},
      {{"provincia", "Valencia"}, "VLC", ""},
      {{"provincia", "VLC"}, "VLC", ""},
      {{"provincia", "Bilbao"}, "", "«Madrid», «Sevilla», «Valencia»"},
      {{"provincia", std::vector<std::string>{"Madrid", "Sevilla"}}, "", "una sola opción"},
      {{"dni", std::vector<std::string>{"1"}}, "", "un solo valor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given.name + "=" + c.given.value);
    std::vector<FieldChange> changes;
    std::string error;
    const bool ok = CheckFieldValues(form, {c.given}, changes, error);
    if (c.error.empty()) {
      ASSERT_TRUE(ok) << error;
      ASSERT_EQ(changes.size(), 1u);
      EXPECT_EQ(changes[0].value, c.value);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_THAT(error, HasSubstr(c.error));
    }
  }
  // Every problem is listed, one per line; a field given twice is one of them.
  std::vector<FieldChange> changes;
  std::string error;
  EXPECT_FALSE(
      CheckFieldValues(form, {{"a", "1"}, {"dni", "1"}, {"dni", "2"}, {"expediente", "x"}}, changes, error));
  // Three problems (the unknown "a", the repeated "dni" and the read-only "expediente") make three
  // lines with two line breaks between them and none after the last.
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 2) << error;
  EXPECT_THAT(error, HasSubstr("«dni» se da más de una vez"));
}

TEST(ParseFieldValuesJson, ObjectOfScalarsAndLists) {
  std::vector<FieldValue> values;
  std::string error;
  // JSON types are turned into the words a user would type: true and false become "sí" and "no",
  // which CheckFieldValues takes for a checkbox, a number keeps its digits, and null becomes an
  // empty value.
  ASSERT_TRUE(ParseFieldValuesJson(R"({"Nombre": "Ana Pérez", "Acepto": true, "No": false, "Edad": 42,
                                       "Idiomas": ["es", "en"], "Vacío": null})",
                                   values, error))
      << error;
  ASSERT_EQ(values.size(), 6u);
  EXPECT_EQ(values[0].name, "Nombre");
  EXPECT_EQ(values[0].value, "Ana Pérez");
  EXPECT_EQ(values[1].value, "sí");
  EXPECT_EQ(values[2].value, "no");
  EXPECT_EQ(values[3].value, "42");
  EXPECT_TRUE(values[4].isList);
  EXPECT_EQ(values[4].values, (std::vector<std::string>{"es", "en"}));
  EXPECT_EQ(values[5].value, "");
  // Refused are an empty text, a top level that is not an object, nesting deeper than one list, an
  // object that is cut short and a byte that is not valid UTF-8.
  for (const char* bad : {"", "[1, 2]", "{\"a\": {\"b\": 1}}", "{\"a\": [[1]]}", "{\"a\": 1", "\"texto\"",
                          "{\"a\": \"\xff\"}"}) {
    EXPECT_FALSE(ParseFieldValuesJson(bad, values, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  FieldValue assignment;
  // The first equals sign splits the text, so later ones belong to the value. An empty value is
  // accepted, but an empty name or a missing sign is not.
  EXPECT_TRUE(ParseFieldAssignment("Nombre=Ana=Pérez", assignment));
  EXPECT_EQ(assignment.name, "Nombre");
  EXPECT_EQ(assignment.value, "Ana=Pérez");
  EXPECT_TRUE(ParseFieldAssignment("Nombre=", assignment));
  EXPECT_FALSE(ParseFieldAssignment("=Ana", assignment));
  EXPECT_FALSE(ParseFieldAssignment("Nombre", assignment));
}

// What the string does not set keeps its default: no font name, size 0, which PDF reads as
// automatic, and black as "0 g". Operators without operands, as in "Tf rg g", change nothing.
TEST(ParseDefaultAppearance, FontSizeAndColourInAnyOrder) {
  struct Case {
    const char* da;
    const char* font;
    double size;
    const char* color;
  } cases[] = {
      {"/Helv 10 Tf 0 g", "Helv", 10, "0 g"},
      {"0 0 0 rg /F3 0 Tf", "F3", 0, "0 0 0 rg"},
      {"/He 8 Tf 0.2 0.4 0.6 rg", "He", 8, "0.2 0.4 0.6 rg"},
      {"0 0 0 1 k /Cour 9.5 Tf", "Cour", 9.5, "0 0 0 1 k"},
      {"", "", 0, "0 g"},
      {"Tf rg g", "", 0, "0 g"},
  };
  for (const Case& c : cases) {
    const DefaultAppearance da = ParseDefaultAppearance(c.da);
    EXPECT_EQ(da.font, c.font) << c.da;
    EXPECT_EQ(da.size, c.size) << c.da;
    EXPECT_EQ(da.color, c.color) << c.da;
  }
}

// Every character 500 units wide: positions are easy to reason about.
double Fixed(std::string_view text) {
  size_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "ñ", two bytes long,
  // counts as one character.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  // Widths are in thousandths of the font size: at 10 points a character takes 500 * 10 / 1000 = 5
  // points.
  return 500.0 * static_cast<double>(count);
}

// The boxes are initialised by position: width, height, inset on each side, font size (0 for
// automatic), alignment (1 centres), whether lines wrap, and the number of comb cells (0 for
// none).
TEST(LayOutText, CombCellsLineCentredAndWrappedLines) {
  TextBox comb{90, 20, 2, 10, 0, false, 9};
  const TextLayout cells = LayOutText(comb, "12ñ", Fixed);
  // The text has four bytes but three characters, and each character gets a piece of its own.
  ASSERT_EQ(cells.pieces.size(), 3u);
  EXPECT_EQ(cells.pieces[2].text, "ñ");
  EXPECT_DOUBLE_EQ(cells.pieces[0].x, 2.5);  // (10 - 5) / 2 in the first 10-point cell
  // Cells are 90 / 9 = 10 points wide and ignore the inset, so the third starts at 20 and its
  // character at 20 + 2.5.
  EXPECT_DOUBLE_EQ(cells.pieces[2].x, 22.5);

  TextBox line{100, 20, 2, 0, 1, false, 0};
  const TextLayout centred = LayOutText(line, "abcd", Fixed);
  ASSERT_EQ(centred.pieces.size(), 1u);
  EXPECT_DOUBLE_EQ(centred.size, kAutoMaxSize);  // (20 - 4) / 1.15 > 12
  // At 12 points the four characters take 4 * 6 = 24 of the 96 points inside the insets, which
  // puts the start at 2 + 36 = 38.
  EXPECT_DOUBLE_EQ(centred.pieces[0].x, 2 + (96 - 24) / 2.0);
  // Too long for the box at 12 points: the automatic size shrinks to fit.
  const TextLayout shrunk = LayOutText(line, std::string(40, 'x'), Fixed);
  // Forty characters of half the font size fill 96 points at a size of 4.8.
  EXPECT_NEAR(shrunk.size, 96.0 * 1000 / (500 * 40), 1e-9);

  TextBox area{100, 60, 2, 10, 0, true, 0};
  // The first line takes 19 * 5 = 95 points; with " cinco" it would need 125. The line break in
  // the text then starts a new line though "seis" would still fit after "cinco".
  const TextLayout lines = LayOutText(area, "uno dos tres cuatro cinco\nseis", Fixed);
  std::vector<std::string> texts;
  for (const TextPiece& piece : lines.pieces) texts.push_back(piece.text);
  // 96 points hold 19 characters of 5 points.
  EXPECT_EQ(texts, (std::vector<std::string>{"uno dos tres cuatro", "cinco", "seis"}));
  // PDF coordinates grow upwards, so an earlier line has the larger y.
  EXPECT_GT(lines.pieces[0].y, lines.pieces[1].y);
}

// Number, generation and body are joined as they would stand in a file, so one substring can tie a
// body to its object number.
std::string Objects(const FormObjects& objects) {
  std::string all;
  for (const UpdateObject& object : objects.objects)
    all += std::to_string(object.number) + " " + std::to_string(object.generation) + " obj\n" + object.body +
           "\n";
  return all;
}

TEST(BuildFillObjects, ValuesStatesAndAppearancesInTheFieldsFont) {
  const SourcePdf source = Load(handform::Make());
  const Form form = ReadForm(source);
  std::vector<FieldChange> changes;
  std::string error;
  ASSERT_TRUE(CheckFieldValues(form,
                               {{"datos.nombre", "Ana (Ruiz)"},
                                {"sexo", "F"},
                                {"acepto", "sí"},
                                {"dni", "12"},
                                {"provincia", "Valencia"}},
                               changes, error))
      << error;
  // New objects are numbered from here on, one for each of the three appearances; objects with a
  // lower number are new versions of those in the source.
  const int64_t first = FirstFreeNumber(source);
  const FormObjects objects = BuildFillObjects(source, form, changes, first);
  const std::string all = Objects(objects);
  // Parentheses delimit a PDF string, so those inside the value must be escaped.
  EXPECT_THAT(all, HasSubstr("/V (Ana \\(Ruiz\\))"));
  // A button stores the name of its state, with a slash, while a list stores its export value as a
  // string.
  EXPECT_THAT(all, HasSubstr("/V /F"));
  EXPECT_THAT(all, HasSubstr("/V (VLC)"));
  // Selected options are listed by index from 0: Valencia is the third option, so 2.
  EXPECT_THAT(all, HasSubstr("/I [ 2 ]"));
  // The chosen radio widget turns on, its sibling off; the checkbox on.
  EXPECT_THAT(all, HasSubstr("26 0 obj\n<< /Type /Annot /Subtype /Widget /F 4 /P 4 0 R /Parent 24 0 R"));
  EXPECT_THAT(all, HasSubstr("/AS /F"));
  EXPECT_THAT(all, HasSubstr("/AS /Off"));
  EXPECT_THAT(all, HasSubstr("/AS /Si"));
  // Texts in Helvetica of the form's /DR, in the /DA colour; the comb puts
  // each digit in its own cell.
  EXPECT_THAT(all, HasSubstr("/Resources << /Font << /Helv 30 0 R >> >>"));
  EXPECT_THAT(all, HasSubstr("(Ana \\(Ruiz\\)) Tj"));
  EXPECT_THAT(all, HasSubstr("0 0 1 rg"));
  EXPECT_THAT(all, HasSubstr("(1) Tj"));
  EXPECT_THAT(all, HasSubstr("(2) Tj"));
  // The form's own font has all the characters given here, so no composite font is embedded.
  EXPECT_THAT(all, Not(HasSubstr("/Type0")));
  // One appearance per changed text or list widget; buttons keep theirs.
  EXPECT_EQ(objects.nextFree, first + 3);
  // "expediente" holds a value and no appearance: readers must still draw it.
  EXPECT_FALSE(objects.everyWidgetDrawn);
  std::vector<FieldChange> more = changes;
  FieldChange expediente;
  // A change names its field by its index in form.fields. FindField returns a pointer into that
  // vector, so subtracting its start gives the index.
  expediente.field = static_cast<size_t>(FindField(form, "expediente") - form.fields.data());
  expediente.value = "EXP-1";
  more.push_back(expediente);
  EXPECT_TRUE(BuildFillObjects(source, form, more, first).everyWidgetDrawn);
  // An empty field without an appearance still needs the reader when it has
  // a frame to draw ("dni" has a border).
  EXPECT_FALSE(BuildFillObjects(source, form, {expediente}, first).everyWidgetDrawn);
  for (const UpdateObject& object : objects.objects)
    if (object.number < first) {
      // A new version of an existing object must keep the generation that references to it use,
      // here 0.
      EXPECT_EQ(object.generation, 0);
    }
}

TEST(BuildFillObjects, CharactersTheFormsFontLacksComeFromOurFonts) {
  const SourcePdf source = Load(handform::Make());
  const Form form = ReadForm(source);
  std::vector<FieldChange> changes;
  std::string error;
  ASSERT_TRUE(CheckFieldValues(form, {{"datos.nombre", "Ωμέγα Núñez"}}, changes, error)) << error;
  const std::string all = Objects(BuildFillObjects(source, form, changes, FirstFreeNumber(source)));
  EXPECT_THAT(all, HasSubstr("/Subtype /Type0"));
  EXPECT_THAT(all, HasSubstr("/SF0 "));
  // The whole value changes font, not just its Greek letters: "Núñez" is set in the embedded fonts
  // too, and the form's own font is no longer referenced.
  EXPECT_THAT(all, Not(HasSubstr("/Helv 30 0 R")));
}

}  // namespace
