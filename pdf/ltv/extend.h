// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Long-term signatures (PAdES, ETSI EN 319 142-1): B-LT adds to a signed PDF
// the validation data of its signatures (their certificate chains, and OCSP
// answers or CRLs for every certificate in them, the signature time-stamps'
// too) in a DSS update; B-LTA then adds a document time-stamp over the
// whole file. Done again over a B-LTA document, it adds the validation data
// of the last document time-stamp and a fresh one (archive renewal).
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/sign/sign_pdf.h"
#include "revocation/revocation_check.h"
#include "tsp/tsa_client.h"

// "b-b", "b-t", "b-lt", "b-lta" (any case).
bool ParseSignatureLevel(std::string_view text, SignatureLevel& level);
// "B-B", "B-T", "B-LT", "B-LTA".
const char* SignatureLevelName(SignatureLevel level);

struct ExtendSettings {
  SignatureLevel level = SignatureLevel::BLT;  // B-LT or B-LTA
  TsaSettings tsa;                             // for the document time-stamp
  RevocationSettings revocation;
  // Signing: a revoked certificate fails the run. Extending a document made
  // earlier: the answer is kept, with a warning.
  bool refuseRevoked = false;
  mode_t mode = 0644;  // permission bits of the copy
  int64_t now = 0;     // when answers must be fresh; 0: the clock
  // What opens an encrypted document (the update is encrypted like it).
  std::string documentPassword;
};

// Writes the extended copy of `sourcePath` under the first free name of
// `outputCandidates`; the source is never changed, and a failure (a
// responder, the time-stamp server) leaves nothing at the output.
SignResult& ExtendPdf(SignResult& result, const std::string& sourcePath,
                      const std::vector<std::string>& outputCandidates, const ExtendSettings& settings);
