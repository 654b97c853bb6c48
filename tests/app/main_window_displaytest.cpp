// SPDX-License-Identifier: GPL-3.0-or-later
// The main window in a real X display, driven like a user with xdotool:
// start-up document, paging, page box, keys, minimum size, "Abrir PDF".
// What shows is checked at a few pixels of window captures and through the
// page view's SELLORA_TRACE lines (one per freshly painted page).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/shell.h"
#include "base/temp_files.h"
#include "pdf/view/pdf_view.h"
#include "tests/support/require.h"
#include "tests/support/shell_run.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kBin = std::string(SELLORA_BINARY_DIR) + "/bin";

std::string Output(const std::string& command) { return ShellOutput(command); }

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// A window capture in binary PPM (P6, maxval 255).
struct Capture {
  int width = 0, height = 0;
  std::string data;
  Rgb At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {static_cast<unsigned char>(data[i]), static_cast<unsigned char>(data[i + 1]),
            static_cast<unsigned char>(data[i + 2])};
  }
  bool Near(int x, int y, Rgb want, int tolerance = 12) const {
    const Rgb got = At(x, y);
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
  }
  // Pixels in [x0, x1) x [y0, y1) for which `test` holds.
  template <class Test>
  int Count(int x0, int y0, int x1, int y1, Test test) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += test(At(x, y)) ? 1 : 0;
    return n;
  }
  std::string Crop(int x0, int y0, int x1, int y1) const {
    std::string out;
    for (int y = y0; y < y1; ++y)
      out += data.substr((static_cast<size_t>(y) * width + x0) * 3, (x1 - x0) * 3);
    return out;
  }
};

std::optional<Capture> ParsePpm(const std::string& ppm) {
  std::istringstream in(ppm);
  std::string magic;
  int maxval = 0;
  Capture c;
  if (!(in >> magic >> c.width >> c.height >> maxval) || magic != "P6" || maxval != 255) return std::nullopt;
  in.get();
  c.data = ppm.substr(static_cast<size_t>(in.tellg()));
  if (c.data.size() < static_cast<size_t>(c.width) * c.height * 3) return std::nullopt;
  return c;
}

bool IsRed(Rgb p) { return p.r > 150 && p.g < 110 && p.b < 110; }
bool IsWhite(Rgb p) { return p.r > 225 && p.g > 225 && p.b > 225; }
// Light ink on the dark toolbar (thin antialiased glyphs rarely reach white).
bool IsLight(Rgb p) { return p.r > 140 && p.g > 140 && p.b > 140; }

constexpr Rgb kWindowBackground{245, 247, 251};
constexpr Rgb kViewBackground{226, 230, 238};
constexpr Rgb kPaper{255, 255, 255};
constexpr Rgb kSampleHeaderBand{13, 43, 94};

