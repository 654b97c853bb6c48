// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Certificate discovery: the certificates the user can sign with, from the
// DNIe in a smart card reader, the system store and a PKCS#12 file, without
// duplicates and in list order, with one status line saying what each source
// yielded.
#include <string>
#include <vector>

#include "certs/cert_record.h"
#include "certs/dispatch.h"

// Reads `settings.reader` (empty: the reader PickDefaultReader chooses),
// `settings.p12Path` and `settings.p12Password`. No source's failure stops
// the others; each only shapes its own part of `status`, which is replaced.
// Reads the card and the file afresh on every call; keeps no key file.
std::vector<CertRecord> DiscoverCertificates(const SignerSettings& settings, std::string& status);

// The record of a certificate found on a token or in an NSS database (its
// certificate not parsed yet).
CertRecord TokenRecord(const TokenListing& token, const TokenCertificate& found);

// The part of a path after its last '/' or '\', or the whole path.
std::string PathFileName(const std::string& path);
