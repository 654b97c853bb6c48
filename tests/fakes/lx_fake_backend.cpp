// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fakes/lx_fake_backend.h"

#include <algorithm>
#include <stdexcept>

#include "lx/utf8.h"

namespace Lx {
namespace {

// Replaces windows, the main loop, file dialogs and image decoding with in-memory objects that a
// test drives directly. The input helpers build events and send them through Route, which reaches
// the owner window only while the native flag and the owner link are both set. Running a modal
// loop does not wait: it finds the live dialog that owns the given flag and runs one queued
// script. The list of windows, the count of creations to fail and the dialog and loader hooks are
// shared by the whole process, so they outlast a single window or application and carry over until
// changed.
std::vector<FakeWindowImpl*> g_live;
int g_failCreates = 0;
std::function<int32_t(FileDialogRequest&)> g_fileDialog;
std::function<int32_t(FileDialogRequest&)> g_saveDialog;
std::function<bool(const std::string&, ImageRGBA&, std::string&)> g_imageLoader;

Event MouseEvent(EventType type, Point p, MouseButton b, uint32_t mods) {
  Event e;
  e.type = type;
  e.x = p.x;
  e.y = p.y;
  e.button = b;
  e.modifiers = mods;
  return e;
}

Event KeyEvent(EventType type, uint16_t key, uint32_t mods) {
  Event e;
  e.type = type;
  e.key = key;
  e.modifiers = mods;
  return e;
}

// Code points of UTF-8 text (lead-byte rule of lx/utf8.h; never reads past the end).
std::vector<uint32_t> CodePoints(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto lead = static_cast<uint8_t>(s[i]);
    const size_t n = std::min(Utf8CharBytes(lead), s.size() - i);
    // A lead byte of n > 1 keeps its low 7 - n bits, then each following byte adds six. "ñ" is C3
    // B1: 0xC3 & 0x1F = 3, and (3 << 6) | 0x31 = 0xF1. A sequence cut off by the end of the string
    // uses just the bytes that are there.
    uint32_t cp = n == 1 ? lead : lead & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

}  // namespace

// --- FakeWindowImpl

FakeWindowImpl::FakeWindowImpl() { g_live.push_back(this); }

FakeWindowImpl::~FakeWindowImpl() {
  timers.clear();
  owner_ = nullptr;
  native = false;
  // The list holds plain pointers that RunModal follows, so an impl must leave it before its
  // memory goes.
  std::erase(g_live, this);
}

void FakeWindowImpl::FailNextCreates(int count) { g_failCreates = count; }
const std::vector<FakeWindowImpl*>& FakeWindowImpl::Live() { return g_live; }

FakeWindowImpl& FakeWindowImpl::Of(CWindow& w) {
  // The cast gives null both for a window without an impl and for an impl of another type, so both
  // cases throw.
  auto* impl = dynamic_cast<FakeWindowImpl*>(w.Impl());
  if (!impl) throw std::logic_error("window has no fake backend (not created?)");
  return *impl;
}

bool FakeWindowImpl::Create(CWindow* owner, const std::string& t, Size size) {
  // The count is shared by all windows: after FailNextCreates(2) the next two calls fail,
  // whichever windows make them, and the third succeeds. A failed call sets no owner, so later
  // input is dropped.
  if (g_failCreates > 0) {
    --g_failCreates;
    return false;
  }
  owner_ = owner;
  title = t;
  createSize = size;
  native = true;
  return true;
}

void FakeWindowImpl::Close() {
  if (!native || !owner_) return;
  // An owner that answers false to OnClose keeps its window open and its timers running.
  if (owner_->OnClose()) DestroyNative(true);
}

void FakeWindowImpl::Destroy() {
  timers.clear();
  // The owner asked for this itself, so the link is cut first and neither OnDestroy nor Quit
  // follows, unlike in Close.
  owner_ = nullptr;
  DestroyNative(false);
}

// What GTK's "destroy" signal does: cut the links, then tell the owner, and
// end the application when a window that is not a dialog goes.
void FakeWindowImpl::DestroyNative(bool notify) {
  // The owner is kept in a local because the link is cut before OnDestroy runs; a Close or Route
  // made from inside OnDestroy then finds no owner and does nothing. The owner must still exist
  // when OnDestroy returns, since IsDialog is asked afterwards.
  CWindow* owner = owner_;
  owner_ = nullptr;
  native = false;
  shown = false;
  destroyed = true;
  timers.clear();
  if (!notify || !owner) return;
  owner->OnDestroy();
  LxApp* app = LxApp::Current();
  if (!owner->IsDialog() && app && app->Backend()) app->Backend()->Quit(0);
}

void FakeWindowImpl::InvalidateRect(const Rect*) {
  ++invalidateCount;
  // The rectangle is ignored: the whole window is painted again, and lastPaint holds just the
  // latest result.
  if (paintOnInvalidate && native && owner_) lastPaint = Paint();
}

bool FakeWindowImpl::SetTimer(uint32_t id, uint32_t ms) {
  if (!native || id == 0 || ms == 0) return false;
  // Setting an id that is already there replaces its interval. No clock runs; the interval is only
  // stored for tests to read.
  timers[id] = ms;
  return true;
}

void FakeWindowImpl::Route(Event e) {
  if (native && owner_) owner_->RouteEvent(e);
}

void FakeWindowImpl::Move(Point p, uint32_t mods) {
  Route(MouseEvent(EventType::MouseMove, p, MouseButton::Left, mods));
}

void FakeWindowImpl::Leave() { Move({kOutsidePointer, kOutsidePointer}); }

void FakeWindowImpl::Press(Point p, MouseButton b, uint32_t mods) {
  Route(MouseEvent(EventType::ButtonDown, p, b, mods));
}

void FakeWindowImpl::Release(Point p, MouseButton b, uint32_t mods) {
  Route(MouseEvent(EventType::ButtonUp, p, b, mods));
}

void FakeWindowImpl::Click(Point p, MouseButton b, uint32_t mods) {
  Press(p, b, mods);
  // If the press closes the window, Route drops this release.
  Release(p, b, mods);
}

void FakeWindowImpl::DoubleClick(Point p, uint32_t mods) {
  Press(p, MouseButton::Left, mods);
  Release(p, MouseButton::Left, mods);
  Press(p, MouseButton::Left, mods);
  Route(MouseEvent(EventType::DoubleClick, p, MouseButton::Left, mods));
  Release(p, MouseButton::Left, mods);
}

void FakeWindowImpl::Wheel(Point p, int32_t steps, uint32_t mods) {
  Event e = MouseEvent(EventType::Wheel, p, MouseButton::Left, mods);
  e.wheel = steps;
  Route(e);
}

void FakeWindowImpl::PressKey(Key k, uint32_t mods) {
  Route(KeyEvent(EventType::KeyDown, static_cast<uint16_t>(k), mods));
  Route(KeyEvent(EventType::KeyUp, static_cast<uint16_t>(k), mods));
}

void FakeWindowImpl::TypeText(const std::string& utf8, uint32_t mods) {
  for (uint32_t cp : CodePoints(utf8)) {
    Route(KeyEvent(EventType::KeyDown, 0, mods));
    // A Char event carries 16 bits, so U+1F600 yields only the key-down and key-up, as do control
    // characters such as tab (9) and delete (127).
    if (cp >= 32 && cp <= 0xFFFF && cp != 127) {
      Route(KeyEvent(EventType::Char, static_cast<uint16_t>(cp), mods));
    }
    Route(KeyEvent(EventType::KeyUp, 0, mods));
  }
}

void FakeWindowImpl::FocusIn() {
  if (native && owner_) owner_->OnSetFocus();
}

void FakeWindowImpl::FocusOut() {
  if (native && owner_) owner_->OnKillFocus();
}

void FakeWindowImpl::Resize(Size s) {
  if (native && owner_) owner_->SizeChanged(s);
}

void FakeWindowImpl::FireTimer(uint32_t id) {
  // The timer stays registered after firing, so it can fire again until it is killed or the window
  // goes.
  if (native && owner_ && timers.count(id)) owner_->OnTimer(id);
}

RecordingCanvas FakeWindowImpl::Paint() {
  if (!owner_) return RecordingCanvas{};
  const Rect& r = owner_->GetRect();
  RecordingCanvas canvas({r.width, r.height});
  owner_->PaintWindow(canvas);
  return canvas;
}

// --- FakeAppBackend

FakeAppBackend& FakeAppBackend::Get() {
  LxApp* app = LxApp::Current();
  auto* fake = app ? dynamic_cast<FakeAppBackend*>(app->Backend()) : nullptr;
  if (!fake) throw std::logic_error("no current application with a fake backend");
  return *fake;
}

int32_t FakeAppBackend::Run() {
  ++runCount;
  // A Quit from before this run is forgotten; otherwise RunModal would return at once during the
  // new run.
  quitCalled = false;
  exitCode = 0;
  if (mainLoop) mainLoop();
  return exitCode;
}

void FakeAppBackend::Quit(int32_t code) {
  exitCode = code;
  quitCalled = true;
}

bool FakeAppBackend::RunModal(const std::atomic<bool>* done) {
  ++runModalCount;
  // Returning here leaves the queued scripts untouched for a later call.
  if (done->load() || quitCalled) return true;
  CDialog* dialog = nullptr;
  for (FakeWindowImpl* impl : FakeWindowImpl::Live()) {
    auto* d = dynamic_cast<CDialog*>(impl->Owner());
    // The dialog is recognised by the address of its flag, not by the flag's value.
    if (d && d->DoneFlag() == done) dialog = d;
  }
  if (!dialog) {
    if (loopScripts.empty()) return true;
    auto script = std::move(loopScripts.front());
    loopScripts.pop_front();
    script();
    return true;
  }
  if (modalScripts.empty()) return true;
  // The script leaves the queue before it runs, so a dialog it opens takes the next script and not
  // this one again.
  auto script = std::move(modalScripts.front());
  modalScripts.pop_front();
  // If the script of dialog A opens dialog B, currentDialog is B while B's script runs and A again
  // afterwards.
  CDialog* outer = currentDialog;
  currentDialog = dialog;
  script(*dialog);
  currentDialog = outer;
  // The script runs once, and the answer is true even if it left the flag unset.
  return true;
}

// --- the fake platform

namespace {

int32_t FakeOpenFileDialog(FileDialogRequest& request) {
  // Cleared first, so a script that sets nothing cannot pass on the result of an earlier request.
  request.resultPath.clear();
  request.error.clear();
  return g_fileDialog ? g_fileDialog(request) : kFileNotChosen;
}

int32_t FakeSaveFileDialog(FileDialogRequest& request) {
  request.resultPath.clear();
  request.error.clear();
  return g_saveDialog ? g_saveDialog(request) : kFileNotChosen;
}

bool FakeLoadImageFile(const std::string& path, ImageRGBA& image, std::string& loaderError) {
  image = {};
  loaderError.clear();
  return g_imageLoader ? g_imageLoader(path, image, loaderError) : false;
}

// Installed before main, for tests that make windows without an application.
[[maybe_unused]] const bool g_fakePlatformInstalled = (SetPlatform(Fake::MakePlatform()), true);

}  // namespace

namespace Fake {
Platform MakePlatform() {
  Platform platform;
  platform.makeAppBackend = [] { return std::unique_ptr<CAppBackend>(new FakeAppBackend); };
  platform.makeWindowImpl = [] { return std::unique_ptr<CWindowImpl>(new FakeWindowImpl); };
  platform.loadImageFile = FakeLoadImageFile;
  platform.showOpenFileDialog = FakeOpenFileDialog;
  platform.showSaveFileDialog = FakeSaveFileDialog;
  return platform;
}

// The script serves every later call until it is replaced; an empty function brings back the
// cancel answer.
void SetFileDialog(std::function<int32_t(FileDialogRequest&)> script) { g_fileDialog = std::move(script); }
void SetSaveDialog(std::function<int32_t(FileDialogRequest&)> script) { g_saveDialog = std::move(script); }
void SetImageLoader(std::function<bool(const std::string&, ImageRGBA&, std::string&)> loader) {
  g_imageLoader = std::move(loader);
}
}  // namespace Fake

}  // namespace Lx
