// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Arguments for the poppler-utils tools, built by pure functions so the
// exact words handed to them can be tested without running anything.
#include <cstdint>
#include <string>
#include <vector>

// Render widths accepted by the renderer: below 16 pixels a page is
// unreadable, above 6000 an A4 page already needs about 200 MB of pixels.
inline constexpr int32_t kMinRenderWidth = 16;
inline constexpr int32_t kMaxRenderWidth = 6000;

int32_t ClampRenderWidth(int32_t width);

// A path as an argument that no tool can take for an option: a relative
// path starting with "-" gets "./" in front.
std::string ToolPathWord(const std::string& path);

// Pages whose size pdfinfo is asked for: enough for any document read page
// by page, while opening a huge one stays quick.
inline constexpr int32_t kSizedPages = 2000;

// The arguments of pdfinfo -f 1 -l 2000 PATH: its "Pages:" line gives the
// page count, its "Page N size:" and "Page N rot:" lines the page sizes. A
// protected document's password comes first, as for pdftoppm.
std::vector<std::string> PdfinfoArguments(const std::string& pdfPath, const std::string& password = {});

// The arguments of pdftoppm that render the 1-based page `pageNumber` at
// `width` pixels (already clamped) as a binary PPM on standard output: no
// file, and no encoding the view would only decode again. The crop box is
// rendered, as every viewer shows it and as pdfinfo measures it, so the
// image and the page size in points describe the same area.
// A protected document's password comes first as "-upw PASSWORD": poppler-utils
// take it in no other way, so it shows in the process list while the tool runs.
std::vector<std::string> PdftoppmArguments(const std::string& pdfPath, int32_t pageNumber, int32_t width,
                                           const std::string& password = {});

// Reads the page count from pdfinfo's output: the first line starting with
// "Pages:" and the decimal number after it (leading blanks skipped).
// Returns 0 when there is no such line or no number.
int32_t ParsePdfinfoPages(const std::string& output);

struct PdfinfoPageSize {
  double width = 0;  // points, rotation applied
  double height = 0;
};
// The sizes of pages 1 ... count from "Page N size: W x H pts" and
// "Page N rot: R" lines (R of 90 or 270 swaps W and H); pages without a
// readable line stay 0 x 0. A decimal comma is read as a point.
std::vector<PdfinfoPageSize> ParsePdfinfoPageSizes(const std::string& output, int32_t count);

// The text of the 1-based page `pageNumber` laid out as on the page, on
// standard output: pdftotext's arguments "-q -layout -enc UTF-8 -f N -l N
// PATH -" for RunTool (the path is one argument, "./" before a leading "-").
std::vector<std::string> PdftotextArguments(const std::string& pdfPath, int32_t pageNumber);
