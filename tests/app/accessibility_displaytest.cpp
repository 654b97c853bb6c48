// SPDX-License-Identifier: GPL-3.0-or-later
// The real program as assistive technology sees it: on a private D-Bus
// session with at-spi2-core, tests/app/a11y/check_a11y.py walks the
// accessibility tree with pyatspi and drives the window with xdotool keys
// (no clicks). This side writes what the script holds the window to (the
// names come from the program's texts), runs it and checks its outcome: the
// tree of both windows, Tab order, the actions, what is announced, the page
// text, and a signature made with the keyboard alone, checked by pdfsig.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/texts.h"
#include "base/shell.h"
#include "base/temp_files.h"
#include "lx/accessible.h"
#include "lx/gtk/gtk_canvas.h"
#include "tests/support/require.h"
#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(SELLORA_BINARY_DIR) + "/bin";
const std::string kScript = std::string(SELLORA_SOURCE_DIR) + "/tests/app/a11y/check_a11y.py";
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kPassword = "Clave2026teclado";

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

class Accessibility : public ::testing::Test {
 protected:
  void SetUp() override {
    SELLORA_REQUIRE(std::getenv("DISPLAY") != nullptr, "needs DISPLAY (Xvfb)");
    SELLORA_REQUIRE(Shell("command -v dbus-run-session >/dev/null"), "needs dbus-run-session (dbus)");
    SELLORA_REQUIRE(Shell(std::string(kPython) + " -c 'import pyatspi' 2>/dev/null"),
                    "needs python3-pyatspi and at-spi2-core");
    std::string pattern = TempBaseDirectory() + "/a11y_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    pdf_ = dir_ + "/contrato.pdf";
    ASSERT_TRUE(Shell(ShellQuote(kBin + "/make_sample_pdf") + " " + ShellQuote(pdf_) + " --paginas 3"));
    const std::string d = ShellQuote(dir_ + "/");
    ASSERT_TRUE(Shell("cd " + d + " && printf %s " + ShellQuote(kPassword) +
                      " > pass && openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 30 "
                      "-subj '/C=ES/O=Sellora Pruebas/CN=Marta Teclado' -keyout key.pem -out cert.pem "
                      "2>/dev/null && openssl pkcs12 -export -inkey key.pem -in cert.pem -name prueba "
                      "-passout file:pass -out firma.p12 && rm -f key.pem pass"));
    fs::create_directories(dir_ + "/home");
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void WriteExpectations() {
    using Lx::NameFromLabel;
    namespace t = app_text;
    std::ofstream out(dir_ + "/expected.tsv");
    auto line = [&](const std::string& a, const std::string& b, const std::string& c = "") {
      out << a << '\t' << b << (c.empty() ? "" : "\t" + c) << '\n';
    };
    const std::vector<std::pair<std::string, std::string>> main = {
        {"push button", t::kOpenButton},       {"push button", t::kSignButton},
        {"push button", t::kZoomOutName},      {"combo box", t::kZoomBoxName},
        {"push button", t::kZoomInName},       {"push button", t::kFirstPageName},
        {"push button", t::kPreviousPageName}, {"entry", t::kPageBoxName},
        {"push button", t::kNextPageName},     {"push button", t::kLastPageName},
        {"document text", t::kPageViewName},   {"status bar", t::kStatusLineName},
    };
    for (const auto& [role, name] : main) line("main", role, name);
    // On page 1 of 3: "<<" and "<" are disabled and skipped.
    for (const char* name : {t::kOpenButton, t::kSignButton, t::kZoomOutName, t::kZoomBoxName, t::kZoomInName,
                             t::kPageBoxName, t::kNextPageName, t::kLastPageName, t::kPageViewName})
      line("maintab", name);
    const std::string prompt = NameFromLabel(t::kChooseCertificatePrompt);
    const std::vector<std::pair<std::string, std::string>> dialog = {
        {"list", prompt},
        {"push button", t::kRefreshButton},
        {"combo box", NameFromLabel(t::kStampLabel)},
        {"entry", NameFromLabel(t::kPagesLabel)},
        {"entry", NameFromLabel(t::kReasonLabel)},
        {"entry", NameFromLabel(t::kPlaceLabel)},
        {"combo box", NameFromLabel(t::kPositionLabel)},
        {"entry", NameFromLabel(t::kPkcs12Label)},
        {"push button", t::kBrowseButton},
        {"password text", NameFromLabel(t::kPasswordLabel)},
        {"entry", NameFromLabel(t::kTimeStampLabel)},
        {"combo box", NameFromLabel(t::kLevelLabel)},
        {"push button", t::kSaveAsButton},
        {"push button", t::kSignButton},
        {"push button", t::kCancelButton},
        {"status bar", ""},
    };
    for (const auto& [role, name] : dialog) {
      if (!name.empty()) line("dialog", role, name);
    }
    // Without a certificate "Firmar" is disabled; without "Páginas
    // específicas..." so is the page list.
    for (const std::string& name :
         {prompt, std::string(t::kRefreshButton), NameFromLabel(t::kStampLabel),
          NameFromLabel(t::kReasonLabel), NameFromLabel(t::kPlaceLabel), NameFromLabel(t::kPositionLabel),
          NameFromLabel(t::kPkcs12Label), std::string(t::kBrowseButton), NameFromLabel(t::kPasswordLabel),
          NameFromLabel(t::kTimeStampLabel), NameFromLabel(t::kLevelLabel), std::string(t::kSaveAsButton),
          std::string(t::kCancelButton)})
      line("dialogtab", name);
    line("word", "mainTitle", t::DocumentTitle("contrato.pdf"));
    line("word", "pageName", t::kPageViewName);
    line("word", "pageTwoOf", t::PageOf("2", "3"));
    line("word", "signButton", t::kSignButton);
    line("word", "cancelButton", t::kCancelButton);
    line("word", "dialogTitle", t::kCertificateDialogTitle);
    line("word", "p12Name", NameFromLabel(t::kPkcs12Label));
    line("word", "passwordName", NameFromLabel(t::kPasswordLabel));
    line("word", "positionName", NameFromLabel(t::kPositionLabel));
    line("word", "drawItem", t::kCornerDrawn);
    line("word", "statusName", t::kStatusLineName);
    line("word", "pkcs12Outcome", t::Pkcs12Outcome(""));
    const std::string hint = t::kDrawStampHint;
    line("word", "drawHintStart", hint.substr(0, hint.find(' ', 10)));
    line("word", "signedPrefix", t::Signed("", "").substr(0, 9));
  }

  // Runs the script on its own session bus; its output, and its status.
  std::string Run(const std::string& mode, const std::string& password, int& status) {
    WriteExpectations();
    // Its own settings, and no card readers: the dialog lists only the file.
    const std::string env = "HOME=" + ShellQuote(dir_ + "/home") +
                            " XDG_CONFIG_HOME=" + ShellQuote(dir_ + "/home/.config") +
                            " GSETTINGS_BACKEND=memory PCSCLITE_CSOCK_NAME=" + ShellQuote(dir_ + "/no-pcscd");
    const std::string command =
        "cd " + ShellQuote(dir_) + " && env " + env + " timeout 240 dbus-run-session -- " + kPython + " " +
        ShellQuote(kScript) + " " + mode + " expected.tsv " + ShellQuote(kBin + "/sellora") + " " +
        ShellQuote(pdf_) + " " + ShellQuote(dir_ + "/firma.p12") + " " + ShellQuote(password) + " 2>&1";
    ShellRun r = RunShell(command, false);
    // Now and then, late in a sanitized run, the program started by the
    // script cannot open the display at all; that says nothing of what is
    // tested here, so such a run is made once more.
    if (r.output.find(app_text::kNoDisplay) != std::string::npos) r = RunShell(command, false);
    status = r.status;
    return r.output;
  }

  std::string dir_;
  std::string pdf_;
};

// Both windows list every control with its role and a Spanish name, Tab
// follows the layout, "Firmar" acts through AT-SPI, a wrong password's
// outcome is announced and the password never shows, and the page reads
// as pdftotext reads it.
TEST_F(Accessibility, ScreenReaderSeesBothWindowsAndThePage) {
  int status = -1;
  const std::string out = Run("tree", "no-es-la-clave", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("FAIL"), std::string::npos) << out;
}

// A whole signature with keys alone, the stamp placed with the arrows.
TEST_F(Accessibility, KeyboardAloneSigns) {
  int status = -1;
  const std::string out = Run("sign", kPassword, status);
  ASSERT_EQ(status, 0) << out;
  const std::string signedCopy = dir_ + "/contrato_firmao.pdf";
  ASSERT_TRUE(fs::exists(signedCopy)) << out;
  const std::string sig = ShellOutput("pdfsig " + ShellQuote(signedCopy) + " 2>&1");
  EXPECT_NE(sig.find("Signature Validation: Signature is Valid."), std::string::npos) << sig;
  EXPECT_NE(sig.find("Total document signed"), std::string::npos) << sig;
}

// At GDK_SCALE=2 on a 1440 x 900 screen the window fits the screen, its
// status line (the dark band at its foot) included.
TEST_F(Accessibility, FitsASmallScreenAtScaleTwo) {
  SELLORA_REQUIRE(Shell("command -v Xvfb import >/dev/null"), "needs Xvfb and ImageMagick");
  const std::string shot = dir_ + "/scaled.png";
  const ShellRun r =
      RunShell("HOME=" + ShellQuote(dir_ + "/home") + " GSETTINGS_BACKEND=memory bash " +
                   ShellQuote(std::string(SELLORA_SOURCE_DIR) + "/tests/app/a11y/scaled_screen.sh") + " " +
                   ShellQuote(SELLORA_SOURCE_DIR) + " " + ShellQuote(kBin + "/sellora") + " " +
                   ShellQuote(pdf_) + " " + ShellQuote(shot),
               false);
  ASSERT_EQ(r.status, 0) << r.output;
  auto value = [&](const std::string& key) {
    const size_t at = r.output.find(key + "=");
    return at == std::string::npos ? -1 : std::atoi(r.output.c_str() + at + key.size() + 1);
  };
  const int x = value("X"), y = value("Y"), w = value("WIDTH"), h = value("HEIGHT");
  ASSERT_GT(w, 0) << r.output;
  EXPECT_GE(x, 0);
  EXPECT_GE(y, 0);
  EXPECT_LE(x + w, 1440) << r.output;
  EXPECT_LE(y + h, 900) << r.output;
  // The status band, 28 logical pixels high at the window's foot.
  const std::string pixel =
      ShellOutput("convert " + ShellQuote(shot) + " -format '%[pixel:p{" + std::to_string(x + 8) + "," +
                  std::to_string(y + h - 6) + "}]' info:");
  EXPECT_NE(pixel.find("(36,48,70)"), std::string::npos) << pixel << " at the foot of " << r.output;
}

// The desktop's larger text (gtk-xft-dpi) makes the toolkit's text larger.
TEST(DesktopTextScale, EnlargesTheText) {
  SELLORA_REQUIRE(std::getenv("DISPLAY") != nullptr, "needs DISPLAY (Xvfb)");
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  GtkSettings* settings = gtk_settings_get_default();
  gint before = 0;
  g_object_get(settings, "gtk-xft-dpi", &before, nullptr);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 100);
  cairo_t* cr = cairo_create(surface);
  auto width = [&] {
    Lx::CGtkCanvas canvas(cr, {400, 100});
    return canvas.MeasureText("Firmar el documento", "system", 12, false, false).width;
  };
  g_object_set(settings, "gtk-xft-dpi", 96 * 1024, nullptr);
  const int32_t normal = width();
  g_object_set(settings, "gtk-xft-dpi", 144 * 1024, nullptr);
  const int32_t large = width();
  g_object_set(settings, "gtk-xft-dpi", before, nullptr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  EXPECT_GT(normal, 0);
  EXPECT_NEAR(large, normal * 1.5, normal * 0.1);
}

}  // namespace
