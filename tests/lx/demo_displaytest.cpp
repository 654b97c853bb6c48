// SPDX-License-Identifier: GPL-3.0-or-later
// lx_demo on the real GTK backend under X, driven with xdotool and checked
// through its standard output and screenshots (ImageMagick's import).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "lx/app.h"
#include "lx/geometry.h"
#include "tests/support/require.h"
#include "tests/support/shell_run.h"

// Last: Xlib defines macros (None, Status) that clash with other headers.
#include <X11/Xlib.h>

namespace Lx {
namespace {

using namespace std::chrono_literals;

const std::string kDemo = std::string(SELLORA_BINARY_DIR) + "/bin/lx_demo";

std::string Sh(const std::string& cmd) { return ShellOutput(cmd); }

// The demo process with its standard output on a pipe.
class Demo {
 public:
  explicit Demo(bool withDisplay = true) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      close(fds[1]);
      if (!withDisplay) unsetenv("DISPLAY");
      execl(kDemo.c_str(), kDemo.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
  }
  ~Demo() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  // Reads output until a line equal to `line` arrives; false on timeout or EOF.
  bool WaitLine(const std::string& line, std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
      for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
        const std::string got = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        seen_ += got + "\n";
        if (got == line) return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buf[256];
      const ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) return false;
      buffer_.append(buf, static_cast<size_t>(n));
    }
  }
  std::optional<int> WaitExit(std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }
  const std::string& Seen() const { return seen_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
  std::string buffer_;
  std::string seen_;
};

struct XWindow {
  unsigned long id = 0;
  Point pos;
};

bool ReadPosition(XWindow& w) {
  const std::string geo = Sh("xdotool getwindowgeometry " + std::to_string(w.id));
  int x = 0, y = 0;
  const size_t at = geo.find("Position: ");
  if (at == std::string::npos || std::sscanf(geo.c_str() + at, "Position: %d,%d", &x, &y) != 2) return false;
  w.pos = {x, y};
  return true;
}

std::optional<XWindow> FindWindow(const std::string& title) {
  const std::string id =
      Sh("timeout 10 xdotool search --sync --name '^" + title + "$' 2>/dev/null | head -n1");
  if (id.empty()) return std::nullopt;
  XWindow w;
  w.id = std::stoul(id);
  if (!ReadPosition(w)) return std::nullopt;
  return w;
}

void Focus(const XWindow& w) { Sh("xdotool windowfocus --sync " + std::to_string(w.id) + " 2>/dev/null"); }

// "mousemove --sync" waits for the pointer to change place, so first step
// one pixel aside: the final move then always is a real motion.
void MoveTo(const XWindow& w, Point p) {
  const std::string x = std::to_string(w.pos.x + p.x), y = std::to_string(w.pos.y + p.y);
  Sh("xdotool mousemove " + std::to_string(w.pos.x + p.x + 1) + " " + y + " mousemove --sync " + x + " " + y);
}

void ClickAt(const XWindow& w, Point p) {
  MoveTo(w, p);
  Sh("xdotool click 1");
}

// The frame's close button: WM_DELETE_WINDOW, as a window manager sends it.
void CloseThroughFrame(const XWindow& w) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w.id;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w.id, False, NoEventMask, &e);
  XFlush(d);
  XCloseDisplay(d);
}

// One file per test process: ctest runs the tests of this file side by
// side, each on its own display, and a shared file mixed their pictures.
const std::string& ShotPath() {
  static const std::string path =
      std::string(SELLORA_BINARY_DIR) + "/lx_demo_shot." + std::to_string(getpid()) + ".png";
  return path;
}

std::string Screenshot() {
  Sh("import -window root " + ShotPath());
  return ShotPath();
}

Color PixelOf(const std::string& shot, Point p) {
  const std::string raw = Sh("convert " + shot + " -crop 1x1+" + std::to_string(p.x) + "+" +
                             std::to_string(p.y) + " -depth 8 rgb:-");
  if (raw.size() < 3) return {0, 0, 0, 0};
  return {static_cast<uint8_t>(raw[0]), static_cast<uint8_t>(raw[1]), static_cast<uint8_t>(raw[2]), 255};
}

// Darkest grey level in a region (0 black .. 255 white).
int DarkestIn(const std::string& shot, Rect r) {
  const std::string raw =
      Sh("convert " + shot + " -crop " + std::to_string(r.width) + "x" + std::to_string(r.height) + "+" +
         std::to_string(r.x) + "+" + std::to_string(r.y) + " -colorspace gray -depth 8 gray:-");
  int darkest = 255;
  for (char c : raw) darkest = std::min(darkest, static_cast<int>(static_cast<uint8_t>(c)));
  return raw.empty() ? -1 : darkest;
}

Point Abs(const XWindow& w, Point p) { return {w.pos.x + p.x, w.pos.y + p.y}; }

// The colour at `p` once it is `want`, or the last one seen after 10 s: the
// pointer reaches the spot before the demo has repainted for it.
Color WaitPixel(Point p, Color want, std::chrono::milliseconds timeout = 10s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  Color got = PixelOf(Screenshot(), p);
  while (got != want && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(20ms);
    got = PixelOf(Screenshot(), p);
  }
  return got;
}

