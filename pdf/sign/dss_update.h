// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The validation data of long-term signatures (PAdES B-LT, ETSI EN 319 142-1
// 5.4): a Document Security Store appended as one more incremental update.
// The catalog's new revision names a /DSS dictionary with /Certs, /OCSPs and
// /CRLs (one stream per DER item) and a /VRI entry per signature, keyed by the
// upper-case hexadecimal SHA-1 of the signature's /Contents. What an earlier
// DSS held stays: its streams are referenced again (an identical item is
// not stored twice) and its /VRI entries are kept.
#include <string>
#include <vector>

#include "base/bytes.h"
#include "pdf/sign/sign_pdf.h"

struct VriEntry {
  std::string key;  // VriKey of the signature
  std::vector<Bytes> certificates, ocsps, crls;
};

struct DssContent {
  std::vector<Bytes> certificates, ocsps, crls;  // for the whole document
  std::vector<VriEntry> vri;
};

// Upper-case hexadecimal SHA-1 of the bytes of a signature's /Contents.
std::string VriKey(const Bytes& contents);

// What the document's current DSS holds (empty when it has none): its items'
// bytes and the keys of its /VRI.
struct ExistingDss {
  std::vector<Bytes> certificates, ocsps, crls;
  std::vector<std::string> vriKeys;
};
ExistingDss ReadExistingDss(const SourcePdf& source);

// Copies `sourcePath` and appends the update to the first free name of
// `outputCandidates`, with permission bits `mode`; the source is never
// changed. `result` as SignPdf fills it (isSigned when the copy was written).
SignResult& AppendValidationData(SignResult& result, const std::string& sourcePath,
                                 const std::vector<std::string>& outputCandidates, const DssContent& content,
                                 mode_t mode, const std::string& documentPassword = {});
