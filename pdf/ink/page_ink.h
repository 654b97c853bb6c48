// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a page of a PDF draws, as pdftoppm renders it: a coarse bitmap of the
// page as displayed (its crop box, turned), for placing the stamp.
#include <cstddef>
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

// Page `pageIndex` (0-based) of `pdfPath` rendered by pdftoppm; false when it
// cannot be (no pdftoppm, an unreadable page).
bool RenderPageInk(const std::string& pdfPath, size_t pageIndex, PageInk& ink);

// RenderPageInk for the document at `pdfPath`, as SignRequest::stampInk.
StampInkFunction PageInkOf(const std::string& pdfPath);
