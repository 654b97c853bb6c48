// SPDX-License-Identifier: GPL-3.0-or-later
// Signing from the real window on a real X display, driven like a user with
// xdotool: the GTK backend, the real openssl for a PKCS#12 file, and the
// emulated DNIe behind the real pcscd. The window lives in this process, so
// its status line is read directly; a timer of the window plays the user's
// steps one after another, also while the dialogs' nested loops run.
// The outputs are checked with pdfsig, qpdf and pdftoppm.
#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/dlg_firmar.h"
#include "app/dlg_firmas.h"
#include "app/form_layer.h"
#include "app/main_window.h"
#include "app/settings_file.h"
#include "app/signature_bar.h"
#include "base/moment_text.h"
#include "base/shell.h"
#include "base/temp_files.h"
#include "crypto/hex.h"
#include "lx/app.h"
#include "lx/dialog.h"
#include "lx/edit.h"
#include "lx/gtk/gtk_canvas.h"
#include "lx/gtk/platform.h"
#include "lx/label.h"
#include "lx/list_view.h"
#include "pdf/form/form_fields.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/verify/cms_reader.h"
#include "pdf/verify/verify_pdf.h"
#include "pdf/view/pdf_view.h"
#include "pdf/view/poppler_document.h"
#include "tests/fakes/card_emulated_card.h"
#include "tests/pdf/form/hand_form.h"
#include "tests/pdf/sign/pdf_builder.h"
#include "tests/pdf/sign/producer_pdfs.h"
#include "tests/support/local_tsa.h"
#include "tests/support/require.h"
#include "tests/support/shell_run.h"
#include "tests/support/tiny_pdf.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Clock = std::chrono::steady_clock;

const std::string kBin = std::string(SELLORA_BINARY_DIR) + "/bin";
const std::string kGen2ContactAtr = "3BDC18FF8191FE1FC38073C821136605036351000250";
constexpr const char* kCardPin = "1234";  // the emulator's PIN
constexpr const char* kP12Password = "Clave2026prueba";
constexpr const char* kP12Holder = "Laura Prueba Ventana";

constexpr const char* kMainTitle = ".*Sellora";  // "<file> — Sellora", or "Sellora" without a document
constexpr const char* kCertificateTitle = "Seleccione el certificado de firma";
constexpr const char* kPinTitle = "PIN del DNI electrónico";

// Window coordinates of the controls the user touches.
struct At {
  int x, y;
};
constexpr At kMainFirmar{174, 68};
constexpr At kMainView{450, 400};
constexpr At kDlgP12Path{339, 480};
constexpr At kDlgPassword{260, 516};
constexpr At kDlgTimeStamp{390, 552};
constexpr At kDlgStampBox{220, 372};
constexpr At kDlgStampAllPages{150, 422};  // item 1 of the list opened below the box
constexpr At kDlgStampLastPage{150, 448};  // item 2: "Última página"
constexpr At kDlgStampListed{150, 474};    // item 3: "Páginas específicas..."
constexpr At kDlgPageEdit{500, 372};
constexpr At kDlgPositionBox{557, 444};
constexpr At kDlgPositionUpperRight{557, 546};  // item 3 of the list opened below the box
constexpr At kDlgPositionDraw{557, 572};        // item 4: "Dibujar en la página"
constexpr At kDlgFirmar{491, 599};
constexpr At kDlgCancelar{597, 599};
constexpr At kPinEdit{210, 105};
constexpr At kPinCancelar{350, 205};

// How the status line starts while the stamp's rectangle is drawn.
constexpr const char* kDrawHintStart = "Arrastre sobre la página";

constexpr uint32_t kDriverTimer = 77;
constexpr uint32_t kTickMs = 40;
constexpr auto kStepLimit = 30s;

std::string Output(const std::string& command) { return ShellOutput(command); }

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The X id of the visible window with exactly this title, or empty.
std::string VisibleWindow(const std::string& title) {
  std::istringstream ids(
      Output("xdotool search --onlyvisible --name " + ShellQuote("^" + title + "$") + " 2>/dev/null"));
  std::string id;
  ids >> id;
  return id;
}

// How many visible windows carry exactly this title.
int VisibleWindows(const std::string& title) {
  std::istringstream ids(
      Output("xdotool search --onlyvisible --name " + ShellQuote("^" + title + "$") + " 2>/dev/null"));
  int count = 0;
  for (std::string id; ids >> id;) ++count;
  return count;
}

// Gives the control the focus without clicking it: pressed, then released
// away from it.
void FocusWithoutClick(const std::string& window, At at) {
  Shell("xdotool mousemove --window " + window + " " + std::to_string(at.x) + " " + std::to_string(at.y) +
        " mousedown 1 mousemove --window " + window + " 5 5 mouseup 1");
}

void Click(const std::string& window, At at) {
  Shell("xdotool mousemove --window " + window + " " + std::to_string(at.x) + " " + std::to_string(at.y) +
        " click 1");
}
// Only characters of the plain keymap: xdotool would remap keys for others,
// and this process reads its events later, after the map is restored.
void Type(const std::string& window, const std::string& text) {
  Shell("xdotool windowfocus --sync " + window + " type --delay 10 " + ShellQuote(text));
}
void Key(const std::string& window, const std::string& key) {
  Shell("xdotool windowfocus --sync " + window + " key " + key);
}

// One thing the user does once the screen is ready for it.
struct Step {
  std::string what;
  std::function<bool()> ready;  // null: at once
  std::function<void()> act;
};

// The main window with a timer that plays the steps, then closes itself.
class DrivenWindow : public CMainWindow {
 public:
  explicit DrivenWindow(std::vector<Step> steps) : steps_(std::move(steps)) {}

  bool OnCreate() override {
    const bool created = CMainWindow::OnCreate();
    stepStarted_ = Clock::now();
    SetTimer(kDriverTimer, kTickMs);
    return created;
  }

  void OnTimer(uint32_t id) override {
    if (id != kDriverTimer) return CMainWindow::OnTimer(id);  // the window's own timers go on
    if (next_ == steps_.size()) {
      KillTimer(kDriverTimer);
      Close();
      return;
    }
    const Step& step = steps_[next_];
    if (step.ready && !step.ready()) {
      if (Clock::now() - stepStarted_ < kStepLimit) return;
      // A window left open by a failed step would keep the loop running.
      ADD_FAILURE() << "gave up waiting for: " << step.what << " (status: " << StatusLabel()->Text() << ")";
      std::fflush(stdout);
      std::_Exit(1);
    }
    ++next_;
    stepStarted_ = Clock::now();
    if (step.act) step.act();
  }

  Lx::Size SizeNow() const { return {rect_.width, rect_.height}; }
  // The X id of this window.
  std::string X() {
    if (x_.empty()) x_ = VisibleWindow(kMainTitle);
    return x_;
  }

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
  Clock::time_point stepStarted_;
  std::string x_;
};

// A page rendered by pdftoppm, as binary PPM pixels.
struct Raster {
  int width = 0, height = 0;
  std::string rgb;
};

std::optional<Raster> RenderPage(const std::string& pdf, int page, const std::string& prefix,
                                 bool cropBox = false) {
  const std::string p = std::to_string(page);
  if (!Shell(std::string("pdftoppm -r 36 ") + (cropBox ? "-cropbox " : "") + "-f " + p + " -l " + p +
             " -singlefile " + ShellQuote(pdf) + " " + ShellQuote(prefix))) {
    return std::nullopt;
  }
  std::istringstream in(ReadText(prefix + ".ppm"));
  std::string magic;
  int maxval = 0;
  Raster r;
  if (!(in >> magic >> r.width >> r.height >> maxval) || magic != "P6" || maxval != 255) return std::nullopt;
  in.get();
  r.rgb = in.str().substr(static_cast<size_t>(in.tellg()));
  if (r.rgb.size() < static_cast<size_t>(r.width) * r.height * 3) return std::nullopt;
  return r;
}

