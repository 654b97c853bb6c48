// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the DNIe's X.509 certificates without a PIN: identification, then
// the reading profile of the reader kind and generation, then the distinct
// certificates in card order.
#include <cstdint>
#include <string>
#include <vector>

#include "card/card_channel.h"
#include "card/dnie_identify.h"
#include "card/reader_kind.h"
#include "card/texts.h"
#include "crypto/x509.h"

struct CardCertEntry {
  std::string roleLabel;  // CertRoleLabel of the certificate and its file's role
  std::string subject;    // subjectName, or subjectDn when that is empty
  std::string issuer;     // issuerName, or issuerDn when that is empty
  std::string serialHex;
  std::string subjectDn;
  int64_t notBefore = 0;
  int64_t notAfter = 0;
  CertInfo cert;
};

struct CardReadStatus {
  std::string error;   // connection or identification failure
  std::string atrHex;  // empty when the ATR could not be read
};

// Opens and closes its own connection. `message` is a summary for the status
// line, or why nothing could be read.
void ReadDnieCertificates(const std::string& readerName, std::vector<CardCertEntry>& entries,
                          CardReadStatus& status, std::string& message);

// The same on a channel that is already open (identification onwards).
void ReadDnieCertificatesOn(CardChannel& channel, ReaderKind kind, const Bytes& atr,
                            std::vector<CardCertEntry>& entries, CardReadStatus& status,
                            std::string& message);
