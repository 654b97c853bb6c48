// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hash functions a signature may name (a PDF's CMS, a time-stamp token),
// by their object identifiers.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/bytes.h"

enum class HashKind { Unknown, Sha1, Sha256, Sha384, Sha512 };

// By the content bytes of a digest algorithm OID (2.16.840.1.101.3.4.2.x,
// 1.3.14.3.2.26) or of an RSA signature algorithm OID that names its hash
// (1.2.840.113549.1.1.5/11/12/13).
HashKind HashFromOid(const uint8_t* oid, size_t length);

// "SHA-256", ... ; "desconocido" for Unknown.
const char* HashName(HashKind kind);

// The digest of the spans in order; empty for Unknown.
Bytes DigestOf(HashKind kind, std::span<const std::span<const uint8_t>> parts);
Bytes DigestOf(HashKind kind, const uint8_t* data, size_t length);

// The DER DigestInfo (RFC 8017 9.2) of `digest` for the hash; empty for Unknown.
Bytes DigestInfoFor(HashKind kind, const Bytes& digest);