struct Box {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  bool Empty() const { return x1 < x0; }
  void Add(double x, double y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
};

// The widgets' rectangles in PDF points (origin bottom left).
std::vector<Box> WidgetRects(const std::string& pdfText) {
  std::vector<Box> boxes;
  const std::regex widget(
      R"(/Subtype /Widget[^>]*?/Rect \[\s*([-0-9.]+)\s+([-0-9.]+)\s+([-0-9.]+)\s+([-0-9.]+)\s*\])");
  for (std::sregex_iterator it(pdfText.begin(), pdfText.end(), widget), end; it != end; ++it) {
    Box b;
    b.Add(std::stod((*it)[1]), std::stod((*it)[2]));
    b.Add(std::stod((*it)[3]), std::stod((*it)[4]));
    boxes.push_back(b);
  }
  return boxes;
}

// Every page of `signedPdf` differs from the source's rendering, and only
// inside the stamp's rectangle.
void ExpectStampOnEveryPage(const std::string& source, const std::string& signedPdf, int pages,
                            const std::string& work) {
  const std::vector<Box> rects = WidgetRects(ReadText(signedPdf));
  ASSERT_EQ(rects.size(), static_cast<size_t>(pages));
  for (int page = 1; page <= pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const auto before = RenderPage(source, page, work + "/before");
    const auto after = RenderPage(signedPdf, page, work + "/after");
    ASSERT_TRUE(before && after);
    ASSERT_EQ(before->width, after->width);
    ASSERT_EQ(before->height, after->height);
    Box changed;
    for (int y = 0; y < after->height; ++y) {
      for (int x = 0; x < after->width; ++x) {
        const size_t i = (static_cast<size_t>(y) * after->width + x) * 3;
        if (before->rgb.compare(i, 3, after->rgb, i, 3) != 0) changed.Add(x, y);
      }
    }
    ASSERT_FALSE(changed.Empty()) << "no stamp drawn";
    const double scale = 36.0 / 72.0;  // pixels per point
    const Box& r = rects[static_cast<size_t>(page - 1)];
    constexpr double kSlack = 2;
    EXPECT_GE(changed.x0, r.x0 * scale - kSlack);
    EXPECT_LE(changed.x1, r.x1 * scale + kSlack);
    EXPECT_GE(changed.y0, after->height - r.y1 * scale - kSlack);
    EXPECT_LE(changed.y1, after->height - r.y0 * scale + kSlack);
  }
}

void ExpectQpdfCheckPasses(const std::string& path) {
  const std::string check = Output("qpdf --check " + ShellQuote(path) + " 2>&1");
  EXPECT_THAT(check, HasSubstr("No syntax or stream encoding errors found")) << check;
}

// pdfsig: the copy's one signature is valid and covers the whole file.
void ExpectPdfsigValid(const std::string& path, const std::string& signerName) {
  const std::string sig = Output("pdfsig " + ShellQuote(path) + " 2>&1");
  EXPECT_THAT(sig, HasSubstr("Signature Validation: Signature is Valid.")) << sig;
  EXPECT_THAT(sig, HasSubstr("Signer Certificate Common Name: " + signerName)) << sig;
  EXPECT_THAT(sig, HasSubstr("Signature Type: ETSI.CAdES.detached")) << sig;
  EXPECT_THAT(sig, HasSubstr("Total document signed")) << sig;
}

// openssl cms -verify over the last signature's byte range: the check for a
// field with one widget per page, which pdfsig lists as unsigned widgets.
void ExpectCmsVerifies(const std::string& path, const std::string& work) {
  const std::string text = ReadText(path);
  const size_t at = text.rfind("/ByteRange [");
  ASSERT_NE(at, std::string::npos) << "no signature dictionary";
  std::istringstream numbers(text.substr(at + 12, 60));
  size_t a = 1, b = 0, c = 0, d = 0;
  ASSERT_TRUE(numbers >> a >> b >> c >> d);
  ASSERT_EQ(a, 0u);
  ASSERT_EQ(c + d, text.size());
  const size_t open = text.find("/Contents <", at);
  const size_t close = text.find('>', open);
  ASSERT_TRUE(open != std::string::npos && close != std::string::npos);
  Bytes cms = HexDecode(text.substr(open + 11, close - open - 11));
  ASSERT_GT(cms.size(), 4u);
  ASSERT_EQ(cms[0], 0x30);
  ASSERT_EQ(cms[1], 0x82);  // the SignedData is longer than 255 bytes, shorter than 64 KiB
  cms.resize(4 + (static_cast<size_t>(cms[2]) << 8 | cms[3]));
  std::ofstream(work + "/cms.der", std::ios::binary)
      .write(reinterpret_cast<const char*>(cms.data()), cms.size());
  std::ofstream(work + "/signed.bin", std::ios::binary) << text.substr(0, b) << text.substr(c, d);
  const std::string out =
      Output("openssl cms -verify -binary -noverify -inform DER -in " + ShellQuote(work + "/cms.der") +
             " -content " + ShellQuote(work + "/signed.bin") + " -out /dev/null 2>&1");
  EXPECT_THAT(out, HasSubstr("Verification successful")) << out;
}

// The lines a label draws, measured with the real fonts of the cairo canvas.
class LineRecorder : public Lx::CGtkCanvas {
 public:
  struct Line {
    std::string text;
    Lx::Rect box;
  };
  using Lx::CGtkCanvas::CGtkCanvas;
  void DrawText(const std::string& text, Lx::Point topLeft, Lx::Color c, const std::string& family,
                int32_t size, bool bold, bool italic) override {
    const Lx::Size extent = MeasureText(text, family, size, bold, italic);
    lines.push_back({text, {topLeft.x, topLeft.y, extent.width, extent.height}});
    Lx::CGtkCanvas::DrawText(text, topLeft, c, family, size, bold, italic);
  }
  std::vector<Line> lines;
};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The lines a control draws, painted alone on a canvas of `window`'s size.
std::vector<LineRecorder::Line> PaintedLines(Lx::CControl& control, Lx::Size window) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, window.width, window.height);
  cairo_t* cr = cairo_create(surface);
  std::vector<LineRecorder::Line> lines;
  {
    LineRecorder canvas(cr, window);
    control.Paint(canvas);
    lines = canvas.lines;
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return lines;
}

// A message as the user reads it: every word of the text drawn, each line
// inside the label (nothing cut or spilling onto the controls around it).
void ExpectLabelShownWhole(const Lx::CLabel& label, Lx::Size window) {
  const Lx::Rect area = label.GetRect();
  const std::vector<LineRecorder::Line> lines = PaintedLines(const_cast<Lx::CLabel&>(label), window);
  std::string drawn;
  for (const auto& line : lines) {
    drawn += line.text + " ";
    EXPECT_GE(line.box.y, area.y) << line.text;
    EXPECT_LE(line.box.y + line.box.height, area.y + area.height) << line.text;
    EXPECT_LE(line.box.x + line.box.width, area.x + area.width) << line.text;
  }
  EXPECT_EQ(Words(drawn), Words(label.Text())) << label.Text();
}

// The certificate dialog's message area.
void ExpectMessageShownWhole(CDlgFirmar& dialog) { ExpectLabelShownWhole(*dialog.StatusLabel(), {660, 640}); }

class SignFromWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = TempBaseDirectory() + "/sign_e2e_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    suiteDir_ = pattern;
    // A self-signed demo credential, as scripts/run.sh makes one.
    const std::string p = ShellQuote(suiteDir_ + "/");
    const std::string made = Output("cd " + p + " && printf %s " + ShellQuote(kP12Password) +
                                    " > pass && "
                                    "openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 30 -subj " +
                                    ShellQuote(std::string("/C=ES/O=Sellora Pruebas/CN=") + kP12Holder) +
                                    " -keyout key.pem -out cert.pem 2>/dev/null && "
                                    "openssl pkcs12 -export -inkey key.pem -in cert.pem -name prueba "
                                    "-passout file:pass -out firma.p12 && "
                                    "rm -f key.pem && echo ok");
    if (made.find("ok") == std::string::npos) suiteDir_.clear();
  }
  static void TearDownTestSuite() {
    if (!suiteDir_.empty()) fs::remove_all(suiteDir_);
  }

  void SetUp() override {
    SELLORA_REQUIRE(std::getenv("DISPLAY") != nullptr, "needs DISPLAY (Xvfb)");
    ASSERT_FALSE(suiteDir_.empty()) << "could not make the PKCS#12 file with openssl";
    ASSERT_TRUE(fs::exists(kBin + "/Sellora.pdf")) << "the start-up sample is not built";
    setenv("GSETTINGS_BACKEND", "memory", 1);  // no dconf under Xvfb
    work_ = suiteDir_ + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(work_);
    // A name with a blank and an accent: the output goes beside it.
    document_ = work_ + "/Contrato de alquiler ñ.pdf";
    fs::copy_file(kBin + "/Sellora.pdf", document_);
    pages_ = std::stoi("0" + Output("pdfinfo " + ShellQuote(document_) + " | sed -n 's/^Pages: *//p'"));
    ASSERT_GT(pages_, 1);
  }

  std::string Signed(const std::string& suffix = "_firmao.pdf") const {
    return work_ + "/Contrato de alquiler ñ" + suffix;
  }
  std::string P12() const { return suiteDir_ + "/firma.p12"; }

  // Runs the window on `document` until the steps are done.
  void RunWindow(const std::string& document, std::vector<Step> steps) {
    Lx::LxApp app(0, nullptr, Lx::Gtk::MakePlatform());
    ASSERT_TRUE(app.Backend() && app.Backend()->Ready());
    auto* window = new DrivenWindow(std::move(steps));
    window_ = window;
    window->initialDocumentPath = document;
    window->settingsPath = settingsPath_;
    window->LoadSettings();  // as the program does, before the window is made
    app.SetMainWindow(window);
    EXPECT_EQ(app.Run(), 0);
    window_ = nullptr;
  }

  std::string Status() const { return window_->StatusLabel()->Text(); }
  std::string MainX() const { return window_->X(); }

  // Steps: press "Firmar" in the main window, then wait for the dialog.
  Step PressFirmar() {
    return {"the main window", [this] { return !MainX().empty(); }, [this] { Click(MainX(), kMainFirmar); }};
  }
  Step InDialog(const std::string& title, std::function<void(const std::string&)> act) {
    return {title, [title] { return !VisibleWindow(title).empty(); },
            [title, act] { act(VisibleWindow(title)); }};
  }
  // In the certificate dialog: the PKCS#12 file and its password, then
  // Return, which reads the file: its certificate is listed and chosen.
  Step TypeP12() {
    return InDialog(kCertificateTitle, [this](const std::string& w) {
      Click(w, kDlgP12Path);
      Type(w, P12());
      Click(w, kDlgPassword);
      Type(w, kP12Password);
      Key(w, "Return");
    });
  }
  static bool NoDialogOpen() {
    return VisibleWindow(kCertificateTitle).empty() && VisibleWindow(kPinTitle).empty();
  }
  static Step DialogsClosed() { return {"the dialogs closed", NoDialogOpen, nullptr}; }
  // Waits until the command is over: the status changed from `before` and
  // no dialog is open.
  Step Outcome(const std::string& what, std::function<std::string()> before, std::function<void()> check) {
    return {what, [this, before] { return Status() != before() && NoDialogOpen(); }, std::move(check)};
  }
  // Firmar, Firmar in the certificate dialog, then `secret` typed into the
  // dialog titled `title` (a token's PIN, a browser's master password) and
  // Enter: the copy is signed; `more` checks what else the case needs, with
  // `variable` set to `value` meanwhile (where the key source is found).
  void SignThroughSecretDialog(const char* title, const char* secret, const char* variable,
                               const std::string& value, std::function<void()> more = nullptr) {
    const char* old = std::getenv(variable);
    const std::string saved = old ? old : "";
    setenv(variable, value.c_str(), 1);
    RunWindow(document_, {
                             PressFirmar(),
                             InDialog(kCertificateTitle, [](const std::string& w) { Click(w, kDlgFirmar); }),
                             InDialog(title,
                                      [secret](const std::string& w) {
                                        Click(w, kPinEdit);
                                        Type(w, secret);
                                        Key(w, "Return");
                                      }),
                             Outcome(
                                 "signed", [this] { return document_; },
                                 [this, more] {
                                   EXPECT_THAT(Status(), StartsWith("Firmado: " + Signed() + "  ("));
                                   if (more) more();
                                 }),
                         });
    if (old)
      setenv(variable, saved.c_str(), 1);
    else
      unsetenv(variable);
  }
  // The driver takes the window's timers: the signatures' check is awaited here.
  bool BarShown() {
    window_->FinishSignatureCheck();
    return window_->SignatureBarControl()->IsVisible();
  }
  // `document_` signed by the command line with the test's PKCS#12 file and
  // `options`, into `output`.
  bool SignWithCli(const std::string& options, const std::string& output) const {
    return std::system((kBin + "/sellora-cli firmar --p12 " + ShellQuote(P12()) + " --contrasena-desde " +
                        ShellQuote(suiteDir_ + "/pass") + " " + options + " --salida " + ShellQuote(output) +
                        " " + ShellQuote(document_) + " >/dev/null")
                           .c_str()) == 0;
  }
  Step Pause(std::chrono::milliseconds length) {
    auto start = std::make_shared<std::optional<Clock::time_point>>();
    return {"a pause",
            [start, length] {
              if (!*start) *start = Clock::now();
              return Clock::now() - **start >= length;
            },
            nullptr};
  }

  static std::string suiteDir_;
  std::string work_;
  std::string document_;
  int pages_ = 0;
  std::string settingsPath_;  // empty: the window keeps no settings
  DrivenWindow* window_ = nullptr;
};

