// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Certificate-shaped DER for unit tests: the structure ExtractSignerIdentity
// reads, with chosen serial and key, and no real signature.
#include "base/bytes.h"

namespace testcert {

// Built by a function: g++ 12 warns falsely (maybe-uninitialized) about a
// braced default member initializer of this shape.
inline Bytes DefaultSerialContent() { return {0x01, 0x23}; }

struct FakeCertificate {
  Bytes serialContent = DefaultSerialContent();
  Bytes modulusContent;        // default: 00 C5 followed by 255 bytes (a 2048-bit key)
  bool ellipticCurve = false;  // an EC point instead of an RSAPublicKey
};

Bytes MakeCertificate(const FakeCertificate& spec = {});

}  // namespace testcert
