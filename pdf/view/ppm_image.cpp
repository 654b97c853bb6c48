// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/view/ppm_image.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

// The longest header we accept: "P6", three numbers and their separators.
constexpr size_t kMaxHeader = 64;

// The same six characters as isspace in the C locale, but independent of the current locale and
// well defined for negative char values.
bool IsPpmSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f'; }

}  // namespace

// "P6" WS width WS height WS 255 and exactly one whitespace byte; pdftoppm
// writes no comments.
bool CPpmReader::ParseHeader() {
  // Every call parses from the first byte again, so a header cut anywhere needs no saved position.
  // The result true with the state still kHeader means "send more".
  std::string_view text = header_;
  if (text.size() < 2) return true;
  if (text.substr(0, 2) != "P6") {
    state_ = State::kFailed;
    return false;
  }
  size_t at = 2;
  int64_t values[3] = {0, 0, 0};
  for (int64_t& value : values) {
    const size_t start = at;
    while (at < text.size() && IsPpmSpace(text[at])) ++at;
    // Each number needs at least one blank before it; running out of bytes here is no error yet.
    if (at == start && at < text.size()) {
      state_ = State::kFailed;
      return false;
    }
    const size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    // A number touching the end of the buffer is not trusted: "P6 64" may still become "P6 640".
    if (at == text.size()) {
      // The number (or the blank after the last one) may still be arriving.
      if (header_.size() >= kMaxHeader) state_ = State::kFailed;
      return state_ != State::kFailed;
    }
    const auto [end, error] = std::from_chars(text.data() + digits, text.data() + at, value);
    // This catches a missing number (at == digits) and one too large for int64_t.
    if (error != std::errc() || end != text.data() + at || at == digits) {
      state_ = State::kFailed;
      return false;
    }
  }
  if (!IsPpmSpace(text[at])) {
    state_ = State::kFailed;
    return false;
  }
  const int64_t width = values[0], height = values[1];
  // Dividing instead of multiplying keeps the test free of overflow, and height is already at
  // least 1. With a height of 60000 the width may reach 6000. Both sides then also fit in int32_t.
  if (width < 1 || height < 1 || values[2] != 255 || width > kMaxPixels / height) {
    state_ = State::kFailed;
    return false;
  }
  image_.width = static_cast<int32_t>(width);
  image_.height = static_cast<int32_t>(height);
  image_.pixels.resize(static_cast<size_t>(width * height) * 4);
  // The pixel bytes are copied out before header_ is cleared, and the state changes first so that
  // the nested Feed goes to its pixel part.
  const std::string pixels = header_.substr(at + 1);
  header_.clear();
  state_ = State::kPixels;
  return Feed(reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size());
}

bool CPpmReader::Feed(const uint8_t* data, size_t size) {
  if (state_ == State::kFailed) return false;
  if (state_ == State::kDone) return true;  // what follows the image is not ours
  if (state_ == State::kHeader) {
    const size_t room = kMaxHeader - std::min(kMaxHeader, header_.size());
    // Only the header's bytes are taken here; ParseHeader hands the rest back.
    const size_t take = std::min(size, room);
    header_.append(reinterpret_cast<const char*>(data), take);
    const size_t before = header_.size();
    if (!ParseHeader()) return false;
    if (state_ == State::kHeader) {
      // A full buffer leaves no room, so later calls could never finish the header.
      if (before >= kMaxHeader) state_ = State::kFailed;
      return state_ != State::kFailed;
    }
    data += take;
    size -= take;
    // A tiny image may already be complete from the bytes ParseHeader passed on.
    if (size == 0 || state_ != State::kPixels) return state_ != State::kFailed;
  }
  uint8_t* out = image_.pixels.data();
  const size_t total = image_.pixels.size();
  while (size > 0 && written_ < total) {
    // Four bytes give one whole pixel and one byte kept in partial_; the next piece must first
    // supply the other two.
    if (partialSize_ > 0 || size < 3) {
      partial_[partialSize_++] = *data++;
      --size;
      if (partialSize_ == 3) {
        out[written_] = partial_[0];
        out[written_ + 1] = partial_[1];
        out[written_ + 2] = partial_[2];
        out[written_ + 3] = 255;
        written_ += 4;
        partialSize_ = 0;
      }
      continue;
    }
    // The second limit stops surplus bytes from running past the image.
    const size_t whole = std::min(size / 3, (total - written_) / 4);
    for (size_t i = 0; i < whole; ++i, data += 3, written_ += 4) {
      out[written_] = data[0];
      out[written_ + 1] = data[1];
      out[written_ + 2] = data[2];
      out[written_ + 3] = 255;
    }
    size -= whole * 3;
  }
  if (written_ == total) state_ = State::kDone;
  return true;
}

// Gives an empty image unless the state is kDone. The reader is reset in either case, so it can
// start on another stream.
Lx::Pdf::PageImage CPpmReader::Take() {
  Lx::Pdf::PageImage taken;
  if (state_ == State::kDone) taken = std::move(image_);
  *this = CPpmReader();
  return taken;
}