std::string SignFromWindow::suiteDir_;

// A signed page on which a later update lays a white box and a text
// "IMPORTE: 1.000.000 EUR" as annotations: allowed after an approval
// signature, but the page no longer shows what was signed. The bar says so in
// its own colour; the list of signatures opens the signed version, and
// compares the current page with it, marking the box.
TEST_F(SignFromWindow, AnOverlayShowsInTheBarAndAgainstTheSignedVersion) {
  const std::string signedPdf = work_ + "/firmado.pdf";
  ASSERT_TRUE(SignWithCli("--sello invisible", signedPdf));
  SourcePdf pdf;
  std::string error, page;
  ASSERT_TRUE(LoadSourcePdf(signedPdf, pdf, error)) << error;
  ASSERT_TRUE(ReadObjectDict(pdf, pdf.pages.at(0), page));
  const int64_t box = pdf.maxObject + 1, text = box + 1, boxLook = box + 2, textLook = box + 3;
  const std::string annots = std::to_string(box) + " 0 R " + std::to_string(text) + " 0 R ";
  const size_t list = page.find("/Annots [");
  if (list == std::string::npos) {
    page += " /Annots [" + annots + "]";
  } else {
    page.insert(list + 9, annots);
  }
  auto look = [](const std::string& draw, const std::string& resources) {
    return "<< /Type /XObject /Subtype /Form /BBox [0 0 360 40]" + resources + " /Length " +
           std::to_string(draw.size()) + " >>\nstream\n" + draw + "\nendstream";
  };
  const std::string overlaid = work_ + "/con_anotaciones.pdf";
  const std::string_view info = DictValue(pdf.trailer, "Info");
  testpdf::WriteFile(
      overlaid,
      testpdf::AppendUpdate(
          testpdf::ReadFile(signedPdf),
          {{box,
            "<< /Type /Annot /Subtype /Square /Rect [60 700 420 740] /F 4 /IC [1 1 1] /C [1 1 1] /AP << /N " +
                std::to_string(boxLook) + " 0 R >> >>"},
           {text,
            "<< /Type /Annot /Subtype /FreeText /Rect [60 700 420 740] /F 4 /DA (/Helv 16 Tf 0 g) "
            "/Contents (IMPORTE: 1.000.000 EUR) /AP << /N " +
                std::to_string(textLook) + " 0 R >> >>"},
           {boxLook, look("1 1 0.6 rg 0 0 360 40 re f", "")},
           {textLook,
            look("BT /F1 16 Tf 0 0 0 rg 4 12 Td (IMPORTE: 1.000.000 EUR) Tj ET",
                 " /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>")},
           {pdf.pages.at(0), "<<" + page + ">>"}},
          pdf.rootObject, info.empty() ? "" : " /Info " + std::string(info)));
  // The window trusts the signer.
  const std::string config = work_ + "/config";
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string savedConfig = oldConfig ? oldConfig : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  fs::create_directories(config + "/sellora/confianza");
  fs::copy_file(suiteDir_ + "/cert.pem", config + "/sellora/confianza/firmante.pem");

  constexpr At kShowSigned{126, 488}, kCompare{318, 488};
  const std::string signedTitle =
      "con_anotaciones.pdf — versión firmada por " + std::string(kP12Holder) + " — Sellora";
  BarState bar;
  std::string barPixel, shownPath, refused;
  std::vector<PixelRect> regions;
  int32_t comparedWidth = 0;
  const char* shots = std::getenv("SELLORA_SCREENSHOT_DIR");
  const std::string shot = shots ? std::string(shots) + "/signatures_bar_changed.png" : work_ + "/bar.png";
  RunWindow(
      overlaid,
      {
          {"the bar", [this] { return BarShown(); }, [&] { bar = window_->SignatureBarControl()->State(); }},
          Pause(300ms),
          {"screenshot", nullptr,
           [&] {
             ASSERT_TRUE(Shell("import -window " + MainX() + " " + ShellQuote(shot)));
             barPixel = Output("convert " + ShellQuote(shot) + " -crop 1x1+4+100 -depth 8 txt:- | tail -1");
             Click(MainX(), {300, 103});
           }},
          InDialog("Firmas del documento", [&](const std::string& w) { Click(w, kShowSigned); }),
          {"the signed version", [&] { return !VisibleWindow(signedTitle).empty(); },
           [&] {
             shownPath = window_->DocumentPath();
             window_->OnFirmar();
             refused = Status();
             window_->LoadDocument(overlaid);
           }},
          {"the bar again", [&] { return BarShown() && window_->DocumentPath() == overlaid; },
           [&] {
             Click(MainX(), {300, 103});
           }},
          InDialog("Firmas del documento", [&](const std::string& w) { Click(w, kCompare); }),
          InDialog("Cambios desde la firma 1",
                   [&](const std::string& w) {
                     regions = window_->LastComparison().regions;
                     comparedWidth = window_->LastComparison().width;
                     Key(w, "Escape");
                   }),
          {"the comparison closed", [] { return VisibleWindow("Cambios desde la firma 1").empty(); },
           nullptr},
      });
  if (oldConfig) {
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  // The bar: its own level, words and colour (violet, not green).
  EXPECT_EQ(bar.level, BarLevel::Changed) << bar.text;
  EXPECT_THAT(bar.text, HasSubstr("la página cambió después de firmar"));
  const Lx::Color violet = SignatureBarColor(BarLevel::Changed);
  char hex[16];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", violet.r, violet.g, violet.b);
  EXPECT_THAT(barPixel, HasSubstr(hex)) << barPixel;
  // What was shown is what was signed, and pdftoppm draws its page 1 as the
  // signed copy's, without the overlay.
  ASSERT_FALSE(shownPath.empty());
  EXPECT_EQ(testpdf::ReadFile(shownPath), testpdf::ReadFile(signedPdf));
  const auto shownPage = RenderPage(shownPath, 1, work_ + "/shown");
  const auto signedPage = RenderPage(signedPdf, 1, work_ + "/signed");
  const auto overlaidPage = RenderPage(overlaid, 1, work_ + "/overlaid");
  ASSERT_TRUE(shownPage && signedPage && overlaidPage);
  EXPECT_EQ(shownPage->rgb, signedPage->rgb);
  EXPECT_NE(shownPage->rgb, overlaidPage->rgb);
  EXPECT_THAT(refused, HasSubstr("solo para leer"));
  // The comparison marks the box: one region around [60 700 420 740].
  ASSERT_EQ(regions.size(), 1u);
  ASSERT_GT(comparedWidth, 0);
  const double pageWidth = std::stod(
      Output("pdfinfo " + ShellQuote(overlaid) + " | sed -n 's/^Page size: *\\([0-9.]*\\).*/\\1/p'"));
  const double pageHeight = std::stod(Output("pdfinfo " + ShellQuote(overlaid) +
                                             " | sed -n 's/^Page size: *[0-9.]* x \\([0-9.]*\\).*/\\1/p'"));
  const double scale = comparedWidth / pageWidth;
  const PixelRect& r = regions[0];
  constexpr double kSlack = 10;
  EXPECT_NEAR(r.x, 60 * scale, kSlack);
  EXPECT_NEAR(r.x + r.width, 420 * scale, kSlack);
  EXPECT_NEAR(r.y, (pageHeight - 740) * scale, kSlack);
  EXPECT_NEAR(r.y + r.height, (pageHeight - 700) * scale, kSlack);
}

// Content appended to a signed file with a broken startxref: poppler
// rebuilds the file and shows the new content, the verifier cannot read it.
// The window shows the page and, in red, the bar saying that its signatures
// cannot be checked and why; the title does not call it signed, and the bar
// still opens the list of signatures.
TEST_F(SignFromWindow, ASignedFileThatCannotBeReadShowsTheBarInRed) {
  const std::string signedPdf = work_ + "/firmado.pdf";
  ASSERT_TRUE(SignWithCli("", signedPdf));
  const std::string appended = work_ + "/añadido.pdf";
  std::ofstream(appended, std::ios::binary)
      << ReadText(signedPdf) << "9999 0 obj\n<< /Type /Page >>\nendobj\nstartxref\n123456789\n%%EOF\n";
  const FileReport expected = VerifyPdfFile(appended, TrustStore{}, std::time(nullptr));
  ASSERT_FALSE(expected.readable);
  ASSERT_FALSE(expected.error.empty());

  BarState bar;
  std::string title, barPixel, listed;
  bool pageShown = false;
  int32_t barTextWidth = 0, barRoom = 0;
  const char* shots = std::getenv("SELLORA_SCREENSHOT_DIR");
  const std::string shot = shots ? std::string(shots) + "/signatures_bar_unreadable.png" : work_ + "/bar.png";
  RunWindow(appended,
            {
                {"the bar", [this] { return BarShown(); },
                 [&] {
                   bar = window_->SignatureBarControl()->State();
                   title = window_->Title();
                   pageShown = window_->PdfView()->Document() != nullptr && window_->PageCount() == pages_;
                 }},
                Pause(300ms),
                {"screenshot", nullptr,
                 [&] {
                   ASSERT_TRUE(Shell("import -window " + MainX() + " " + ShellQuote(shot)));
                   barPixel =
                       Output("convert " + ShellQuote(shot) + " -crop 1x1+4+100 -depth 8 txt:- | tail -1");
                   // The bar's words as drawn, measured with the real fonts.
                   CSignatureBar& control = *window_->SignatureBarControl();
                   const Lx::Rect r = control.GetRect();
                   for (const auto& line : PaintedLines(control, {2000, 200})) {
                     if (line.text == bar.text) barTextWidth = line.box.x + line.box.width - r.x;
                     if (line.text == "Ver firmas") barRoom = line.box.x - r.x;
                   }
                   Click(MainX(), {300, 103});
                 }},
                InDialog("Firmas del documento",
                         [&](const std::string& w) {
                           auto* list = dynamic_cast<CDlgFirmas*>(Lx::CDialog::Innermost());
                           if (list != nullptr)
                             for (const Lx::ListRow& row : list->List()->Rows()) listed += row.text + "\n";
                           Key(w, "Escape");
                         }),
                {"the list closed", [] { return VisibleWindow("Firmas del documento").empty(); }, nullptr},
            });
  EXPECT_TRUE(pageShown) << "poppler shows the rebuilt file";
  EXPECT_EQ(bar.level, BarLevel::Bad);
  EXPECT_EQ(bar.text, "El documento tiene firmas que no se pueden comprobar: " + expected.error);
  EXPECT_EQ(title, "añadido.pdf (firma no válida) — Sellora");
  const Lx::Color red = SignatureBarColor(BarLevel::Bad);
  char hex[16];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", red.r, red.g, red.b);
  EXPECT_THAT(barPixel, HasSubstr(hex)) << barPixel;
  // The whole reason is read: it ends before the bar's "Ver firmas".
  EXPECT_GT(barTextWidth, 0);
  EXPECT_LT(barTextWidth, barRoom) << bar.text;
  EXPECT_THAT(listed, HasSubstr(expected.error));
}

// A signature whose reason is longer than the list of signatures is wide:
// its line wraps inside the list, measured with the real fonts, every word
// drawn; the row stays one item named by the whole line.
TEST_F(SignFromWindow, TheListOfSignaturesWrapsALongLine) {
  std::string reason = "Conformidad con el contrato de arrendamiento";
  for (int i = 1; i <= 12; ++i) reason += ", cláusula " + std::to_string(i) + " aceptada";
  const std::string signedPdf = work_ + "/firmado.pdf";
  ASSERT_TRUE(SignWithCli("--sello invisible --razon " + ShellQuote(reason), signedPdf));
  std::string row, itemName, drawn;
  Lx::Rect list, itemRect;
  std::vector<LineRecorder::Line> lines;
  const char* shots = std::getenv("SELLORA_SCREENSHOT_DIR");
  RunWindow(signedPdf,
            {
                {"the bar", [this] { return BarShown(); },
                 [&] {
                   Click(MainX(), {300, 103});
                 }},
                InDialog("Firmas del documento",
                         [&](const std::string& w) {
                           auto* dialog = dynamic_cast<CDlgFirmas*>(Lx::CDialog::Innermost());
                           ASSERT_NE(dialog, nullptr);
                           Lx::CListView& view = *dialog->List();
                           list = view.GetRect();
                           lines = PaintedLines(view, {940, 520});
                           for (size_t i = 0; i < view.Rows().size(); ++i) {
                             if (view.Rows()[i].text.find("cláusula 12") == std::string::npos) continue;
                             row = view.Rows()[i].text;
                             const Lx::AccessibleInfo item = view.DescribeItem(static_cast<int32_t>(i));
                             itemName = item.name;
                             itemRect = item.rect;
                           }
                           if (shots)
                             Shell("import -window " + w + " " +
                                   ShellQuote(std::string(shots) + "/signatures_list.png"));
                           Key(w, "Escape");
                         }),
                {"the list closed", [] { return VisibleWindow("Firmas del documento").empty(); }, nullptr},
            });
  ASSERT_FALSE(row.empty()) << "no line of the reason";
  EXPECT_EQ(itemName, row);
  for (const LineRecorder::Line& line : lines) {
    EXPECT_GE(line.box.x, list.x) << line.text;
    EXPECT_LE(line.box.x + line.box.width, list.x + list.width) << line.text;
    if (line.box.y >= itemRect.y && line.box.y < itemRect.y + itemRect.height) drawn += line.text + " ";
  }
  EXPECT_GT(itemRect.height, 28) << "the line was not wrapped";
  EXPECT_EQ(Words(drawn), Words(row));
}

TEST_F(SignFromWindow, WithoutADocumentNothingOpens) {
  bool dialogSeen = false;
  RunWindow(work_ + "/no existe.pdf",
            {PressFirmar(), Pause(600ms), {"the status", nullptr, [&] {
                                             dialogSeen = !VisibleWindow(kCertificateTitle).empty();
                                             EXPECT_EQ(Status(), "No hay ningún documento abierto.");
                                           }}});
  EXPECT_FALSE(dialogSeen);
}

// Cancel and Escape in the certificate dialog leave everything as it was;
// then the PKCS#12 file typed into the dialog signs every page.
TEST_F(SignFromWindow, Pkcs12FileSignsEveryPage) {
  std::string shownPath;
  auto unchanged = [this](const char* how) {
    return Step{std::string("status after ") + how, nullptr, [this, how] {
                  EXPECT_EQ(Status(), document_) << how;
                  EXPECT_FALSE(fs::exists(Signed())) << how;
                }};
  };
  std::vector<Step> steps = {
      PressFirmar(),
      InDialog(kCertificateTitle, [](const std::string& w) { Click(w, kDlgCancelar); }),
      DialogsClosed(),
      unchanged("Cancelar"),
      PressFirmar(),
      InDialog(kCertificateTitle, [](const std::string& w) { Key(w, "Escape"); }),
      DialogsClosed(),
      unchanged("Escape"),
      PressFirmar(),
      TypeP12(),
      InDialog(kCertificateTitle,
               [](const std::string& w) {
                 Click(w, kDlgStampBox);
                 Click(w, kDlgStampAllPages);
                 Click(w, kDlgFirmar);
               }),
      Outcome(
          "signed", [this] { return document_; }, [&] { shownPath = window_->DocumentPath(); }),
      {"the status", nullptr,
       [this] {
         const std::string out = Signed();
         ASSERT_TRUE(fs::exists(out)) << Status();
         EXPECT_EQ(Status(), "Firmado: " + out + "  (" + std::to_string(fs::file_size(out)) + " bytes)");
         EXPECT_EQ(window_->Settings().p12Path, P12());  // the next "Firmar" starts with the same file
       }},
  };
  if (const char* shots = std::getenv("SELLORA_SCREENSHOT_DIR")) {
    // The stamp sits at the foot of the page: scroll down to it first.
    steps.push_back({"scroll", nullptr, [this] {
                       Shell("xdotool mousemove --window " + MainX() + " " + std::to_string(kMainView.x) +
                             " " + std::to_string(kMainView.y) + " click --repeat 40 --delay 5 5");
                     }});
    steps.push_back(Pause(1500ms));
    steps.push_back({"screenshot", nullptr, [this, shots] {
                       const std::string png = std::string(shots) + "/main_window_signed.png";
                       EXPECT_TRUE(Shell("import -window " + MainX() + " " + ShellQuote(png)));
                     }});
  }
  RunWindow(document_, std::move(steps));

  const std::string out = Signed();
  ASSERT_TRUE(fs::exists(out));
  EXPECT_EQ(shownPath, out);  // the view shows the signed copy
  const std::string source = ReadText(document_);
  EXPECT_EQ(ReadText(out).compare(0, source.size(), source), 0);  // appended to the untouched source
  ExpectCmsVerifies(out, work_);
  ExpectQpdfCheckPasses(out);
  ExpectStampOnEveryPage(document_, out, pages_, work_);
}

// Signed with the stamp on the last page: the window shows the signed copy
// at that page (drawn, the page box saying so), where the stamp is, and the
// copy's stamp is on that page only.
TEST_F(SignFromWindow, TheViewShowsThePageWithTheStampJustMade) {
  int32_t shownPage = -1, drawnPage = -1;
  std::string box, shownPath;
  Lx::Rect page, view;
  RunWindow(document_, {
                           PressFirmar(),
                           TypeP12(),
                           InDialog(kCertificateTitle,
                                    [](const std::string& w) {
                                      Click(w, kDlgStampBox);
                                      Click(w, kDlgStampLastPage);
                                      Click(w, kDlgFirmar);
                                    }),
                           Outcome(
                               "signed", [this] { return document_; }, nullptr),
                           {"the page drawn and the bar shown",
                            [this] { return window_->PdfView()->CachedPage() == pages_ - 1 && BarShown(); },
                            [&] {
                              shownPath = window_->DocumentPath();
                              shownPage = window_->CurrentPage();
                              drawnPage = window_->PdfView()->CachedPage();
                              box = window_->PageBox()->Text();
                              page = window_->PdfView()->PageRect();
                              view = window_->PdfView()->GetRect();
                            }},
                       });
  ASSERT_TRUE(fs::exists(Signed()));
  EXPECT_EQ(shownPath, Signed());
  EXPECT_EQ(shownPage, pages_ - 1);
  EXPECT_EQ(drawnPage, pages_ - 1);
  EXPECT_EQ(box, std::to_string(pages_) + " / " + std::to_string(pages_));
  // Scrolled to the stamp at the foot of the page: its rectangle is in view.
  const std::vector<Box> widgets = WidgetRects(ReadText(Signed()));
  ASSERT_EQ(widgets.size(), 1u);
  const std::string info = Output("pdfinfo -f " + std::to_string(pages_) + " -l " + std::to_string(pages_) +
                                  " " + ShellQuote(Signed()));
  std::smatch size;
  ASSERT_TRUE(std::regex_search(info, size, std::regex("size: *([0-9.]+) x ([0-9.]+)"))) << info;
  const double k = page.width / std::stod(size[1]), height = std::stod(size[2]);
  const Box& stamp = widgets.front();
  EXPECT_GE(page.y + (height - stamp.y1) * k, view.y);
  EXPECT_LE(page.y + (height - stamp.y0) * k, view.y + view.height);
  EXPECT_GT(page.y + page.height, view.y + view.height) << "the page is taller than the view";
  // The stamp is on the last page, and the first is drawn as before.
  for (const int page : {1, pages_}) {
    SCOPED_TRACE(page);
    const auto before = RenderPage(document_, page, work_ + "/before");
    const auto after = RenderPage(Signed(), page, work_ + "/after");
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->rgb == after->rgb, page != pages_);
  }
}

