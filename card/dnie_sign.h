// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PIN verification and signing on the DNIe: the card computes an RSA
// PKCS#1 v1.5 signature over the SHA-256 digest (or its DigestInfo) of the
// data, and only a signature that verifies with the chosen certificate is
// returned.
#include <string>

#include "base/bytes.h"
#include "card/card_channel.h"
#include "card/dnie_identify.h"
#include "card/reader_kind.h"
#include "crypto/x509.h"

// One VERIFY (two when the card rejects the reference with 6A80/6A86/6A88);
// 6700 without sending anything for a PIN outside the rule (card/pin_rule.h),
// -1 for a generation without a row. Never retried otherwise: each VERIFY
// costs the user one try of the PIN counter.
int32_t VerifyPin(CardChannel& channel, const std::string& pin, DnieGeneration generation);

// Selects the application holding the signing key; true when the last
// SELECT of the generation's path succeeded (false, nothing sent, for a
// generation without a row).
bool SelectSigningApplication(CardChannel& channel, DnieGeneration generation);

// The signature, or empty with the reason in `message`. On success
// `message` describes the signature. The PIN is never part of a message.
Bytes SignWithDnie(const std::string& readerName, const CertInfo& certificate, const Bytes& data,
                   const std::string& pin, std::string& message);

// The card part on an open channel: the PIN rule, identification,
// application, PIN and the signing attempts. Empty with the card's reason in `cardMessage`, or the
// signature with the success text.
Bytes SignOnCard(CardChannel& channel, ReaderKind kind, const Bytes& atr, const CertInfo& certificate,
                 const Bytes& data, const std::string& pin, std::string& cardMessage);
