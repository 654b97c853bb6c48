// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the certificate helpers tell the user, in one place.
#include <string>
#include <string_view>

#include "base/concat.h"

namespace crypto_text {

// Role labels shown in the certificate list.
inline constexpr const char* kIssuingCa = "Certificado CA emisor";
inline constexpr const char* kDnieSignature = "Firma electrónica (DNIe)";
inline constexpr const char* kDnieCertificate = "Certificado DNIe";

inline std::string Expired(std::string_view holder, std::string_view day) {
  return Concat({"el certificado de ", holder, " caducó el ", day, "."});
}
inline std::string NotYetValid(std::string_view holder, std::string_view day) {
  return Concat({"el certificado de ", holder, " no es válido hasta el ", day, "."});
}

}  // namespace crypto_text