// Protected documents from the window: one with only an owner password
// opens and signs without a question; one with a user password asks for it
// as it opens (a wrong one keeps the dialog open), shows, and signs with it.
// Both copies keep the source's protection and their signature holds.
TEST_F(SignFromWindow, ProtectedDocumentsOpenAndSignWithTheirProtectionKept) {
  constexpr const char* kPasswordTitle = "Contraseña del documento";
  constexpr const char* kUserPassword = "abre-1234";
  const std::string owner = work_ + "/propietario.pdf", user = work_ + "/usuario.pdf";
  ASSERT_TRUE(
      Shell("qpdf --encrypt '' propietario 256 -- " + ShellQuote(document_) + " " + ShellQuote(owner)));
  ASSERT_TRUE(Shell("qpdf --encrypt " + std::string(kUserPassword) + " propietario 128 --use-aes=y -- " +
                    ShellQuote(document_) + " " + ShellQuote(user)));
  const struct { std::string source, password; } cases[] = {{owner, ""}, {user, kUserPassword}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string out = c.source.substr(0, c.source.size() - 4) + "_firmao.pdf";
    std::string shown;
    std::vector<Step> steps;
    if (!c.password.empty()) {
      steps = {InDialog(kPasswordTitle,
                        [](const std::string& w) {
                          Type(w, "mala");
                          Key(w, "Return");
                        }),
               Pause(700ms),
               {"the dialog still asks", nullptr,
                [&] {
                  EXPECT_FALSE(VisibleWindow(kPasswordTitle).empty());
                  EXPECT_TRUE(window_->DocumentPath().empty());
                }},
               InDialog(kPasswordTitle, [&c](const std::string& w) {
                 Key(w, "BackSpace BackSpace BackSpace BackSpace");
                 Type(w, c.password);
                 Key(w, "Return");
               })};
    }
    steps.push_back({"the document shown", [&] { return window_->DocumentPath() == c.source; }, nullptr});
    steps.push_back(PressFirmar());
    steps.push_back(TypeP12());
    steps.push_back(Pause(1000ms));  // openssl lists the file's certificate
    steps.push_back(InDialog(kCertificateTitle, [](const std::string& w) { Click(w, kDlgFirmar); }));
    steps.push_back(Outcome(
        "signed", [&c] { return c.source; }, [&] { shown = window_->DocumentPath(); }));
    RunWindow(c.source, std::move(steps));

    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(shown, out);  // the signed copy opened with the same password
    const std::string sig = Output("pdfsig -upw " + ShellQuote(c.password) + " " + ShellQuote(out) + " 2>&1");
    EXPECT_THAT(sig, HasSubstr("Signature Validation: Signature is Valid.")) << sig;
    EXPECT_THAT(sig, HasSubstr("Signer Certificate Common Name: " + std::string(kP12Holder))) << sig;
    EXPECT_THAT(sig, HasSubstr("Total document signed")) << sig;
    auto encryption = [&c](const std::string& path) {
      return Output("qpdf --password=" + ShellQuote(c.password) + " --show-encryption " + ShellQuote(path));
    };
    EXPECT_EQ(encryption(out), encryption(c.source));
    EXPECT_THAT(Output("qpdf --password=" + ShellQuote(c.password) + " --check " + ShellQuote(out) + " 2>&1"),
                HasSubstr("No syntax or stream encoding errors found"));
  }
}

