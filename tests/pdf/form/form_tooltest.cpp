// SPDX-License-Identifier: GPL-3.0-or-later
// Forms of real producers (pdfLaTeX hyperref, LibreOffice Writer) and a
// hand-made one, filled and signed by sellora-cli in one signed copy: every
// value shows in its field for pdftotext and pdftoppm, qpdf reads the
// values, pdfsig and mutool accept the signature over the whole document.
// The refusals of values (exit 2, nothing written), the listing of fields,
// the unsigned filled copy and a certified document filled and signed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>

#include "crypto/hex.h"
#include "pdf/form/fill_update.h"
#include "pdf/form/form_fields.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/sign_pdf.h"
#include "tests/pdf/form/hand_form.h"
#include "tests/pdf/sign/pdf_builder.h"
#include "tests/pdf/sign/producer_pdfs.h"
#include "tests/support/require.h"
#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;
using producers::Producer;
using ::testing::HasSubstr;
using ::testing::Not;

// Single quotes keep the shell from touching spaces, parentheses and dollar signs. The text must
// not contain a single quote itself, since that would end the quoting.
std::string Q(const std::string& text) { return "'" + text + "'"; }
std::string Cli() { return std::string(SELLORA_BINARY_DIR) + "/bin/sellora-cli"; }

// All five are paths; pass is the file that holds the password, not the password.
struct Credential {
  std::string dir, key, cert, p12, pass;
};

// The static local is filled on the first call and shared by the later ones, so a test run makes
// one RSA key and the tests sign with the same certificate.
const Credential& TestCredential() {
  static const Credential credential = [] {
    Credential c;
    c.dir = testpdf::TempDir();
    c.key = c.dir + "/key.pem", c.cert = c.dir + "/cert.pem", c.p12 = c.dir + "/firma.p12";
    c.pass = c.dir + "/clave.txt";
    // The certificate is self-signed, so the same file can later be given to verificar as the
    // trusted one. The -utf8 option makes openssl read the accented name as UTF-8. The commands
    // are chained with &&, so a failure in one of them gives a non-zero status.
    const ShellRun made = RunShell(
        "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -keyout " + Q(c.key) + " -out " + Q(c.cert) +
        " -subj '/CN=Ana Pérez' -utf8 && openssl pkcs12 -export -inkey " + Q(c.key) + " -in " + Q(c.cert) +
        " -out " + Q(c.p12) + " -passout pass:clave && echo clave > " + Q(c.pass));
    EXPECT_EQ(made.status, 0) << made.output;
    return c;
  }();
  return credential;
}

// The line ends in a space so that callers can append options and the input path directly.
std::string SignLine() {
  const Credential& c = TestCredential();
  return Cli() + " firmar --p12 " + Q(c.p12) + " --contrasena-desde " + Q(c.pass) + " ";
}

// pdfinfo describes the first page in points; a line such as "Page size: 595 x 842 pts" gives 842.
// If the line is missing the result is 0.
double PageHeight(const std::string& pdf) {
  const std::string info = RunShell("pdfinfo " + Q(pdf)).output;
  const size_t at = info.find("Page size:");
  double width = 0, height = 0;
  if (at != std::string::npos) std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height);
  return height;
}

// The text pdftotext finds inside a rectangle of the first page (user space).
std::string TextIn(const std::string& pdf, const PageBox& box) {
  // PDF measures y from the bottom of the page and the poppler tools from the top: on a page 842
  // points high, a box whose upper edge is at 742 starts 100 from the top.
  const double top = PageHeight(pdf) - box.y1;
  char crop[160];
  // At 72 dots per inch a pixel is one point, so the rectangle's numbers serve as they are. The
  // crop reaches a pixel or so beyond the box on each side, so that a glyph touching the edge is
  // not lost.
  std::snprintf(crop, sizeof crop, " -x %d -y %d -W %d -H %d ", static_cast<int>(box.x0) - 1,
                static_cast<int>(top) - 1, static_cast<int>(box.width()) + 3,
                static_cast<int>(box.height()) + 3);
  return RunShell("pdftotext -f 1 -l 1 -r 72" + std::string(crop) + Q(pdf) + " -", false).output;
}

