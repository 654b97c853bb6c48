// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a page of a PDF draws, as pdftoppm renders it: a coarse bitmap of the
// page as displayed (its crop box, turned), for placing the stamp.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "pdf/sign/stamp_placement.h"

// Pixels per inch of the map: a few points per pixel, enough to see lines of text.
inline constexpr int kPageInkResolution = 36;
// Grey levels below this are ink (anti-aliased text edges included).
inline constexpr int kPageInkThreshold = 224;

// A binary PGM (P5, 8-bit) as ink; false for anything else. Never reads past
// `bytes`.
bool ParsePgmInk(std::string_view bytes, PageInk& ink);

// Splits binary PGM images written one after another, as pdftoppm writes the
// pages of a range to a pipe, from bytes fed as they come. Holds at most one
// image that is still arriving.
class PgmInkSplitter {
 public:
  using Take = std::function<void(const PageInk& ink)>;
  // Appends `bytes` and hands `take` every image they complete, in order.
  // False once the stream held something that is no 8-bit PGM: nothing is
  // taken after that.
  bool Feed(std::string_view bytes, const Take& take);
  // Bytes of an image begun but not complete.
  size_t Pending() const { return pending_.size(); }

 private:
  std::string pending_;
  bool broken_ = false;
};

// Pages `first` to `last` (0-based, inclusive) of `pdfPath` rendered by one
// pdftoppm run and handed to `take` in order, each as soon as it is read;
// the number of pages taken (fewer when pdftoppm is missing or stops early:
// an unreadable document, a range past its end).
size_t RenderPagesInk(const std::string& pdfPath, size_t first, size_t last, const PageInkTaker& take);
// One page; false when it cannot be rendered.
bool RenderPageInk(const std::string& pdfPath, size_t pageIndex, PageInk& ink);

// The ink of the document at `pdfPath`, as SignRequest::stampInk: one
// pdftoppm run for each stretch of the pages asked (pages a few apart share
// a run).
StampInkFunction PageInkOf(const std::string& pdfPath);