// What went wrong with the PKCS#12 file leads the dialog's message and is
// shown whole: a file that does not exist, then a wrong password.
TEST_F(SignFromWindow, APkcs12ProblemIsShownWholeInTheDialog) {
  const std::string missing = work_ + "/no existe.p12";
  auto message = [](const std::string& expected) {
    return Step{"the message " + expected,
                [expected] {
                  auto* dialog = dynamic_cast<CDlgFirmar*>(Lx::CDialog::Innermost());
                  return dialog != nullptr && dialog->StatusLabel()->Text().starts_with(expected);
                },
                [] { ExpectMessageShownWhole(*dynamic_cast<CDlgFirmar*>(Lx::CDialog::Innermost())); }};
  };
  RunWindow(
      document_,
      {
          PressFirmar(),
          InDialog(kCertificateTitle,
                   [&](const std::string& w) {
                     Click(w, kDlgP12Path);
                     Type(w, missing);
                     Key(w, "Return");
                   }),
          message("Fichero de certificado: no existe el fichero " + missing + "\n"),
          InDialog(kCertificateTitle,
                   [this](const std::string& w) {
                     Click(w, kDlgP12Path);
                     Key(w, "ctrl+a BackSpace");
                     Type(w, P12());
                     Click(w, kDlgPassword);
                     Type(w, "otra");
                     Key(w, "Return");
                   }),
          message("Fichero de certificado: no se leyó ningún certificado: la contraseña es incorrecta o "
                  "el fichero de certificado está dañado.\n"),
          InDialog(kCertificateTitle, [](const std::string& w) { Key(w, "Escape"); }),
          DialogsClosed(),
      });
  EXPECT_FALSE(fs::exists(Signed()));
}

// The card: the PIN dialog cancelled, a wrong PIN (one try of the counter
// and nothing written), then the right PIN.
// A folder nobody may add files to, for one test: immutable for root (whom
// modes do not stop), mode 0555 for anyone else.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
    if (geteuid() == 0) {
      immutable_ = Shell("chattr +i " + ShellQuote(path_) + " 2>/dev/null");
      ok_ = immutable_;
    } else {
      fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_exec);
      ok_ = true;
    }
  }
  ~ReadOnlyFolder() { Release(); }
  // Writable again (a failed step ends the process without destructors).
  void Release() {
    if (!ok_) return;
    if (immutable_)
      Shell("chattr -i " + ShellQuote(path_));
    else
      fs::permissions(path_, fs::perms::owner_all);
    ok_ = false;
  }
  bool Ok() const { return ok_; }

 private:
  std::string path_;
  bool ok_ = false;
  bool immutable_ = false;
};

// Only what the user chose is signed: Enter on a focused Cancelar cancels, a
// double click on Firmar opens one dialog, a page the document lacks keeps
// the dialog open, and the one signature made gives one copy.
TEST_F(SignFromWindow, SignsOnlyWhatTheUserChose) {
  auto nothingSigned = [this](const char* how) {
    return Step{std::string("nothing signed after ") + how, nullptr, [this, how] {
                  EXPECT_FALSE(fs::exists(Signed())) << how;
                  EXPECT_EQ(window_->DocumentPath(), document_) << how;
                }};
  };
  std::vector<Step> steps = {
      PressFirmar(),
      TypeP12(),
      InDialog(kCertificateTitle,
               [](const std::string& w) {
                 FocusWithoutClick(w, kDlgCancelar);
                 Key(w, "Return");
               }),
      DialogsClosed(),
      nothingSigned("Enter on Cancelar"),
      {"the main window", [this] { return !MainX().empty(); },
       [this] {
         Shell("xdotool mousemove --window " + MainX() + " " + std::to_string(kMainFirmar.x) + " " +
               std::to_string(kMainFirmar.y) + " click --repeat 2 --delay 60 1");
       }},
      {"the dialog", [] { return VisibleWindows(kCertificateTitle) > 0; }, nullptr},
      Pause(800ms),
      {"one dialog", nullptr, [] { EXPECT_EQ(VisibleWindows(kCertificateTitle), 1); }},
      TypeP12(),
      InDialog(kCertificateTitle,
               [](const std::string& w) {
                 Click(w, kDlgStampBox);
                 Click(w, kDlgStampListed);
                 Click(w, kDlgPageEdit);
                 Type(w, "999");
                 Click(w, kDlgFirmar);
               }),
      Pause(800ms),
      {"the dialog still open", nullptr, [] { EXPECT_EQ(VisibleWindows(kCertificateTitle), 1); }},
      nothingSigned("page 999"),
      InDialog(kCertificateTitle,
               [](const std::string& w) {
                 Click(w, kDlgPageEdit);
                 Key(w, "End BackSpace BackSpace BackSpace");
                 Type(w, "2");
                 Click(w, kDlgFirmar);
               }),
      Outcome(
          "signed", [this] { return document_; }, nullptr),
      Pause(800ms),
      {"one copy", nullptr,
       [this] {
         EXPECT_TRUE(fs::exists(Signed())) << Status();
         EXPECT_FALSE(fs::exists(Signed("_firmao2.pdf")));
         EXPECT_EQ(VisibleWindows(kCertificateTitle), 0);
       }},
  };
  RunWindow(document_, std::move(steps));
}