// Removing spaces, line breaks and the form feed pdftotext puts after a page lets "1 2 3" from a
// comb match "123". These are ASCII bytes, so accented UTF-8 letters stay whole.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\f') out += c;
  return out;
}

// Dark pixels pdftoppm draws inside a rectangle of the first page.
// The grey pixels pdftoppm draws inside a rectangle of the first page.
std::string GreyPixels(const std::string& pdf, const PageBox& box) {
  const std::string out = testpdf::TempDir() + "/crop";
  const double top = PageHeight(pdf) - box.y1;
  char crop[160];
  // This crop lies a pixel inside the rectangle, unlike the one in TextIn, to keep the frame along
  // its edge out of the picture.
  std::snprintf(crop, sizeof crop, " -x %d -y %d -W %d -H %d ", static_cast<int>(box.x0) + 1,
                static_cast<int>(top) + 1, static_cast<int>(box.width()) - 2,
                static_cast<int>(box.height()) - 2);
  // With -singlefile pdftoppm adds no page number to the name, so the picture is found at exactly
  // the given name plus ".pgm".
  RunShell("pdftoppm -f 1 -l 1 -r 72 -gray -singlefile" + std::string(crop) + Q(pdf) + " " + Q(out));
  // The header stays in the result. Two crops of the same box have the same header, so it adds
  // nothing to the difference ChangedPixels counts.
  return testpdf::AsText(testpdf::ReadFile(out + ".pgm"));
}

// How many pixels of a field's rectangle look different in two documents.
int ChangedPixels(const std::string& before, const std::string& after, const PageBox& box) {
  const std::string a = GreyPixels(before, box), b = GreyPixels(after, box);
  // Pictures of different sizes cannot be compared byte by byte, so the larger size is returned as
  // the amount of change.
  if (a.size() != b.size()) return static_cast<int>(std::max(a.size(), b.size()));
  int changed = 0;
  // A pixel counts when its grey moves by more than 40 of 255 levels, which leaves out faint
  // differences in smoothing. The cast to unsigned char matters where char is signed: white would
  // read as -1 and differ from black by 1 instead of 255.
  for (size_t i = 0; i < a.size(); ++i)
    changed += std::abs(static_cast<int>(static_cast<unsigned char>(a[i])) -
                        static_cast<int>(static_cast<unsigned char>(b[i]))) > 40
                   ? 1
                   : 0;
  return changed;
}

int DarkPixels(const std::string& pdf, const PageBox& box) {
  const std::string out = testpdf::TempDir() + "/crop";
  const double top = PageHeight(pdf) - box.y1;
  char crop[160];
  std::snprintf(crop, sizeof crop, " -x %d -y %d -W %d -H %d ", static_cast<int>(box.x0) + 1,
                static_cast<int>(top) + 1, static_cast<int>(box.width()) - 2,
                static_cast<int>(box.height()) - 2);
  RunShell("pdftoppm -f 1 -l 1 -r 72 -gray -singlefile" + std::string(crop) + Q(pdf) + " " + Q(out));
  const Bytes pgm = testpdf::ReadFile(out + ".pgm");
  // P5 header: magic, width, height, maximum, each ending in white space.
  size_t at = 0;
  // The loop still advances once after the fourth separator, so at ends on the first pixel. With
  // "P5", the width, the height and "255", the separators counted are the ones that follow each of
  // them.
  for (int fields = 0; fields < 4 && at < pgm.size(); ++at)
    if (pgm[at] == '\n' || pgm[at] == ' ') ++fields;
  int dark = 0;
  // Pixels in the darker half of the scale count. A picture that could not be read has no bytes
  // and gives 0.
  for (; at < pgm.size(); ++at) dark += pgm[at] < 128 ? 1 : 0;
  return dark;
}