// One sellora process with its trace log, in a folder of its own.
class SelloraProcess {
 public:
  SelloraProcess(const std::string& workDir, const std::vector<std::string>& args)
      : log_(workDir + "/trace.log") {
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(workDir.c_str()) != 0) _exit(126);
      const int fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, STDERR_FILENO);
      setenv("SELLORA_TRACE", "1", 1);
      setenv("GSETTINGS_BACKEND", "memory", 1);                     // no dconf/dbus under Xvfb
      setenv("XDG_CONFIG_HOME", (workDir + "/config").c_str(), 1);  // settings of this test only
      std::vector<std::string> argv = {kBin + "/sellora"};
      argv.insert(argv.end(), args.begin(), args.end());
      std::vector<char*> raw;
      for (std::string& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      execv(raw[0], raw.data());
      _exit(127);
    }
  }
  ~SelloraProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The window's X id, once it is mapped; empty after 10 s.
  std::string Window() {
    if (window_.empty()) {
      std::istringstream ids(Output("timeout 10 xdotool search --sync --onlyvisible --name 'Sellora$'"));
      ids >> window_;
    }
    return window_;
  }
  // Pages painted so far, in order, from the trace lines.
  std::vector<int> Painted() const {
    std::ifstream in(log_);
    std::vector<int> pages;
    const std::regex line("sellora-trace page_painted page=([0-9]+) ");
    for (std::string text; std::getline(in, text);) {
      std::smatch m;
      if (std::regex_search(text, m, line)) pages.push_back(std::stoi(m[1]));
    }
    return pages;
  }
  // Render widths of the pages painted so far, in order.
  std::vector<int> PaintedWidths() const {
    std::ifstream in(log_);
    std::vector<int> widths;
    const std::regex line("sellora-trace page_painted .* width=([0-9]+)");
    for (std::string text; std::getline(in, text);) {
      std::smatch m;
      if (std::regex_search(text, m, line)) widths.push_back(std::stoi(m[1]));
    }
    return widths;
  }
  std::string Title() {
    std::string title = Output("xdotool getwindowname " + Window());
    while (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
  }
  // Waits until more than `count` pages were painted; the last one, or 0.
  int WaitPainted(size_t count, std::chrono::milliseconds limit = 8000ms) const {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      const std::vector<int> pages = Painted();
      if (pages.size() > count) return pages.back();
      std::this_thread::sleep_for(20ms);
    }
    return 0;
  }
  std::optional<Capture> Grab() {
    return ParsePpm(Output("import -window " + Window() + " -depth 8 ppm:- 2>/dev/null"));
  }
  void Click(int x, int y) {
    Shell("xdotool mousemove --window " + Window() + " " + std::to_string(x) + " " + std::to_string(y) +
          " click 1");
  }
  void Keys(const std::string& keys) {
    Shell("xdotool windowfocus --sync " + Window() + " && xdotool key --delay 20 " + keys);
  }
  void Type(const std::string& text) {
    Shell("xdotool windowfocus --sync " + Window() + " && xdotool type --delay 20 " + ShellQuote(text));
  }
  bool Alive() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
  std::string log_;
  std::string window_;
};

class MainWindowDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = TempBaseDirectory() + "/main_window_display_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    const std::string doc = dir_ + "/doce paginas.pdf";
    Shell(ShellQuote(kBin + "/make_sample_pdf") + " " + ShellQuote(doc) + " --paginas 12");
  }
  static void TearDownTestSuite() {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  void SetUp() override {
    SELLORA_REQUIRE(std::getenv("DISPLAY") != nullptr, "needs DISPLAY (Xvfb)");
    SELLORA_REQUIRE(fs::exists(kBin + "/sellora") && fs::exists(kBin + "/Sellora.pdf"), "sellora not built");
    ASSERT_FALSE(dir_.empty());
    work_ = dir_ + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(work_);
  }
  static std::string TwelvePages() { return dir_ + "/doce paginas.pdf"; }

  // Polls captures until `ready` holds (or 15 s passed: a sanitized build
  // on a loaded machine paints slowly); the last capture.
  template <class Ready>
  static Capture WaitFor(SelloraProcess& app, Ready ready) {
    std::optional<Capture> c;
    for (auto end = std::chrono::steady_clock::now() + 15s; std::chrono::steady_clock::now() < end;) {
      c = app.Grab();
      if (c && ready(*c)) return *c;
      std::this_thread::sleep_for(50ms);
    }
    return c.value_or(Capture{});
  }

  static std::string dir_;
  std::string work_;
};
std::string MainWindowDisplay::dir_;

// Page buttons, as x of their centre from the right edge, at y 68.
constexpr int kFirstFromRight = 308 - 22, kPreviousFromRight = 260 - 22;
constexpr int kNextFromRight = 106 - 22, kLastFromRight = 58 - 22;
constexpr int kPageBoxFromRight = 206 - 45;
constexpr int kToolbarY = 68;