// The document's folder takes no new files (as the sample of an installed
// Sellora): after the certificate dialog the save chooser asks where the copy
// goes, proposing the home folder, and the copy is written there.
TEST_F(SignFromWindow, UnwritableFolderOpensTheSaveChooser) {
  const std::string locked = work_ + "/solo lectura";
  fs::create_directories(locked);
  const std::string document = locked + "/muestra.pdf";
  fs::copy_file(document_, document);
  ReadOnlyFolder readOnly(locked);
  SELLORA_REQUIRE(readOnly.Ok(), "no way to make a folder read-only for this user");
  const std::string home = work_ + "/casa";
  fs::create_directories(home);
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", home.c_str(), 1);
  const std::string target = home + "/muestra_firmao.pdf";
  RunWindow(document, {
                          PressFirmar(),
                          TypeP12(),
                          InDialog(kCertificateTitle, [](const std::string& w) { Click(w, kDlgFirmar); }),
                          InDialog("Guardar la copia firmada",
                                   [&](const std::string& w) {
                                     readOnly.Release();  // the folder was asked about already
                                     Key(w, "Return");    // the proposed name in the home folder
                                   }),
                          {"the copy shown", [&] { return window_->DocumentPath() == target; },
                           [&] { EXPECT_THAT(Status(), testing::StartsWith("Firmado: " + target)); }},
                      });
  setenv("HOME", oldHome.c_str(), 1);
  ASSERT_TRUE(fs::exists(target));
  ExpectPdfsigValid(target, kP12Holder);
  EXPECT_FALSE(fs::exists(locked + "/muestra_firmao.pdf"));
}

TEST_F(SignFromWindow, CardPinCancelledWrongThenRight) {
  SELLORA_REQUIRE_PCSCD();
  EmulatedCard card;
  ASSERT_EQ(card.Start({2, false, kGen2ContactAtr, {}}), "");
  const std::string cardSigner = CardCertificate("sign").subjectName;
  ASSERT_FALSE(cardSigner.empty());

  std::string lastStatus;
  auto remember = [&] { lastStatus = Status(); };
  RunWindow(
      document_,
      {
          PressFirmar(),
          InDialog(kCertificateTitle,
                   [](const std::string& w) { Click(w, kDlgFirmar); }),  // the card's signing certificate
          InDialog(kPinTitle, [](const std::string& w) { Click(w, kPinCancelar); }),
          Outcome(
              "PIN cancelled", [this] { return document_; },
              [&] {
                EXPECT_EQ(Status(), "Firma cancelada por el usuario.");
                remember();
              }),
          PressFirmar(),
          InDialog(kCertificateTitle, [](const std::string& w) { Click(w, kDlgFirmar); }),
          InDialog(kPinTitle,
                   [](const std::string& w) {
                     Click(w, kPinEdit);
                     Type(w, "9999");
                     Key(w, "Return");
                   }),
          Outcome(
              "wrong PIN", [&] { return lastStatus; },
              [&] {
                // The card's own reason.
                EXPECT_EQ(Status(), "PIN incorrecto: quedan 2 intento(s).");
                EXPECT_FALSE(fs::exists(Signed()));
                EXPECT_EQ(window_->DocumentPath(), document_);
                remember();
              }),
          PressFirmar(),
          InDialog(kCertificateTitle, [](const std::string& w) { Click(w, kDlgFirmar); }),
          InDialog(kPinTitle,
                   [](const std::string& w) {
                     Click(w, kPinEdit);
                     Type(w, kCardPin);
                     Key(w, "Return");
                   }),
          Outcome(
              "signed", [&] { return lastStatus; },
              [&] {
                EXPECT_THAT(Status(), StartsWith("Firmado: " + Signed() + "  ("));
                EXPECT_EQ(window_->Settings().pin, "");
              }),
      });

  ASSERT_TRUE(fs::exists(Signed()));
  ExpectPdfsigValid(Signed(), cardSigner);
  ExpectQpdfCheckPasses(Signed());
  // One VERIFY per PIN typed: the wrong one is never repeated.
  size_t verifies = 0;
  for (const std::string& line : card.Log()) verifies += line.starts_with("0020") ? 1 : 0;
  EXPECT_EQ(verifies, 2u);
}

// A SoftHSM2 token made at test time (its own config; SoftHSM2's package
// registers the module with p11-kit, as vendors do): the certificate dialog
// lists its certificate, "Firmar" asks its PIN in the token's PIN dialog,
// and the copy is valid for pdfsig.
TEST_F(SignFromWindow, TokenCertificateSignsWithItsPin) {
  const std::string module = Output("dpkg -L libsofthsm2 2>/dev/null | grep '/libsofthsm2.so$' | head -1");
  ASSERT_FALSE(module.empty()) << "libsofthsm2 is not installed";
  const std::string d = ShellQuote(work_);
  const std::string made = Output(
      "cd " + d +
      " && mkdir tokens && printf 'directories.tokendir = %s/tokens\\nobjectstore.backend = file\\n' "
      "\"$PWD\" "
      "> softhsm2.conf && export SOFTHSM2_CONF=$PWD/softhsm2.conf && "
      "softhsm2-util --init-token --free --label 'Token de Pruebas' --pin 246810 --so-pin 13579111 "
      ">/dev/null && "
      "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj '/CN=Titular del Token' -addext "
      "basicConstraints=CA:FALSE -keyout k.pem "
      "-out c.pem 2>/dev/null && openssl pkcs8 -topk8 -nocrypt -in k.pem -out k.p8 && "
      "openssl x509 -in c.pem -outform DER -out c.der && "
      "softhsm2-util --import k.p8 --token 'Token de Pruebas' --id 07 --label firma --pin 246810 >/dev/null "
      "&& "
      "pkcs11-tool --module \"$(dpkg -L libsofthsm2 | grep '/libsofthsm2.so$' | head -1)\" --token-label "
      "'Token de Pruebas' --login --pin 246810 --write-object c.der --type cert --id 07 >/dev/null && echo "
      "ok");
  ASSERT_NE(made.find("ok"), std::string::npos) << made;
  SignThroughSecretDialog("PIN del token", "246810", "SOFTHSM2_CONF", work_ + "/softhsm2.conf",
                          [this] { EXPECT_EQ(window_->Settings().pin, ""); });
  ASSERT_TRUE(fs::exists(Signed()));
  ExpectPdfsigValid(Signed(), "Titular del Token");
  ExpectCmsVerifies(Signed(), work_);
}

// A Firefox profile with a master password (an NSS database made with
// certutil and pk12util) in the home: its certificate is listed, the
// master password is asked in the browser's dialog, and the copy is valid.
TEST_F(SignFromWindow, BrowserCertificateSignsWithTheMasterPassword) {
  const std::string d = ShellQuote(work_);
  const std::string made = Output(
      "cd " + d +
      " && p=home/.mozilla/firefox/pr0f.default-release && mkdir -p $p && echo maestra > mp && echo x > pw "
      "&& "
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 30 -subj "
      "'/CN=Titular del Navegador' -addext basicConstraints=CA:FALSE -keyout k.pem -out c.pem 2>/dev/null && "
      "openssl pkcs12 -export -inkey k.pem -in c.pem -name 'Titular del Navegador' -passout file:pw -out "
      "u.p12 && "
      "certutil -N -d sql:$p -f mp && pk12util -i u.p12 -d sql:$p -w pw -k mp >/dev/null && echo ok");
  ASSERT_NE(made.find("ok"), std::string::npos) << made;
  SignThroughSecretDialog("Contraseña maestra del navegador", "maestra", "HOME", work_ + "/home");
  ASSERT_TRUE(fs::exists(Signed()));
  ExpectPdfsigValid(Signed(), "Titular del Navegador");
  ExpectCmsVerifies(Signed(), work_);
}

// The CMS in the last signature's /Contents, read with our reader.
SignedDataInfo LastCms(const std::string& path) {
  const std::string text = ReadText(path);
  const size_t open = text.find("/Contents <", text.rfind("/ByteRange ["));
  const size_t close = text.find('>', open);
  SignedDataInfo info;
  if (open == std::string::npos || close == std::string::npos) return info;
  const Bytes der = HexDecode(text.substr(open + 11, close - open - 11));
  std::string error;
  if (!ReadSignedData(der.data(), der.size(), info, error)) ADD_FAILURE() << error;
  return info;
}