// "ready" is printed while the controls are built, before the window is
// mapped: wait until a spot of the window shows its background colour.
// The window may be found before it is centred, so its place is read again
// on every try.
bool WaitPainted(XWindow& w, Point spot, std::chrono::milliseconds timeout = 10s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (ReadPosition(w) && PixelOf(Screenshot(), Abs(w, spot)) == Color{240, 240, 240, 255}) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// Layout of lx_demo's main window.
constexpr Point kSaludarFace{30, 24};  // inside the button, away from the caption
constexpr Point kEdit{60, 97};
constexpr Rect kEditText{25, 85, 200, 24};
constexpr Point kDialogo{90, 158};

class DemoDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SELLORA_REQUIRE(std::getenv("DISPLAY") != nullptr, "DISPLAY is not set");
    demo_.emplace();
    ASSERT_TRUE(demo_->WaitLine("ready")) << demo_->Seen();
    auto w = FindWindow("Lx demo");
    ASSERT_TRUE(w) << "main window not found";
    main_ = *w;
    ASSERT_TRUE(WaitPainted(main_, {470, 250})) << "main window never painted";
    // Park the pointer away from the window so nothing starts hovered.
    Sh("xdotool mousemove 0 0");
  }
  void TearDown() override { std::remove(ShotPath().c_str()); }
  XWindow OpenDialog() {
    ClickAt(main_, kDialogo);
    EXPECT_TRUE(demo_->WaitLine("dialog open")) << demo_->Seen();
    auto d = FindWindow("Lx dialogo");
    EXPECT_TRUE(d) << "dialog not found";
    if (d) {
      EXPECT_TRUE(WaitPainted(*d, {310, 150})) << "dialog never painted";
    }
    return d.value_or(XWindow{});
  }

  std::optional<Demo> demo_;
  XWindow main_;
};

TEST(DemoNoDisplayTest, ExitsWithOneAndExplains) {
  Demo demo(/*withDisplay=*/false);
  EXPECT_TRUE(demo.WaitLine(kNoDisplayMessage)) << demo.Seen();
  EXPECT_EQ(demo.WaitExit(), 1);
}

TEST_F(DemoDisplayTest, HoverChangesButtonFaceAndTypedTextAppears) {
  constexpr Color kFace{240, 240, 242, 255}, kHoverFace{229, 233, 240, 255};
  EXPECT_EQ(WaitPixel(Abs(main_, kSaludarFace), kFace), kFace);
  MoveTo(main_, kSaludarFace);
  EXPECT_EQ(WaitPixel(Abs(main_, kSaludarFace), kHoverFace), kHoverFace);

  Focus(main_);
  ClickAt(main_, kEdit);
  Sh("xdotool type --delay 20 'Hola Lx'");
  ASSERT_TRUE(demo_->WaitLine("text Hola Lx")) << demo_->Seen();
  MoveTo(main_, kSaludarFace);  // hovered button and typed text in one picture
  EXPECT_EQ(WaitPixel(Abs(main_, kSaludarFace), kHoverFace), kHoverFace);
  const std::string shot = Screenshot();
  EXPECT_LT(DarkestIn(shot, {main_.pos.x + kEditText.x, main_.pos.y + kEditText.y, kEditText.width,
                             kEditText.height}),
            80)
      << "typed text drawn in the edit";
  if (const char* keep = std::getenv("LX_DEMO_SCREENSHOT")) {
    Sh("convert " + shot + " -crop 480x260+" + std::to_string(main_.pos.x) + "+" +
       std::to_string(main_.pos.y) + " +repage " + keep);
  }
  Sh("xdotool key Return");
  EXPECT_TRUE(demo_->WaitLine("enter Hola Lx")) << demo_->Seen();
}

TEST_F(DemoDisplayTest, DialogNestedLoopReturnsAcceptCancelAndClose) {
  struct Case {
    const char* how;
    const char* expected;
  };
  for (const Case& c : {Case{"Return", "dialog result 1"}, Case{"Escape", "dialog result 2"},
                        Case{"frame", "dialog result 0"}, Case{"Aceptar", "dialog result 1"}}) {
    const XWindow dialog = OpenDialog();
    ASSERT_NE(dialog.id, 0u) << c.how;
    const std::string how = c.how;
    if (how == "frame") {
      CloseThroughFrame(dialog);
    } else if (how == "Aceptar") {
      ClickAt(dialog, {80, 118});
    } else {
      Focus(dialog);
      Sh("xdotool key " + how);
    }
    EXPECT_TRUE(demo_->WaitLine(c.expected)) << c.how << "\n" << demo_->Seen();
  }
  // The main loop is still running: the main window still reacts.
  ClickAt(main_, kSaludarFace);
  EXPECT_TRUE(demo_->WaitLine("click Saludar")) << demo_->Seen();
}

TEST_F(DemoDisplayTest, ClosingMainWindowWhileDialogIsOpenExitsWithZero) {
  const XWindow dialog = OpenDialog();
  ASSERT_NE(dialog.id, 0u);
  CloseThroughFrame(main_);
  EXPECT_TRUE(demo_->WaitLine("dialog result 0")) << demo_->Seen();
  EXPECT_TRUE(demo_->WaitLine("exit 0")) << demo_->Seen();
  EXPECT_EQ(demo_->WaitExit(), 0);
}

}  // namespace
}  // namespace Lx