TEST_F(MainWindowDisplay, MissingFileShowsRedStatusAndNoPage) {
  SelloraProcess app(work_, {work_ + "/falta.pdf"});
  ASSERT_FALSE(app.Window().empty());
  const Capture c = WaitFor(app, [](const Capture& c) {
    return c.width == 900 && c.Count(14, c.height - 22, c.width - 230, c.height - 8, IsRed) > 10;
  });
  ASSERT_EQ(c.width, 900);
  EXPECT_GT(c.Count(14, c.height - 22, c.width - 230, c.height - 8, IsRed), 10);
  // No paper in the view: only its background and the grey message.
  EXPECT_TRUE(c.Near(450, 150, kViewBackground, 4));
  EXPECT_EQ(c.Count(28, 114, 872, 300, [](Rgb p) { return p.r == 255 && p.g == 255 && p.b == 255; }), 0);
  // The page buttons are disabled: clicking them paints no page.
  app.Click(900 - kNextFromRight, kToolbarY);
  app.Click(900 - kLastFromRight, kToolbarY);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(app.Painted().empty());
  EXPECT_TRUE(app.Alive());
}

TEST_F(MainWindowDisplay, OpensSampleBesideProgramAndPagesWithButtons) {
  SelloraProcess app(work_, {});  // the working folder holds no Sellora.pdf
  ASSERT_FALSE(app.Window().empty());
  ASSERT_EQ(app.WaitPainted(0), 1);
  const Capture c = WaitFor(app, [](const Capture& c) { return c.Near(400, 150, kSampleHeaderBand, 20); });
  EXPECT_TRUE(c.Near(400, 150, kSampleHeaderBand, 20));  // the sample's title band
  EXPECT_TRUE(c.Near(28 + 30, 300, kPaper, 3));          // the page's left margin
  EXPECT_EQ(c.Count(14, c.height - 22, c.width - 230, c.height - 8, IsRed), 0);
  EXPECT_GT(c.Count(14, c.height - 22, c.width - 230, c.height - 8, IsWhite), 10);  // the path

  app.Click(900 - kPreviousFromRight, kToolbarY);  // disabled on page 1
  app.Click(900 - kNextFromRight, kToolbarY);
  EXPECT_EQ(app.WaitPainted(1), 2);
  app.Click(900 - kLastFromRight, kToolbarY);
  EXPECT_EQ(app.WaitPainted(2), 3);
  app.Click(900 - kNextFromRight, kToolbarY);  // disabled on the last page
  app.Click(900 - kFirstFromRight, kToolbarY);
  EXPECT_EQ(app.WaitPainted(3), 1);
  EXPECT_EQ(app.Painted(), (std::vector<int>{1, 2, 3, 1}));
}

TEST_F(MainWindowDisplay, PageBoxAndKeys) {
  SelloraProcess app(work_, {TwelvePages()});
  ASSERT_FALSE(app.Window().empty());
  ASSERT_EQ(app.WaitPainted(0), 1);
  // The new page reaches the screen before the box is rewritten (and the
  // trace line before either): the box is read from a capture that shows
  // the new page and "page / count" in the box, not the "99" typed.
  const auto view = [](const Capture& c) { return c.Crop(28, 114, 872, 400); };
  const auto paper = [](const Capture& c) { return c.width == 900 && c.Near(28 + 30, 300, kPaper, 3); };
  const auto longText = [](const Capture& c) {
    return c.Count(900 - 206 + 40, 58, 900 - 116 - 6, 78,
                   [](Rgb p) { return p.r < 100 && p.g < 100 && p.b < 100; }) > 5;
  };
  const std::string firstPage = view(WaitFor(app, paper));
  const int boxX = 900 - kPageBoxFromRight;
  app.Click(boxX, kToolbarY);
  app.Keys("ctrl+a");
  app.Type("99");
  app.Keys("Return");
  EXPECT_EQ(app.WaitPainted(1), 12);  // clamped to the last page
  const auto box = [&](const Capture& c) { return c.Crop(900 - 206, 54, 900 - 116, 82); };
  const Capture atLast =
      WaitFor(app, [&](const Capture& c) { return paper(c) && view(c) != firstPage && longText(c); });
  ASSERT_TRUE(longText(atLast)) << "the box never showed the page and the count";
  const std::string lastPage = box(atLast);
  app.Keys("ctrl+a");
  app.Type("abc");
  const std::string typed = box(WaitFor(app, [&](const Capture& c) { return box(c) != lastPage; }));
  EXPECT_NE(typed, lastPage);
  app.Keys("Return");  // letters only restore the box
  EXPECT_EQ(box(WaitFor(app, [&](const Capture& c) { return box(c) == lastPage; })), lastPage);
  EXPECT_EQ(app.Painted().size(), 2u);

  app.Click(450, 400);  // the view takes the keys
  app.Keys("Prior");
  EXPECT_EQ(app.WaitPainted(2), 11);
  app.Keys("Next");
  EXPECT_EQ(app.WaitPainted(3), 12);
  app.Keys("Home");
  EXPECT_EQ(app.WaitPainted(4), 1);
}