// Runs a Python script (written to a file: it quotes freely) over standard input.
std::string Python(const std::string& script) {
  // Only the script is written here; what is returned is the command to run it, which the caller
  // places at the end of a pipe.
  const std::string path = testpdf::TempDir() + "/check.py";
  testpdf::WriteFile(path, testpdf::AsBytes(script));
  return "python3 " + Q(path);
}

// Gives the stored value of each field by its full name. qpdf writes text strings with a "u:"
// prefix, which the script strips, and names with their slash, so a button reads as "/F" and a
// text as plain "VLC".
std::map<std::string, std::string> QpdfValues(const std::string& pdf) {
  const std::string script =
      "import json,sys\n"
      "for f in json.load(sys.stdin)['acroform']['fields']:\n"
      "  v=f['value']\n"
      "  print(f['fullname']+'='+(v[2:] if isinstance(v,str) and v.startswith('u:') else str(v)))\n";
  const std::string out =
      RunShell("qpdf --json --json-key=acroform " + Q(pdf) + " | " + Python(script), false).output;
  std::map<std::string, std::string> values;
  size_t start = 0;
  // Each field is a line of its own, cut at the first equals sign so that a value may contain more
  // of them. Lines without one are passed over.
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = out.substr(start, end - start);
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// One form and what to fill in: text values are looked for in their
// field's rectangle, buttons as dark pixels in theirs.
struct FormCase {
  std::string name;
  std::string source;
  std::vector<std::pair<std::string, std::string>> texts;  // field, value shown as text
  std::vector<std::pair<std::string, std::string>> marks;  // field, value that draws a mark
  // Kept apart from the texts because the two can differ: the hand form shows "Valencia" and
  // stores "VLC", and a box given as "sí" stores the name of its state.
  std::map<std::string, std::string> stored;               // what qpdf reads in /V
};

std::vector<FormCase> Cases() {
  std::vector<FormCase> cases;
  const std::string dir = testpdf::TempDir();
  testpdf::WriteFile(dir + "/mano.pdf", handform::Make());
  cases.push_back({"hand",
                   dir + "/mano.pdf",
                   {{"datos.nombre", "María Núñez"}, {"provincia", "Valencia"}, {"notas", "Entrega en mano"}},
                   {{"sexo", "F"}, {"acepto", "sí"}},
                   {{"datos.nombre", "María Núñez"},
                    {"dni", "12345678Z"},
                    {"sexo", "/F"},
                    {"acepto", "/Si"},
                    {"provincia", "VLC"}}});
  // The comb is filled like any other text; the test squeezes what it reads back, since its
  // characters stand in separate cells.
  cases.back().texts.push_back({"dni", "12345678Z"});
  for (const Producer producer : {Producer::PdfTeXForm, Producer::WriterFields}) {
    const producers::Made& made = producers::Make(producer);
    EXPECT_TRUE(made.error.empty()) << made.error;
    // A form that could not be made has been reported just above and is left out, so the remaining
    // cases still run.
    if (made.path.empty()) continue;
    if (producer == Producer::PdfTeXForm) {
      cases.push_back({"hyperref",
                       made.path,
                       {{"Nombre", "José Ibáñez"}, {"DNI", "12345678Z"}, {"Provincia", "Sevilla"}},
                       {{"Acepto", "sí"}},
                       {{"Nombre", "José Ibáñez"}, {"Acepto", "/Yes"}, {"Provincia", "Sevilla"}}});
    } else {
      cases.push_back({"writer",
                       made.path,
                       {{"nombre", "Ana Ruiz Gil"}, {"provincia", "Valencia"}},
                       {{"acepto", "sí"}},
                       {{"nombre", "Ana Ruiz Gil"}, {"acepto", "/Yes"}, {"provincia", "Valencia"}}});
    }
  }
  return cases;
}

// The state picks one button of a radio group, as "F" does in "sexo"; without a state, or if no
// widget has it, the first widget is returned. The reference points into form, which must outlive
// it. A missing field is recorded as a failure and gives an empty widget.
const FormWidget& WidgetOf(const Form& form, const std::string& name, const std::string& state = "") {
  const FormField* field = FindField(form, name);
  EXPECT_NE(field, nullptr) << name;
  static const FormWidget none;
  if (field == nullptr || field->widgets.empty()) return none;
  for (const FormWidget& widget : field->widgets)
    if (state.empty() || widget.onState == state) return widget;
  return field->widgets.front();
}

// Each form is signed through the command line with its values given as --campo options. The
// result is then read back by independent tools: first the signature and file structure, then the
// visible text and marks, and last the stored values.
TEST(FormTool, FilledAndSignedEveryValueShowsInItsField) {
  for (const Producer producer : {Producer::PdfTeXForm, Producer::WriterFields}) {
    const producers::Made& made = producers::Make(producer);
    SELLORA_REQUIRE(made.missing.empty(), made.missing + " is not installed");
  }
  for (const FormCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string dir = testpdf::TempDir();
    const std::string input = dir + "/" + c.name + ".pdf";
    // Without --salida the signed copy is written beside the input, with "_firmao" added to the
    // name, so each form is copied to a directory of its own first.
    fs::copy_file(c.source, input);
    std::string fields;
    for (const auto& [name, value] : c.texts) fields += " --campo " + Q(name + "=" + value);
    for (const auto& [name, value] : c.marks) fields += " --campo " + Q(name + "=" + value);
    const ShellRun signing = RunShell(SignLine() + fields + " " + Q(input));
    ASSERT_EQ(signing.status, 0) << signing.output;
    const std::string output = dir + "/" + c.name + "_firmao.pdf";
    ASSERT_TRUE(fs::exists(output));

    const std::string pdfsig = RunShell("pdfsig " + Q(output)).output;
    EXPECT_THAT(pdfsig, HasSubstr("Signature Validation: Signature is Valid."));
    // A valid signature alone could still leave later bytes uncovered. This line of pdfsig tells
    // that the signed range reaches over the whole file, the filled values included.
    EXPECT_THAT(pdfsig, HasSubstr("Total document signed"));
    const ShellRun mutool = RunShell("mutool sign -v " + Q(output));
    EXPECT_EQ(mutool.status, 0) << mutool.output;
    EXPECT_THAT(mutool.output, HasSubstr("The document is unchanged since signing"));
    const ShellRun check = RunShell("qpdf --check " + Q(output));
    EXPECT_EQ(check.status, 0) << check.output;

    SourcePdf source;
    std::string error;
    // The rectangles come from the unfilled input. Filling changes values and appearances but does
    // not move a field, so they also hold for the output.
    ASSERT_TRUE(LoadSourcePdf(input, source, error)) << error;
    const Form form = ReadForm(source);
    for (const auto& [name, value] : c.texts) {
      // A comb's characters come out one by one; a list shows its options before too.
      EXPECT_THAT(Squeezed(TextIn(output, WidgetOf(form, name).rect)), HasSubstr(Squeezed(value))) << name;
      // And pdftoppm draws it there: the field's pixels change.
      EXPECT_GT(ChangedPixels(input, output, WidgetOf(form, name).rect), 10) << name;
      // Seeing the text in the output proves something only if it was not there before. A list box
      // draws its options from the start, so it is exempt and relies on the changed pixels.
      if (FindField(form, name)->kind != FieldKind::ListBox) {
        EXPECT_THAT(Squeezed(TextIn(input, WidgetOf(form, name).rect)), Not(HasSubstr(Squeezed(value))))
            << name;
      }
    }
    for (const auto& [name, value] : c.marks) {
      // For a radio group the value is also the name of the button's state and picks its widget;
      // "sí" is a word for the user and no state, so the box's first widget is taken.
      const PageBox box = WidgetOf(form, name, value == "sí" ? "" : value).rect;
      // The input is the baseline, so the button's own frame does not count as a mark; the three
      // extra pixels leave room for small differences in drawing.
      EXPECT_GT(DarkPixels(output, box), DarkPixels(input, box) + 3) << name;
    }
    const std::map<std::string, std::string> stored = QpdfValues(output);
    for (const auto& [name, value] : c.stored) {
      // Looking the name up with find tells a field qpdf does not list from one whose value is
      // empty.
      const auto found = stored.find(name);
      ASSERT_NE(found, stored.end()) << name;
      EXPECT_EQ(found->second, value) << name;
    }
  }
}

TEST(FormTool, ValuesTheFormRefusesEndWithStatusTwoAndNothingWritten) {
  const std::string dir = testpdf::TempDir();
  const std::string input = dir + "/mano.pdf";
  testpdf::WriteFile(input, handform::Make());
  // This file is well-formed JSON with a value the form does not offer, while the next is cut off
  // before its value, so the two reach different messages.
  testpdf::WriteFile(dir + "/valores.json", testpdf::AsBytes(R"({"provincia": "Bilbao"})"));
  testpdf::WriteFile(dir + "/roto.json", testpdf::AsBytes(R"({"provincia": )"));
  // The rows cover a value the form refuses, an option without an equals sign, and a values file
  // that is wrong, broken or, in the last row, a directory that cannot be read as a file.
  const struct {
    std::string options, message;
  } cases[] = {
      {"--campo nombre=Ana", "ningún campo llamado «nombre»"},
      {"--campo expediente=EXP-9", "es de solo lectura"},
      {"--campo dni=1234567890", "como mucho 9 caracteres"},
      {"--campo provincia=Bilbao", "«Bilbao» no es una de las opciones"},
      {"--campo acepto=quizá", "es una casilla"},
      {"--campo sexo", "--campo necesita NOMBRE=VALOR"},
      {"--campos-desde " + Q(dir + "/valores.json"), "«Bilbao» no es una de las opciones"},
      {"--campos-desde " + Q(dir + "/roto.json"), "no es un objeto JSON de campos"},
      {"--campos-desde " + Q(dir), "no se pudo leer el fichero de valores"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const ShellRun run = RunShell(SignLine() + c.options + " " + Q(input));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_THAT(run.output, HasSubstr(c.message));
    // This is the name the signed copy would get by default, so its absence shows that the run
    // stopped before writing.
    EXPECT_FALSE(fs::exists(dir + "/mano_firmao.pdf"));
  }
  // A --campo wins over the file for the same field.
  const ShellRun mended = RunShell(SignLine() + "--campos-desde " + Q(dir + "/valores.json") +
                                   " --campo provincia=Sevilla " + Q(input));
  // The file still asks for "Bilbao", which was refused above. Success here means the option
  // replaces the file's value before the values are checked.
  EXPECT_EQ(mended.status, 0) << mended.output;
  // Sevilla is stored under the text it shows, unlike Valencia, which is stored as "VLC".
  EXPECT_EQ(QpdfValues(dir + "/mano_firmao.pdf")["provincia"], "Sevilla");
}

TEST(FormTool, CamposListsEveryFieldAsTextAndJson) {
  const std::string dir = testpdf::TempDir();
  const std::string input = dir + "/mano.pdf";
  testpdf::WriteFile(input, handform::Make());
  const ShellRun text = RunShell(Cli() + " campos " + Q(input));
  EXPECT_EQ(text.status, 0) << text.output;
  EXPECT_THAT(text.output, HasSubstr("datos.nombre (texto, página 1)"));
  EXPECT_THAT(
      text.output,
      HasSubstr("sexo (grupo de opciones, página 1)\n  Valor: ninguna elegida\n  Opciones: «M», «F»"));
  EXPECT_THAT(text.output, HasSubstr("como mucho 9 caracteres, un carácter por casilla"));
  EXPECT_THAT(text.output, HasSubstr("lleva programas (JavaScript) que Sellora no ejecuta"));
  EXPECT_THAT(text.output, HasSubstr("  Opciones: «Madrid», «Sevilla», «Valencia»"));
  // The script checks the JSON listing by its keys, so the order of the keys does not matter. It
  // indexes the fields by name first, and a missing field then ends it with an error.
  const std::string script =
      "import json,sys\n"
      "d=json.load(sys.stdin)\n"
      "f={x['nombre']: x for x in d['campos']}\n"
      "assert d['legible'] and len(d['campos'])==7\n"
      "assert f['dni']['casillas'] and f['dni']['max_caracteres']==9\n"
      "assert f['expediente']['solo_lectura'] and f['expediente']['valor']=='EXP-1'\n"
      "assert f['notas']['obligatorio'] and f['notas']['varias_lineas']\n"
      "assert f['sexo']['tipo']=='grupo' and f['sexo']['estados']==['M','F']\n"
      "assert f['provincia']['opciones'][2]=={'valor':'VLC','texto':'Valencia'}\n"
      "assert f['acepto']['acciones'] and f['acepto']['pagina']==1\n";
  // A pipe ends with the status of its last command, here Python: a failed assert or text that is
  // not JSON gives a non-zero status.
  const ShellRun json = RunShell(Cli() + " campos --json " + Q(input) + " | " + Python(script));
  EXPECT_EQ(json.status, 0) << json.output;
  const ShellRun missing = RunShell(Cli() + " campos " + Q(dir + "/no.pdf"));
  // A file that cannot be opened ends with 1, a command line without its file with 2.
  EXPECT_EQ(missing.status, 1) << missing.output;
  EXPECT_EQ(RunShell(Cli() + " campos").status, 2);
}

// Calls the library directly, without the command line or a signature, and then has outside tools
// confirm that the copy is well formed, shows the text and holds no signature.
TEST(FormTool, TheUnsignedFilledCopyShowsTheValues) {
  const std::string dir = testpdf::TempDir();
  const std::string input = dir + "/mano.pdf";
  testpdf::WriteFile(input, handform::Make());
  FilledCopy copy;
  ASSERT_TRUE(WriteFilledCopy(input, {{"datos.nombre", "Luis Peña"}, {"acepto", "sí"}},
                              {dir + "/mano_relleno.pdf"}, copy))
      << copy.error;
  EXPECT_EQ(copy.outputPath, dir + "/mano_relleno.pdf");
  EXPECT_EQ(fs::file_size(copy.outputPath), copy.size);
  EXPECT_THAT(TextIn(copy.outputPath, handform::kNombre), HasSubstr("Luis Peña"));
  EXPECT_EQ(RunShell("qpdf --check " + Q(copy.outputPath)).status, 0);
  EXPECT_THAT(RunShell("pdfsig " + Q(copy.outputPath)).output, HasSubstr("does not contain any signatures"));
  // The source's bytes are the copy's first bytes.
  const Bytes original = testpdf::ReadFile(input), filled = testpdf::ReadFile(copy.outputPath);
  EXPECT_TRUE(std::equal(original.begin(), original.end(), filled.begin()));
  // A name that is taken is never replaced, and bad values write nothing.
  FilledCopy again;
  // The path was written by the first call, so this attempt meets an existing file although its
  // value is acceptable.
  EXPECT_FALSE(WriteFilledCopy(input, {{"acepto", "sí"}}, {copy.outputPath}, again));
  // Here the name is free but "expediente" is read-only, so the refusal comes from the value.
  EXPECT_FALSE(WriteFilledCopy(input, {{"expediente", "x"}}, {dir + "/otro.pdf"}, again));
  EXPECT_FALSE(fs::exists(dir + "/otro.pdf"));
}

// The hand form certified at level `p` (DocMDP) by a signature openssl makes.
std::string Certified(const std::string& dir, int p) {
  // Room for the signature in bytes. In the file it is written in hexadecimal, two digits a byte,
  // so 16384 zeros are reserved.
  constexpr size_t kReserved = 8192;
  // The placeholder is 36 characters long, exactly like the text printed over it later. A
  // different length would move the bytes after it and make the offsets wrong.
  const std::string placeholder = "[0 0000000000 0000000000 0000000000]";
  const Credential& c = TestCredential();
  // The signature must be inside the file whose bytes it signs, so the file is first built with
  // zeros in its place, then the range is filled in, the rest is signed and the result is written
  // over the zeros.
  const std::string date = PdfSigningDate(UtcSigningText(std::time(nullptr)));
  const std::string certification =
      "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /M (" + date + ") /ByteRange " +
      placeholder + " /Contents <" + std::string(2 * kReserved, '0') +
      "> /Reference [<< /Type /SigRef /TransformMethod /DocMDP /TransformParams << /Type /TransformParams "
      "/P " +
      std::to_string(p) + " /V /1.2 >> >>] >>";
  // The certification's field joins the form's fields.
  std::string text = testpdf::AsText(handform::Make(
      " /Perms << /DocMDP 51 0 R >>",
      {{50,
        "<< /FT /Sig /T (Certificacion) /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /F 132 /V 51 0 R >>"},
       {51, certification}},
      "50 0 R "));
  const size_t range = text.find(placeholder);
  // The search text has 11 characters, so adding 10 lands on the opening angle bracket itself and
  // not on the first digit.
  const size_t open = text.find("/Contents <") + 10;
  const size_t close = text.find('>', open);
  char numbers[64];
  // The range covers the bytes before the opening bracket and those after the closing one. With
  // open at 1000, close is 1000 + 16384 + 1 = 17385 and the second part starts at 17386.
  std::snprintf(numbers, sizeof numbers, "[0 %010zu %010zu %010zu]", open, close + 1,
                text.size() - close - 1);
  // This has to happen before signing, because the range is itself part of the signed bytes.
  text.replace(range, placeholder.size(), numbers);
  const std::string base = dir + "/certificado" + std::to_string(p);
  // The signed data is the two parts of the range joined, without the hexadecimal text and its
  // brackets.
  testpdf::WriteFile(base + ".bin", testpdf::AsBytes(text.substr(0, open) + text.substr(close + 1)));
  // The data stays out of the signature, as openssl does unless told otherwise and as the detached
  // subfilter requires; -binary keeps it from translating line endings, which would change the
  // digest.
  const ShellRun cms =
      RunShell("openssl cms -sign -binary -md sha256 -outform DER -signer " + Q(c.cert) + " -inkey " +
               Q(c.key) + " -in " + Q(base + ".bin") + " -out " + Q(base + ".der"));
  EXPECT_EQ(cms.status, 0) << cms.output;
  const std::string hex = HexEncode(testpdf::ReadFile(base + ".der"));
  // The digits overwrite the first zeros and the rest stay as padding, so the file keeps its
  // length. The signature must fit in the reserved space, or the offsets in the range would no
  // longer hold.
  text.replace(open + 1, hex.size(), hex);
  testpdf::WriteFile(base + ".pdf", testpdf::AsBytes(text));
  return base + ".pdf";
}

// Filled after an approval signature: the earlier signature stays valid
// and verificar names the filling among the later, allowed changes.
TEST(FormTool, FilledAfterASignatureTheChangeIsShownAsFormFilling) {
  const std::string dir = testpdf::TempDir();
  // A configuration directory inside the temporary one keeps the settings of the user who runs the
  // tests out of the result.
  const std::string home = "XDG_CONFIG_HOME=" + Q(dir + "/config") + " ";
  const std::string input = dir + "/mano.pdf";
  testpdf::WriteFile(input, handform::Make());
  ASSERT_EQ(RunShell(SignLine() + "--sello invisible " + Q(input)).status, 0);
  // The second signature is put on the already signed file and fills a field in the same run, so
  // the change falls after the first signature's range. --salida gives the result a name of its
  // own.
  const ShellRun second = RunShell(SignLine() + "--sello invisible --campo 'datos.nombre=Ana' --salida " +
                                   Q(dir + "/segunda.pdf") + " " + Q(dir + "/mano_firmao.pdf"));
  ASSERT_EQ(second.status, 0) << second.output;
  // The test certificate is self-signed and no system store knows it, so it is named as trusted;
  // otherwise the status would not depend on the changes alone.
  const ShellRun verified = RunShell(home + Cli() + " verificar --confianza " + Q(TestCredential().cert) +
                                     " " + Q(dir + "/segunda.pdf"));
  EXPECT_EQ(verified.status, 0) << verified.output;
  EXPECT_THAT(verified.output, HasSubstr("campo de formulario rellenado (permitido)"));
}

TEST(FormTool, ACertifiedFormFilledAndSignedKeepsItsCertification) {
  const std::string dir = testpdf::TempDir();
  const std::string home = "XDG_CONFIG_HOME=" + Q(dir + "/config") + " ";
  const std::string trust = " --confianza " + Q(TestCredential().cert) + " ";
  // In DocMDP, level 2 permits filling in fields and signing, which is what the command does next.
  const std::string source = Certified(dir, 2);
  const ShellRun signing =
      RunShell(SignLine() + "--campo 'datos.nombre=Ana Pérez' --campo acepto=sí " + Q(source));
  ASSERT_EQ(signing.status, 0) << signing.output;
  const std::string output = dir + "/certificado2_firmao.pdf";
  const ShellRun verified = RunShell(home + Cli() + " verificar" + trust + Q(output));
  EXPECT_EQ(verified.status, 0) << verified.output;
  EXPECT_THAT(verified.output, HasSubstr("se permite rellenar formularios y firmar; respetada"));
  EXPECT_THAT(TextIn(output, handform::kNombre), HasSubstr("Ana Pérez"));
  // Level 1 allows no change: neither filled and signed nor filled alone.
  const std::string locked = Certified(dir, 1);
  // The value itself is acceptable. The document is what forbids the change, so the status is 1
  // and not the 2 that refused values give.
  const ShellRun refused = RunShell(SignLine() + "--campo acepto=sí " + Q(locked));
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_FALSE(fs::exists(dir + "/certificado1_firmao.pdf"));
  FilledCopy copy;
  // Filling without signing goes through another function, which must respect the certification as
  // well.
  EXPECT_FALSE(WriteFilledCopy(locked, {{"acepto", "sí"}}, {dir + "/certificado1_relleno.pdf"}, copy));
  EXPECT_THAT(copy.error, HasSubstr("certificado y no admite cambios"));
}

}  // namespace

namespace {

// A protected form (AES-256, owner password only) is filled and signed with
// its protection kept: the new values are encrypted like the rest.
TEST(FormTool, AProtectedFormIsFilledWithItsProtectionKept) {
  const std::string dir = testpdf::TempDir();
  testpdf::WriteFile(dir + "/mano.pdf", handform::Make());
  const std::string input = dir + "/protegido.pdf";
  ASSERT_EQ(RunShell("qpdf --encrypt '' dueno 256 -- " + Q(dir + "/mano.pdf") + " " + Q(input)).status, 0);
  const ShellRun signing = RunShell(SignLine() + "--campo 'datos.nombre=Ñoño Pérez' " + Q(input));
  // The input is encrypted, so the strings and streams added by the filling must be encrypted with
  // the document's key. A reader decrypts whatever it finds, and plain text would come out garbled
  // in the next two checks.
  ASSERT_EQ(signing.status, 0) << signing.output;
  const std::string output = dir + "/protegido_firmao.pdf";
  EXPECT_THAT(TextIn(output, handform::kNombre), HasSubstr("Ñoño Pérez"));
  EXPECT_EQ(QpdfValues(output)["datos.nombre"], "Ñoño Pérez");
  EXPECT_THAT(RunShell("pdfsig " + Q(output)).output, HasSubstr("Total document signed"));
  const std::string method = "qpdf --show-encryption ";
  // qpdf prints the method and the permissions; equal output for both files shows that signing
  // changed neither.
  EXPECT_EQ(RunShell(method + Q(output)).output, RunShell(method + Q(input)).output);
}

}  // namespace
