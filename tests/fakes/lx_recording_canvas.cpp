// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fakes/lx_recording_canvas.h"

#include <algorithm>
#include <charconv>

#include "lx/utf8.h"

namespace Lx {
namespace {

// Turns drawing calls into a list of operations, each with its arguments, a text line and the clip
// in force, instead of drawing pixels. The drawing methods go through Record, which stamps the
// current clip, and then fill in the fields their kind uses. Save, Restore and ClipRect keep that
// clip up to date, so their order decides what later operations carry. The query methods return
// copies built from the list, in recording order.
std::string Num(double v) {
  char buf[32];
  // Writes the shortest text that reads back as the same double, whatever the locale: 2.0 gives
  // "2" and 1.5 gives "1.5". A float argument is widened first, so 0.1f gives
  // "0.10000000149011612".
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string RectText(const Rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

std::string PointText(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// Sums are taken in 64 bits so that a position plus a width cannot overflow. 0,0,10,10 with
// 5,5,10,10 gives 5,5,5,5; rectangles that do not meet get a zero width or height, never a
// negative one.
Rect Intersect(const Rect& a, const Rect& b) {
  const int64_t x0 = std::max<int64_t>(a.x, b.x), y0 = std::max<int64_t>(a.y, b.y);
  const int64_t x1 = std::min<int64_t>(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  const int64_t y1 = std::min<int64_t>(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  return {static_cast<int32_t>(x0), static_cast<int32_t>(y0),
          static_cast<int32_t>(std::max<int64_t>(0, x1 - x0)),
          static_cast<int32_t>(std::max<int64_t>(0, y1 - y0))};
}

}  // namespace

std::string ColorHex(Color c) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s = "#";
  for (uint8_t v : {c.r, c.g, c.b, c.a}) {
    // High digit first, with leading zeros kept: 10 becomes "0a", so the result always has nine
    // characters.
    s += kDigits[v >> 4];
    s += kDigits[v & 0xF];
  }
  return s;
}

Size RecordingCanvas::TextSize(const std::string& text, int32_t size) {
  if (text.empty()) return {};
  // Half the size is an integer division: "Aceptar" at 13 is 7 * 6 = 42 wide and 13 high. The
  // floor of 1 keeps text at size 1 from measuring zero wide.
  return {Utf8Length(text) * std::max(1, size / 2), size};
}

// The returned reference points into ops_ and holds only until the next Record, which may move the
// vector, so callers fill in their fields at once.
CanvasOp& RecordingCanvas::Record(OpKind kind, std::string line) {
  CanvasOp op;
  op.kind = kind;
  op.line = std::move(line);
  op.clipped = current_.clipped;
  op.clip = current_.clip;
  ops_.push_back(std::move(op));
  return ops_.back();
}

void RecordingCanvas::FillRect(const Rect& r, Color c) {
  auto& o = Record(OpKind::FillRect, "FillRect " + RectText(r) + " " + ColorHex(c));
  o.rect = r;
  o.color = c;
}

void RecordingCanvas::DrawRect(const Rect& r, Color c, float lw) {
  auto& o = Record(OpKind::DrawRect, "DrawRect " + RectText(r) + " " + ColorHex(c) + " " + Num(lw));
  o.rect = r;
  o.color = c;
  o.lineWidth = lw;
}

void RecordingCanvas::FillRoundRect(const Rect& r, Color c, float radius) {
  auto& o =
      Record(OpKind::FillRoundRect, "FillRoundRect " + RectText(r) + " " + ColorHex(c) + " r" + Num(radius));
  o.rect = r;
  o.color = c;
  o.radius = radius;
}

void RecordingCanvas::DrawRoundRect(const Rect& r, Color c, float radius, float lw) {
  auto& o = Record(OpKind::DrawRoundRect,
                   "DrawRoundRect " + RectText(r) + " " + ColorHex(c) + " r" + Num(radius) + " " + Num(lw));
  o.rect = r;
  o.color = c;
  o.radius = radius;
  o.lineWidth = lw;
}

void RecordingCanvas::FillEllipse(const Rect& r, Color c) {
  auto& o = Record(OpKind::FillEllipse, "FillEllipse " + RectText(r) + " " + ColorHex(c));
  o.rect = r;
  o.color = c;
}

void RecordingCanvas::DrawEllipse(const Rect& r, Color c, float lw) {
  auto& o = Record(OpKind::DrawEllipse, "DrawEllipse " + RectText(r) + " " + ColorHex(c) + " " + Num(lw));
  o.rect = r;
  o.color = c;
  o.lineWidth = lw;
}

void RecordingCanvas::DrawLine(Point from, Point to, Color c, float lw) {
  auto& o = Record(OpKind::DrawLine,
                   "DrawLine " + PointText(from) + " " + PointText(to) + " " + ColorHex(c) + " " + Num(lw));
  o.from = from;
  o.to = to;
  o.color = c;
  o.lineWidth = lw;
}

void RecordingCanvas::DrawText(const std::string& text, Point at, Color c, const std::string& family,
                               int32_t size, bool bold, bool italic) {
  // Empty text leaves no operation at all, so it is missing from Texts and Lines too.
  if (text.empty()) return;
  auto& o = Record(OpKind::DrawText, "DrawText \"" + text + "\" " + PointText(at) + " " + ColorHex(c) + " " +
                                         family + " " + std::to_string(size) + (bold ? " bold" : "") +
                                         (italic ? " italic" : ""));
  o.text = text;
  o.from = at;
  o.color = c;
  o.family = family;
  o.size = size;
  o.bold = bold;
  o.italic = italic;
}

Size RecordingCanvas::MeasureText(const std::string& text, const std::string&, int32_t size, bool, bool) {
  // Family, bold and italic do not count, so bold text measures the same as regular text.
  return TextSize(text, size);
}

void RecordingCanvas::Save() {
  Record(OpKind::Save, "Save");
  // Only the clip is saved; translation and scale are not part of the state.
  stack_.push_back(current_);
}

void RecordingCanvas::Restore() {
  if (stack_.empty()) return;  // unmatched: changes nothing
  current_ = stack_.back();
  stack_.pop_back();
  // Recorded after the pop, so the operation carries the clip that is in force again. An unmatched
  // call leaves no operation.
  Record(OpKind::Restore, "Restore");
}

void RecordingCanvas::Translate(float dx, float dy) {
  // Only logged: later rectangles, points and clips are recorded exactly as passed, without this
  // offset.
  auto& o = Record(OpKind::Translate, "Translate " + Num(dx) + "," + Num(dy));
  o.fx = dx;
  o.fy = dy;
}

void RecordingCanvas::Scale(float sx, float sy) {
  auto& o = Record(OpKind::Scale, "Scale " + Num(sx) + "," + Num(sy));
  o.fx = sx;
  o.fy = sy;
}

void RecordingCanvas::ClipRect(const Rect& r) {
  // A clip can only shrink until Restore. The state changes before Record, so this operation
  // already carries the new clip: after 0,0,10,10, clipping to 5,5,10,10 records that as rect and
  // 5,5,5,5 as clip.
  current_.clip = current_.clipped ? Intersect(current_.clip, r) : r;
  current_.clipped = true;
  Record(OpKind::ClipRect, "ClipRect " + RectText(r)).rect = r;
}

void RecordingCanvas::ClearRect(const Rect& r) {
  Record(OpKind::ClearRect, "ClearRect " + RectText(r)).rect = r;
}

bool RecordingCanvas::DrawImageRGBA(const uint8_t* pixels, int32_t width, int32_t height, const Rect& dst) {
  // A refused image records nothing. The pixels are checked for null but not read or kept, so
  // tests can compare only the sizes and the destination.
  if (!imagesSupported || !pixels || width < 1 || height < 1 || dst.width < 1 || dst.height < 1) return false;
  auto& o = Record(OpKind::DrawImageRGBA, "DrawImageRGBA " + std::to_string(width) + "x" +
                                              std::to_string(height) + " " + RectText(dst));
  o.rect = dst;
  o.imageWidth = width;
  o.imageHeight = height;
  return true;
}

bool RecordingCanvas::DrawImageFile(const std::string& path, const Rect& dst) {
  // The file is not opened, so a path that does not exist still succeeds.
  if (!imagesSupported || path.empty() || dst.width < 1 || dst.height < 1) return false;
  auto& o = Record(OpKind::DrawImageFile, "DrawImageFile " + path + " " + RectText(dst));
  o.rect = dst;
  o.text = path;
  return true;
}

void RecordingCanvas::FillGradientRect(const Rect& r, Color start, Color end, float angle) {
  auto& o = Record(OpKind::FillGradientRect, "FillGradientRect " + RectText(r) + " " + ColorHex(start) + " " +
                                                 ColorHex(end) + " " + Num(angle));
  o.rect = r;
  o.color = start;
  o.color2 = end;
  o.fx = angle;
}

std::vector<CanvasOp> RecordingCanvas::OfKind(OpKind kind) const {
  std::vector<CanvasOp> out;
  for (const CanvasOp& o : ops_) {
    if (o.kind == kind) out.push_back(o);
  }
  return out;
}

std::vector<std::string> RecordingCanvas::Texts() const {
  std::vector<std::string> out;
  for (const CanvasOp& o : ops_) {
    if (o.kind == OpKind::DrawText) out.push_back(o.text);
  }
  return out;
}

std::vector<std::string> RecordingCanvas::Lines() const {
  std::vector<std::string> out;
  for (const CanvasOp& o : ops_) out.push_back(o.line);
  return out;
}

std::string RecordingCanvas::Log() const {
  std::string out;
  for (const CanvasOp& o : ops_) {
    // Every line starts with its operation name, so out is empty only before the first one;
    // newlines go between lines and none at the end.
    if (!out.empty()) out += "\n";
    out += o.line;
  }
  return out;
}

}  // namespace Lx