TEST_F(MainWindowDisplay, MinimumSizeKeepsControlsAtTheRightEdge) {
  SelloraProcess app(work_, {});
  ASSERT_FALSE(app.Window().empty());
  ASSERT_EQ(app.WaitPainted(0), 1);
  Shell("xdotool windowsize " + app.Window() + " 760 520");
  // The X window is resized before the program repaints: wait for the new layout.
  const Capture c = WaitFor(app, [](const Capture& c) {
    return c.width == 760 && c.height == 520 && c.Near(745, 300, kViewBackground, 3);
  });
  ASSERT_EQ(c.width, 760);
  ASSERT_EQ(c.height, 520);
  // The view keeps 14 pixels to both sides.
  EXPECT_TRUE(c.Near(13, 300, kWindowBackground, 3));
  EXPECT_TRUE(c.Near(14, 300, kViewBackground, 3));
  EXPECT_TRUE(c.Near(745, 300, kViewBackground, 3));
  EXPECT_TRUE(c.Near(746, 300, kWindowBackground, 3));
  // Captions of the page buttons and the white page box, right-aligned.
  const auto caption = [&](int fromRight) {
    return c.Count(760 - fromRight - 22, 53, 760 - fromRight + 22, 83, IsLight);
  };
  for (int fromRight : {kFirstFromRight, kPreviousFromRight, kNextFromRight, kLastFromRight}) {
    EXPECT_GT(caption(fromRight), 4) << fromRight;
  }
  EXPECT_TRUE(c.Near(760 - 206 + 80, 60, kPaper, 3));
  // The zoom buttons keep clear of the page buttons.
  EXPECT_GT(c.Count(232, 53, 262, 83, IsLight), 4);  // "−"
  EXPECT_GT(c.Count(402, 53, 432, 83, IsLight), 4);  // "+"
  // The status band stays at the bottom.
  EXPECT_TRUE(c.Near(5, 515, {36, 48, 70}, 3));
}

TEST_F(MainWindowDisplay, OpensAnotherDocumentThroughTheFileDialog) {
  SelloraProcess app(work_, {});
  ASSERT_FALSE(app.Window().empty());
  ASSERT_EQ(app.WaitPainted(0), 1);
  app.Click(14 + 52, kToolbarY);  // "Abrir PDF"
  std::istringstream ids(
      Output("timeout 10 xdotool search --sync --onlyvisible --name '^Abrir documento PDF$'"));
  std::string dialog;
  ids >> dialog;
  ASSERT_FALSE(dialog.empty());
  std::this_thread::sleep_for(300ms);
  // Typing a path that starts with "/" opens GTK's location entry.
  Shell("xdotool windowfocus --sync " + dialog + " && xdotool type --delay 20 " + ShellQuote(TwelvePages()));
  std::this_thread::sleep_for(300ms);
  Shell("xdotool key --delay 20 Return");
  EXPECT_EQ(app.WaitPainted(1), 1);
  app.Keys("End");  // the view has the focus again; twelve pages now
  EXPECT_EQ(app.WaitPainted(2), 12);
}

// Ctrl+plus renders the page wider; Ctrl+0 goes back to the width-fitted
// image (from the cache); the title names the document.
TEST_F(MainWindowDisplay, ZoomKeysAndTheTitle) {
  SelloraProcess app(work_, {TwelvePages()});
  ASSERT_FALSE(app.Window().empty());
  ASSERT_EQ(app.WaitPainted(0), 1);
  EXPECT_EQ(app.Title(), "doce paginas.pdf — Sellora");
  const int fitted = app.PaintedWidths().back();
  app.Keys("ctrl+plus");
  ASSERT_EQ(app.WaitPainted(1), 1);
  EXPECT_GT(app.PaintedWidths().back(), fitted);
  app.Keys("ctrl+0");
  ASSERT_EQ(app.WaitPainted(2), 1);
  EXPECT_EQ(app.PaintedWidths().back(), fitted);
}

