// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the certificate dialog asks besides the certificate; the window hands
// in the last run's choices and keeps what the user chose.
#include <string>

#include "pdf/sign/sign_pdf.h"  // SignatureLevel
#include "pdf/sign/stamp.h"
#include "pdf/sign/texts.h"

struct SignFormChoices {
  StampMode stampMode = StampMode::FirstPage;
  std::string pages;  // the page list typed for StampMode::ListedPages ("1, 3, 5-8")
  std::string reason = sign_text::kDefaultReason;
  std::string place;   // empty: the signature states no place
  std::string tsaUrl;  // time-stamp server (RFC 3161); empty: no time-stamp
  // The level a signature with a time-stamp gets: B-T, B-LT or B-LTA (B-B
  // without a server, whatever this says).
  SignatureLevel level = SignatureLevel::BT;
  // Where on the page the stamp goes; kept in memory only, until Sellora
  // closes. Custom: the user draws the rectangle on the page after the
  // certificate dialog.
  StampCorner corner = StampCorner::LowerLeft;
  // The rectangle drawn last (points from the visible page's lower-left
  // corner as shown), offered on the page at the next drawing; `drawn`
  // false until one was drawn.
  StampPosition drawnPosition;
  bool drawn = false;
};
