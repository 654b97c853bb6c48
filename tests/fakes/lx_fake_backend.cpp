#include "tests/fakes/lx_fake_backend.h"
namespace Lx {
namespace { std::vector<FakeWindowImpl*> g_live; }
FakeWindowImpl::FakeWindowImpl() { g_live.push_back(this); }
FakeWindowImpl::~FakeWindowImpl() { std::erase(g_live, this); }
bool FakeWindowImpl::Create(CWindow* o, const std::string& t, Size s) { owner_ = o; title = t; createSize = s; native = true; return true; }
void FakeWindowImpl::Close() {}
void FakeWindowImpl::Destroy() {}
void FakeWindowImpl::InvalidateRect(const Rect*) { ++invalidateCount; }
bool FakeWindowImpl::SetTimer(uint32_t id, uint32_t ms) { timers[id] = ms; return true; }
void FakeWindowImpl::Route(Event) {}
void FakeWindowImpl::Move(Point, uint32_t) {}
void FakeWindowImpl::Leave() {}
void FakeWindowImpl::Press(Point, MouseButton, uint32_t) {}
void FakeWindowImpl::Release(Point, MouseButton, uint32_t) {}
void FakeWindowImpl::Click(Point, MouseButton, uint32_t) {}
void FakeWindowImpl::DoubleClick(Point, uint32_t) {}
void FakeWindowImpl::Wheel(Point, int32_t, uint32_t) {}
void FakeWindowImpl::PressKey(Key, uint32_t) {}
void FakeWindowImpl::TypeText(const std::string&, uint32_t) {}
void FakeWindowImpl::FocusIn() {}
void FakeWindowImpl::FocusOut() {}
void FakeWindowImpl::Resize(Size) {}
void FakeWindowImpl::FireTimer(uint32_t) {}
RecordingCanvas FakeWindowImpl::Paint() { return RecordingCanvas{}; }
void FakeWindowImpl::FailNextCreates(int) {}
FakeWindowImpl& FakeWindowImpl::Of(CWindow& w) { return *static_cast<FakeWindowImpl*>(w.Impl()); }
const std::vector<FakeWindowImpl*>& FakeWindowImpl::Live() { return g_live; }
void FakeWindowImpl::DestroyNative(bool) {}
int32_t FakeAppBackend::Run() { return exitCode; }
void FakeAppBackend::Quit(int32_t c) { exitCode = c; quitCalled = true; }
bool FakeAppBackend::RunModal(const std::atomic<bool>*) { return true; }
FakeAppBackend& FakeAppBackend::Get() { return *static_cast<FakeAppBackend*>(LxApp::Current()->Backend()); }
CAppBackend* CreateAppBackend() { return new FakeAppBackend; }
CWindowImpl* CreateWindowImpl() { return new FakeWindowImpl; }
int32_t ShowOpenFileDialog(FileDialogRequest&) { return kFileNotChosen; }
bool LoadImageFile(const std::string&, ImageRGBA&, std::string&) { return false; }
namespace Fake {
void SetFileDialog(std::function<int32_t(FileDialogRequest&)>) {}
void SetImageLoader(std::function<bool(const std::string&, ImageRGBA&, std::string&)>) {}
}
}  // namespace Lx