// A time-stamp server typed in the certificate dialog: the copy carries a
// token openssl accepts, the status gives the server's time, the window's
// own check finds the token valid, and the URL outlives the window; with
// the server gone, the next signing says so and writes nothing.
TEST_F(SignFromWindow, TimeStampServerFromTheDialog) {
  const std::string config = work_ + "/config";
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string savedConfig = oldConfig ? oldConfig : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  settingsPath_ = CSettingsFile::DefaultPath();
  ASSERT_EQ(settingsPath_, config + "/sellora/ajustes");
  auto tsa = std::make_unique<LocalTsa>();
  ASSERT_TRUE(tsa->Start(work_ + "/tsa")) << tsa->log;
  const std::string url = tsa->Url("/tsa");
  // The window trusts the signer and the TSA's CA (its user trust folder).
  const std::string trust = config + "/sellora/confianza";
  fs::create_directories(trust);
  fs::copy_file(suiteDir_ + "/cert.pem", trust + "/firmante.pem");
  fs::copy_file(tsa->TsaCaFile(), trust + "/tsa-ca.pem");

  FileReport checked;
  std::string status;
  std::vector<Step> steps = {
      PressFirmar(),
      TypeP12(),
      InDialog(kCertificateTitle,
               [&](const std::string& w) {
                 Click(w, kDlgTimeStamp);
                 Type(w, url);
                 Click(w, kDlgFirmar);
               }),
      Outcome(
          "signed", [this] { return document_; },
          [&] {
            status = Status();
            checked = window_->FinishSignatureCheck();
          }),
      Pause(300ms),
      {"the status line read whole", nullptr,
       [this] {
         // The time-stamp's words take a second line of a taller band,
         // above the window's foot and below the page.
         const Lx::CLabel& label = *window_->StatusLabel();
         const Lx::Rect r = label.GetRect(), view = window_->PdfView()->GetRect();
         const Lx::Size size = window_->SizeNow();
         EXPECT_EQ(label.LineCount(), 2) << label.Text();
         EXPECT_EQ(label.VisibleLines(), label.LineCount());
         EXPECT_GE(r.y, view.y + view.height);
         EXPECT_LE(r.y + r.height, size.height);
         ExpectLabelShownWhole(label, size);
         EXPECT_EQ(window_->DescribeChild(label).name, "Línea de estado");
         EXPECT_EQ(label.AccessibleText(), label.Text());
       }},
  };
  if (const char* shots = std::getenv("SELLORA_SCREENSHOT_DIR")) {
    // The copy just signed, trusted and time-stamped: the green bar.
    steps.push_back({"the bar", [this] { return window_->SignatureBarControl()->IsVisible(); }, nullptr});
    steps.push_back(Pause(500ms));
    steps.push_back({"screenshot", nullptr, [this, shots] {
                       const std::string png = std::string(shots) + "/signatures_bar.png";
                       EXPECT_TRUE(Shell("import -window " + MainX() + " " + ShellQuote(png)));
                     }});
  }
  RunWindow(document_, std::move(steps));
  const std::string out = Signed();
  ASSERT_TRUE(fs::exists(out)) << status;
  ExpectPdfsigValid(out, kP12Holder);

  // The token over the signature value, as openssl sees it.
  const SignedDataInfo cms = LastCms(out);
  ASSERT_FALSE(cms.timeStampToken.empty());
  std::ofstream(work_ + "/token.der", std::ios::binary)
      .write(reinterpret_cast<const char*>(cms.timeStampToken.data()), cms.timeStampToken.size());
  std::ofstream(work_ + "/value.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(cms.signature.data()), cms.signature.size());
  const std::string verify =
      Output("openssl ts -verify -token_in -in " + ShellQuote(work_ + "/token.der") + " -data " +
             ShellQuote(work_ + "/value.bin") + " -CAfile " + ShellQuote(tsa->TsaCaFile()) + " 2>&1");
  EXPECT_THAT(verify, HasSubstr("Verification: OK")) << verify;
  const int64_t tokenTime =
      std::atoll(Output("date -u +%s -d \"$(openssl ts -reply -token_in -in " +
                        ShellQuote(work_ + "/token.der") + " -text | sed -n 's/^Time stamp: //p')\"")
                     .c_str());
  ASSERT_GT(tokenTime, 0);
  EXPECT_EQ(status, "Firmado: " + out + "  (" + std::to_string(fs::file_size(out)) +
                        " bytes)  [sello de tiempo de TSA de pruebas: " + MomentText(tokenTime) + ".]");

  // The window's own check of the copy: bar and list of signatures.
  ASSERT_EQ(checked.path, out);
  ASSERT_EQ(checked.signatures.size(), 1u);
  EXPECT_TRUE(checked.signatures[0].timeStampValid) << checked.signatures[0].timeStampProblem;
  EXPECT_EQ(SignatureBar(checked).level, BarLevel::Good) << SignatureBar(checked).text;
  const std::vector<std::string> lines = CDlgFirmas::Lines(checked);
  EXPECT_THAT(lines, ::testing::Contains("  Sello de tiempo: válido; " + MomentText(tokenTime) +
                                         "; servidor: TSA de pruebas"));

  EXPECT_THAT(ReadText(settingsPath_), HasSubstr("tsa.url=" + url + "\n"));
  tsa.reset();  // the server is gone

  // A new window: the URL comes from the settings file, and the server's
  // absence is the message, with no second copy.
  const auto before = std::distance(fs::directory_iterator(work_), fs::directory_iterator());
  std::string remembered;
  RunWindow(document_, {
                           {"the main window", [this] { return !MainX().empty(); },
                            [&] {
                              remembered = window_->FormChoices().tsaUrl;
                              Click(MainX(), kMainFirmar);
                            }},
                           TypeP12(),
                           InDialog(kCertificateTitle, [](const std::string& w) { Click(w, kDlgFirmar); }),
                           Outcome(
                               "refused", [this] { return document_; }, [&] { status = Status(); }),
                       });
  EXPECT_EQ(remembered, url);
  const std::string origin = url.substr(0, url.rfind('/'));
  EXPECT_THAT(status, StartsWith("sello de tiempo: no se pudo conectar con " + origin)) << status;
  EXPECT_FALSE(fs::exists(Signed("_firmao2.pdf")));
  EXPECT_EQ(std::distance(fs::directory_iterator(work_), fs::directory_iterator()), before);
  if (oldConfig)
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

// A one-page document shown turned (/Rotate 90) with a crop box inset from
// a media box that does not start at 0 0: what the user sees is the crop
// box, 700 x 500 points as shown.
std::string TurnedCroppedPdf() {
  const std::string text = "BT /F1 24 Tf 100 300 Td (Contrato girado) Tj ET";
  const std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [-20 -10 612 792] /CropBox [30 40 530 740] /Rotate 90 "
      "/Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>",
      "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream",
  };
  return ClassicPdf(bodies);
}

class StampPositionFromWindow : public SignFromWindow {
 protected:
  void SetUp() override {
    SignFromWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    turned_ = work_ + "/girado.pdf";
    std::ofstream(turned_, std::ios::binary) << TurnedCroppedPdf();
  }
  std::string TurnedSigned() const { return work_ + "/girado_firmao.pdf"; }
  // In the certificate dialog: the PKCS#12 file, then the position item.
  std::vector<Step> ChoosePosition(At item) {
    return {PressFirmar(), TypeP12(), InDialog(kCertificateTitle, [item](const std::string& w) {
              Click(w, kDlgPositionBox);
              Click(w, item);
              Click(w, kDlgFirmar);
            })};
  }
  // The one widget of the signed copy, in user space.
  static Box OnlyWidget(const std::string& path) {
    const std::vector<Box> rects = WidgetRects(ReadText(path));
    EXPECT_EQ(rects.size(), 1u) << path;
    return rects.empty() ? Box{} : rects.front();
  }
  std::string turned_;
};

// Upper right as the page is shown: 50 points in from the shown right edge
// and 40 down from the shown top. Shown turned clockwise by 90 degrees, the
// shown right edge is the crop box's top (y 740) and the shown top its left
// side (x 30).
TEST_F(StampPositionFromWindow, ChosenCornerIsThatCornerOfTheVisiblePage) {
  std::vector<Step> steps = ChoosePosition(kDlgPositionUpperRight);
  steps.push_back(Outcome(
      "signed", [this] { return turned_; }, nullptr));
  RunWindow(turned_, std::move(steps));
  ASSERT_TRUE(fs::exists(TurnedSigned()));
  const Box r = OnlyWidget(TurnedSigned());
  EXPECT_NEAR(r.y1, 740 - 50, 0.5);
  EXPECT_NEAR(r.x0, 30 + 40, 0.5);
  EXPECT_LT(r.x1, 530);  // inside the crop box
  EXPECT_GT(r.y0, 40);
  ExpectPdfsigValid(TurnedSigned(), kP12Holder);
  ExpectQpdfCheckPasses(TurnedSigned());
}

// The rectangle dragged on the shown page is the widget's: view pixels to
// points as shown, then to the page's own space through the turn and the
// crop box's origin.
TEST_F(StampPositionFromWindow, DrawnRectangleBecomesTheWidget) {
  Lx::Rect page;
  At from{}, to{};
  std::vector<Step> steps = ChoosePosition(kDlgPositionDraw);
  steps.push_back({"the drawing", [this] { return Status().rfind(kDrawHintStart, 0) == 0; },
                   [&] {
                     EXPECT_FALSE(fs::exists(TurnedSigned()));
                     page = window_->PdfView()->PageRect();
                     from = {page.x + page.width / 5, page.y + page.height / 4};
                     to = {page.x + page.width / 2, page.y + page.height / 2};
                     Shell("xdotool mousemove --window " + MainX() + " " + std::to_string(from.x) + " " +
                           std::to_string(from.y) + " mousedown 1 mousemove --window " + MainX() + " " +
                           std::to_string((from.x + to.x) / 2) + " " + std::to_string((from.y + to.y) / 2) +
                           " mousemove --window " + MainX() + " " + std::to_string(to.x) + " " +
                           std::to_string(to.y));
                   }});
  // While the button is held the rectangle is drawn over the page.
  steps.push_back({"the rectangle shown",
                   [&] {
                     const Lx::Rect shown = window_->PdfView()->ShownRectangle();
                     return shown.x == from.x && shown.y == from.y && shown.width == to.x - from.x &&
                            shown.height == to.y - from.y;
                   },
                   nullptr});
  if (const char* shots = std::getenv("SELLORA_SCREENSHOT_DIR")) {
    steps.push_back(Pause(500ms));
    steps.push_back({"screenshot", nullptr, [this, shots] {
                       const std::string png = std::string(shots) + "/main_window_draw_stamp.png";
                       EXPECT_TRUE(Shell("import -window " + MainX() + " " + ShellQuote(png)));
                     }});
  }
  steps.push_back({"the release", nullptr, [] { Shell("xdotool mouseup 1"); }});
  steps.push_back(Outcome(
      "signed", [] { return std::string(kDrawHintStart); }, nullptr));
  RunWindow(turned_, std::move(steps));
  ASSERT_TRUE(fs::exists(TurnedSigned())) << "not signed";
  // Points as shown (700 x 500), from the shown lower-left corner.
  const double ku = 700.0 / page.width, kv = 500.0 / page.height;
  const double u0 = (from.x - page.x) * ku, u1 = (to.x - page.x) * ku;
  const double v0 = (page.y + page.height - to.y) * kv, v1 = (page.y + page.height - from.y) * kv;
  // Turned by 90 degrees: shown right is the page's up, shown up its left.
  const Box r = OnlyWidget(TurnedSigned());
  EXPECT_NEAR(r.x0, 530 - v1, kv);
  EXPECT_NEAR(r.x1, 530 - v0, kv);
  EXPECT_NEAR(r.y0, 40 + u0, ku);
  EXPECT_NEAR(r.y1, 40 + u1, ku);
  // And as pdftoppm shows the page: the pixels that changed lie where the
  // rectangle was dragged, as parts of the shown page.
  const auto before = RenderPage(turned_, 1, work_ + "/before", true);
  const auto after = RenderPage(TurnedSigned(), 1, work_ + "/after", true);
  ASSERT_TRUE(before && after);
  ASSERT_EQ(before->rgb.size(), after->rgb.size());
  Box changed;
  for (int y = 0; y < after->height; ++y)
    for (int x = 0; x < after->width; ++x) {
      const size_t i = (static_cast<size_t>(y) * after->width + x) * 3;
      if (before->rgb.compare(i, 3, after->rgb, i, 3) != 0) changed.Add(x, y);
    }
  ASSERT_FALSE(changed.Empty()) << "no stamp drawn";
  const double sx = double(after->width) / page.width, sy = double(after->height) / page.height;
  EXPECT_NEAR(changed.x0, (from.x - page.x) * sx, 2);
  EXPECT_NEAR(changed.x1, (to.x - page.x) * sx, 2);
  EXPECT_NEAR(changed.y0, (from.y - page.y) * sy, 2);
  EXPECT_NEAR(changed.y1, (to.y - page.y) * sy, 2);
  ExpectPdfsigValid(TurnedSigned(), kP12Holder);
  ExpectQpdfCheckPasses(TurnedSigned());
}

TEST_F(StampPositionFromWindow, EscapeWhileDrawingSignsNothing) {
  std::vector<Step> steps = ChoosePosition(kDlgPositionDraw);
  steps.push_back({"the drawing", [this] { return Status().rfind(kDrawHintStart, 0) == 0; },
                   [this] { Key(MainX(), "Escape"); }});
  steps.push_back(Outcome(
      "cancelled", [] { return std::string(kDrawHintStart); },
      [this] { EXPECT_EQ(Status(), "Firma cancelada por el usuario."); }));
  RunWindow(turned_, std::move(steps));
  EXPECT_FALSE(fs::exists(TurnedSigned()));
  EXPECT_EQ(std::distance(fs::directory_iterator(work_), fs::directory_iterator{}), 2);  // the two sources
}

}  // namespace

