// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Signing at a PAdES level, shared by the window and the command line: B-B
// and B-T are one SignPdf; B-LT and B-LTA sign into a private temporary copy
// first and extend that into the output, so that a failing responder or
// time-stamp server leaves nothing beside the document.
#include <string>
#include <vector>

#include "pdf/ltv/extend.h"
#include "pdf/sign/sign_pdf.h"
#include "tsp/tsa_client.h"

// `request` at `request.level`. The time-stamp server for B-T, B-LT and B-LTA
// is `tsa` (its URL must not be empty then; `options.timestamp` is set from
// it).
SignResult SignPdfAtLevel(SignRequest request, const TsaSettings& tsa);

// base_ampliado.pdf, base_ampliado2.pdf ... base_ampliado999.pdf: the names of
// an extended copy, tried in order.
std::vector<std::string> ExtendedCandidatesFor(const std::string& documentPath);
