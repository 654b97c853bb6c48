// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared by the certificate parser files (library use).
#include <cstddef>
#include <cstdint>

#include "crypto/der.h"

namespace x509 {

constexpr uint8_t kTagExplicitVersion = 0xA0;     // RFC 5280 4.1: [0] version
constexpr uint8_t kTagExplicitExtensions = 0xA3;  // RFC 5280 4.1: [3] extensions
// Shorter inputs cannot hold a certificate.
constexpr size_t kMinCertificateBytes = 64;

}  // namespace x509
