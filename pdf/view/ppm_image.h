// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the binary PPM (P6, 8 bits) that pdftoppm writes to a pipe, piece by
// piece as it arrives, straight into the page view's RGBA pixels: no file,
// no encoder, no second copy of the page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/view/document.h"

class CPpmReader {
 public:
  // Images larger than this many pixels are refused (no render width the
  // view asks for comes near it).
  static constexpr int64_t kMaxPixels = int64_t{6000} * 60000;

  // Takes the next bytes of the stream; false once the stream is known to be
  // no PPM of ours (then the rest is ignored).
  bool Feed(const uint8_t* data, size_t size);
  // True when a whole image has arrived.
  bool Complete() const { return state_ == State::kDone; }
  bool Failed() const { return state_ == State::kFailed; }
  // The image, once Complete(); the reader is empty afterwards.
  Lx::Pdf::PageImage Take();

 private:
  enum class State { kHeader, kPixels, kDone, kFailed };
  bool ParseHeader();

  State state_ = State::kHeader;
  std::string header_;
  Lx::Pdf::PageImage image_;
  size_t written_ = 0;  // bytes of image_.pixels filled
  // A pixel split between two pieces.
  uint8_t partial_[3] = {0, 0, 0};
  size_t partialSize_ = 0;
};
