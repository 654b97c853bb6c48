#include "tests/fakes/lx_recording_canvas.h"
namespace Lx {
CanvasOp& RecordingCanvas::Record(OpKind kind, std::string line) {
    ops_.push_back({});
    ops_.back().kind = kind;
    ops_.back().line = std::move(line);
    return ops_.back();
}
void RecordingCanvas::FillRect(const Rect& r, Color c) { auto& o = Record(OpKind::FillRect, ""); o.rect = r; o.color = c; }
void RecordingCanvas::DrawRect(const Rect&, Color, float) {}
void RecordingCanvas::FillRoundRect(const Rect&, Color, float) {}
void RecordingCanvas::DrawRoundRect(const Rect&, Color, float, float) {}
void RecordingCanvas::FillEllipse(const Rect&, Color) {}
void RecordingCanvas::DrawEllipse(const Rect&, Color, float) {}
void RecordingCanvas::DrawLine(Point, Point, Color, float) {}
void RecordingCanvas::DrawText(const std::string&, Point, Color, const std::string&, int32_t, bool, bool) {}
Size RecordingCanvas::MeasureText(const std::string& t, const std::string&, int32_t s, bool, bool) { return TextSize(t, s); }
void RecordingCanvas::Save() {}
void RecordingCanvas::Restore() {}
void RecordingCanvas::Translate(float, float) {}
void RecordingCanvas::Scale(float, float) {}
void RecordingCanvas::ClipRect(const Rect&) {}
void RecordingCanvas::ClearRect(const Rect&) {}
bool RecordingCanvas::DrawImageRGBA(const uint8_t*, int32_t, int32_t, const Rect&) { return imagesSupported; }
bool RecordingCanvas::DrawImageFile(const std::string&, const Rect&) { return imagesSupported; }
void RecordingCanvas::FillGradientRect(const Rect&, Color, Color, float) {}
Size RecordingCanvas::TextSize(const std::string& t, int32_t s) { return t.empty() ? Size{} : Size{int32_t(t.size()) * (s / 2 > 1 ? s / 2 : 1), s}; }
std::vector<CanvasOp> RecordingCanvas::OfKind(OpKind k) const { std::vector<CanvasOp> v; for (auto& o : ops_) if (o.kind == k) v.push_back(o); return v; }
std::vector<std::string> RecordingCanvas::Texts() const { return {}; }
std::vector<std::string> RecordingCanvas::Lines() const { return {}; }
std::string RecordingCanvas::Log() const { return {}; }
std::string ColorHex(Color) { return {}; }
}  // namespace Lx