// A truncated file opened over a shown document: the document stays (title,
// pages) and the status line says what is wrong with the file.
TEST_F(MainWindowDisplay, DamagedFileKeepsTheShownDocument) {
  const std::string damaged = work_ + "/cortado.pdf";
  {
    std::ifstream in(TwelvePages(), std::ios::binary);
    std::string head(300, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(damaged, std::ios::binary) << head;
  }
  SelloraProcess app(work_, {TwelvePages()});
  ASSERT_FALSE(app.Window().empty());
  ASSERT_EQ(app.WaitPainted(0), 1);
  app.Keys("ctrl+o");
  std::istringstream ids(
      Output("timeout 10 xdotool search --sync --onlyvisible --name '^Abrir documento PDF$'"));
  std::string dialog;
  ids >> dialog;
  ASSERT_FALSE(dialog.empty());
  std::this_thread::sleep_for(300ms);
  Shell("xdotool windowfocus --sync " + dialog + " && xdotool type --delay 20 " + ShellQuote(damaged));
  std::this_thread::sleep_for(300ms);
  Shell("xdotool key --delay 20 Return");
  const Capture c = WaitFor(app, [](const Capture& c) {
    return c.width == 900 && c.Count(14, c.height - 22, c.width - 230, c.height - 8, IsRed) > 10;
  });
  EXPECT_GT(c.Count(14, c.height - 22, c.width - 230, c.height - 8, IsRed), 10);
  EXPECT_EQ(app.Title(), "doce paginas.pdf — Sellora");
  app.Keys("End");
  EXPECT_EQ(app.WaitPainted(1), 12);
}

// The signatures bar: green for a valid signature whose certificate the
// user's trust folder holds, amber without that folder, red once a byte of
// the signed range changed.
TEST_F(MainWindowDisplay, SignaturesBarShowsEachVerdictInItsColour) {
  const std::string d = work_ + "/";
  ASSERT_TRUE(Shell("cd " + ShellQuote(work_) +
                    " && ( openssl req -x509 -newkey rsa:2048 -nodes -days 30 "
                    "-keyout key.pem -out cert.pem -subj '/CN=Ana Pérez' -utf8 && echo clave > pw && "
                    "openssl pkcs12 -export -inkey key.pem -in cert.pem -out id.p12 -passout file:pw "
                    ") >/dev/null 2>&1"));
  ASSERT_TRUE(
      Shell(ShellQuote(kBin + "/make_sample_pdf") + " " + ShellQuote(d + "doc.pdf") + " --paginas 1"));
  ASSERT_TRUE(Shell(ShellQuote(kBin + "/sellora-cli") + " firmar --p12 " + ShellQuote(d + "id.p12") +
                    " --contrasena-desde " + ShellQuote(d + "pw") + " --salida " +
                    ShellQuote(d + "firmado.pdf") + " " + ShellQuote(d + "doc.pdf") + " >/dev/null"));
  std::string bytes;
  {
    std::ifstream in(d + "firmado.pdf", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bytes[bytes.find("/MediaBox")] ^= 0x20;  // inside the signed range
  std::ofstream(d + "roto.pdf", std::ios::binary) << bytes;

  // Each run reads its settings and trust folder under work_/config.
  struct Case {
    const char* what;
    std::string file;
    bool trusted;
    Rgb colour;
  };
  const Case cases[] = {
      {"valid", d + "firmado.pdf", true, {32, 128, 74}},
      {"broken", d + "roto.pdf", true, {184, 40, 40}},
      {"untrusted", d + "firmado.pdf", false, {146, 88, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string trust = d + "config/sellora/confianza";
    fs::remove_all(trust);
    if (k.trusted) {
      fs::create_directories(trust);
      fs::copy_file(d + "cert.pem", trust + "/cert.pem");
    }
    SelloraProcess app(work_, {k.file});
    ASSERT_FALSE(app.Window().empty());
    const Capture c =
        WaitFor(app, [&](const Capture& c) { return c.width > 0 && c.Near(4, 94, k.colour, 6); });
    ASSERT_GT(c.width, 0);
    // The band spans the width under the toolbar, with light text on it.
    EXPECT_TRUE(c.Near(4, 94, k.colour, 6));
    EXPECT_TRUE(c.Near(c.width - 4, 112, k.colour, 6));
    EXPECT_GT(c.Count(12, 92, 400, 114, IsLight), 30);
    // The page view moved down below it.
    EXPECT_FALSE(c.Near(450, 118, k.colour, 30));
  }
}

// "Firmar" clicked the moment the file chooser closes (while the new
// document is still being read) opens the certificate dialog every time:
// the press waits in the queue behind the reading and is handled after it.
TEST_F(MainWindowDisplay, ClickRightAfterTheChooserIsNotLost) {
  SelloraProcess app(work_, {});
  ASSERT_FALSE(app.Window().empty());
  ASSERT_EQ(app.WaitPainted(0), 1);
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    app.Keys("ctrl+o");
    std::istringstream ids(
        Output("timeout 10 xdotool search --sync --onlyvisible --name '^Abrir documento PDF$'"));
    std::string chooser;
    ids >> chooser;
    ASSERT_FALSE(chooser.empty());
    std::this_thread::sleep_for(300ms);
    Shell("xdotool windowfocus --sync " + chooser + " && xdotool type --delay 20 " +
          ShellQuote(TwelvePages()));
    std::this_thread::sleep_for(300ms);
    // Return; the moment the chooser is off the screen, the click on
    // "Firmar" (centre 174, 68).
    Shell("xdotool key Return");
    for (int i = 0; i < 200 && !Output("xdotool search --onlyvisible --name '^Abrir documento PDF$'").empty();
         ++i) {
      std::this_thread::sleep_for(5ms);
    }
    Shell("xdotool mousemove --window " + app.Window() + " 174 68 click 1");
    std::istringstream found(Output(
        "timeout 8 xdotool search --sync --onlyvisible --name '^Seleccione el certificado de firma$'"));
    std::string dialog;
    found >> dialog;
    ASSERT_FALSE(dialog.empty()) << "the click on Firmar was lost";
    Shell("xdotool windowfocus --sync " + dialog + " key Escape");
    for (int i = 0;
         i < 100 &&
         !Output("xdotool search --onlyvisible --name '^Seleccione el certificado de firma$'").empty();
         ++i) {
      std::this_thread::sleep_for(50ms);
    }
  }
}

// With GDK_SCALE=2 the page is rendered at twice the pixels (sharp, not
// blown up) of its logical width; the window, which fits the screen, may
// be smaller in logical pixels than at scale 1.
TEST_F(MainWindowDisplay, PagesRenderAtTheWindowScale) {
  for (int scale = 1; scale <= 2; ++scale) {
    setenv("GDK_SCALE", std::to_string(scale).c_str(), 1);
    SelloraProcess app(work_, {TwelvePages()});
    unsetenv("GDK_SCALE");
    ASSERT_FALSE(app.Window().empty());
    ASSERT_EQ(app.WaitPainted(0), 1);
    const int width = app.PaintedWidths().back();
    const std::string geometry = Output("xdotool getwindowgeometry --shell " + app.Window());
    std::smatch w, h;
    ASSERT_TRUE(std::regex_search(geometry, w, std::regex("WIDTH=([0-9]+)"))) << geometry;
    ASSERT_TRUE(std::regex_search(geometry, h, std::regex("HEIGHT=([0-9]+)"))) << geometry;
    const int logicalWidth = std::stoi(w[1]) / scale, logicalHeight = std::stoi(h[1]) / scale;
    // The view as the main window lays it out: 14 pixels in, below the toolbar.
    const int expected =
        Lx::CPdfView::RenderWidthFor({14, 100, logicalWidth - 28, logicalHeight - 136}, scale);
    EXPECT_NEAR(width, expected, 16) << "scale " << scale;  // render widths snap to 16 pixels
    EXPECT_GT(width, (logicalWidth - 80) * scale) << "scale " << scale;
  }
}

}  // namespace