namespace {

// The text pdftotext finds in a rectangle (points, origin bottom left) of
// page 1 of an A4-high page.
std::string TextInRect(const std::string& pdf, const PageBox& r, double pageHeight) {
  char crop[160];
  std::snprintf(crop, sizeof crop, " -x %d -y %d -W %d -H %d ", static_cast<int>(r.x0) - 1,
                static_cast<int>(pageHeight - r.y1) - 1, static_cast<int>(r.width()) + 3,
                static_cast<int>(r.height()) + 3);
  return Output("pdftotext -f 1 -l 1 -r 72" + std::string(crop) + ShellQuote(pdf) + " - 2>/dev/null");
}

// Dark pixels of page 1 inside a rectangle, rendered by pdftoppm at 144 dpi
// (a checkbox is a few points wide).
int DarkPixelsIn(const std::string& pdf, const PageBox& r, double pageHeight, const std::string& prefix) {
  constexpr double kScale = 2;  // pixels per point
  char crop[160];
  std::snprintf(crop, sizeof crop, " -x %d -y %d -W %d -H %d ", static_cast<int>(r.x0 * kScale) + 2,
                static_cast<int>((pageHeight - r.y1) * kScale) + 2, static_cast<int>(r.width() * kScale) - 4,
                static_cast<int>(r.height() * kScale) - 4);
  if (!Shell("pdftoppm -f 1 -l 1 -r 144 -gray -singlefile" + std::string(crop) + ShellQuote(pdf) + " " +
             ShellQuote(prefix)))
    return -1;
  std::istringstream in(ReadText(prefix + ".pgm"));
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  if (!(in >> magic >> width >> height >> maxval) || magic != "P5") return -1;
  in.get();
  const std::string pixels = in.str().substr(static_cast<size_t>(in.tellg()));
  return static_cast<int>(std::count_if(pixels.begin(), pixels.end(),
                                        [](char c) { return static_cast<unsigned char>(c) < 128; }));
}

// A LibreOffice Writer form filled in the window as a user would: click
// the text field and type, Tab to the checkbox and Space, Tab to the list
// and choose with the arrow keys, then Firmar with a PKCS#12 file. The
// signed copy shows each value in its field (pdftotext, pdftoppm), qpdf
// reads them, and the signature covers the whole document.
TEST_F(SignFromWindow, FormFilledOnThePageAndSigned) {
  const producers::Made& made = producers::Make(producers::Producer::WriterFields);
  SELLORA_REQUIRE(made.missing.empty(), made.missing + " is not installed");
  ASSERT_TRUE(made.error.empty()) << made.error;
  const std::string form = work_ + "/alta.pdf";
  fs::copy_file(made.path, form);
  auto control = [this](const char* name) { return window_->FormLayer()->ControlOf(name); };
  auto centre = [](const Lx::CControl* c) {
    return At{c->GetRect().x + c->GetRect().width / 2, c->GetRect().y + c->GetRect().height / 2};
  };
  std::vector<Step> steps = {
      {"the fields over the page",
       [&] { return !MainX().empty() && control("nombre") != nullptr && control("nombre")->IsVisible(); },
       [&] {
         Click(MainX(), centre(control("nombre")));
         Type(MainX(), "Ana Ruiz Gil");
         Key(MainX(), "Tab");
         Key(MainX(), "space");
         Key(MainX(), "Tab");
         Key(MainX(), "Down Down Down Return");
       }},
      {"the values taken", [&] { return window_->FormLayer()->Values().size() == 3; },
       [&] { EXPECT_EQ(window_->Focus(), control("provincia")); }},
      PressFirmar(),
      TypeP12(),
      InDialog(kCertificateTitle, [](const std::string& w) { Click(w, kDlgFirmar); }),
      Outcome(
          "signed", [&] { return form; }, nullptr),
  };
  RunWindow(form, std::move(steps));

  const std::string out = work_ + "/alta_firmao.pdf";
  ASSERT_TRUE(fs::exists(out));
  ExpectPdfsigValid(out, kP12Holder);
  ExpectQpdfCheckPasses(out);
  const std::string values = Output("qpdf --json --json-key=acroform " + ShellQuote(out));
  EXPECT_THAT(values, HasSubstr("\"value\": \"u:Ana Ruiz Gil\""));
  EXPECT_THAT(values, HasSubstr("\"value\": \"/Yes\""));
  EXPECT_THAT(values, HasSubstr("\"value\": \"u:Valencia\""));
  // Where each field is, from the source as every reader finds it.
  SourcePdf source;
  std::string error;
  ASSERT_TRUE(LoadSourcePdf(form, source, error)) << error;
  const Form fields = ReadForm(source);
  const double height = 841.89;
  const PageBox name = FindField(fields, "nombre")->widgets.at(0).rect;
  const PageBox check = FindField(fields, "acepto")->widgets.at(0).rect;
  const PageBox list = FindField(fields, "provincia")->widgets.at(0).rect;
  EXPECT_THAT(TextInRect(out, name, height), HasSubstr("Ana Ruiz Gil"));
  EXPECT_THAT(TextInRect(out, list, height), HasSubstr("Valencia"));
  EXPECT_GT(DarkPixelsIn(out, check, height, work_ + "/after"),
            DarkPixelsIn(form, check, height, work_ + "/before"));
}

}  // namespace

namespace {

// Firmar with a required field left empty marks it and says which, without
// opening the certificate dialog; Ctrl+S then writes the filled copy unsigned.
TEST_F(SignFromWindow, RequiredFieldsMarkedAndTheFilledCopySaved) {
  const std::string form = work_ + "/mano.pdf";
  {
    std::ofstream out(form, std::ios::binary);
    const Bytes bytes = handform::Make();
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto control = [this](const char* name) { return window_->FormLayer()->ControlOf(name); };
  bool dialogSeen = false;
  std::vector<Step> steps = {
      {"the fields over the page",
       [&] {
         return !MainX().empty() && control("datos.nombre") != nullptr &&
                control("datos.nombre")->IsVisible();
       },
       [&] {
         const Lx::Rect r = control("datos.nombre")->GetRect();
         Click(MainX(), {r.x + r.width / 2, r.y + r.height / 2});
         Type(MainX(), "Luis Pena");
       }},
      PressFirmar(),
      Pause(800ms),
      {"the required fields", nullptr,
       [&] {
         dialogSeen = !VisibleWindow(kCertificateTitle).empty();
         EXPECT_THAT(Status(), HasSubstr("Faltan campos obligatorios (marcados en rojo): notas"));
         EXPECT_EQ(window_->FormLayer()->EmptyRequired(), std::vector<std::string>{"notas"});
         Key(MainX(), "ctrl+s");
       }},
      {"saved", [&] { return Status().rfind("Guardado", 0) == 0; }, nullptr},
  };
  RunWindow(form, std::move(steps));
  EXPECT_FALSE(dialogSeen);
  const std::string copy = work_ + "/mano_relleno.pdf";
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_THAT(TextInRect(copy, handform::kNombre, 842), HasSubstr("Luis Pena"));
  EXPECT_THAT(Output("pdfsig " + ShellQuote(copy) + " 2>&1"), HasSubstr("does not contain any signatures"));
  ExpectQpdfCheckPasses(copy);
}

}  // namespace
