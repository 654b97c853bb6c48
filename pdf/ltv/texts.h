// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What extending signatures tells the user, in one place.
#include <string>
#include <string_view>

#include "base/concat.h"

namespace ltv_text {

inline constexpr const char* kNoSignatures = "el documento no tiene firmas que ampliar.";
inline std::string Unreadable(std::string_view field, std::string_view cause) {
  return Concat({"la firma ", field, " no se puede leer: ", cause, "."});
}
inline std::string NoSigner(std::string_view field) {
  return Concat({"la firma ", field, " no incluye el certificado de quien firmó."});
}
inline constexpr const char* kNeedsTsa =
    "el nivel B-LTA necesita un servidor de sello de tiempo (--tsa o tsa.url).";
inline constexpr const char* kNoTemporary = "no se pudo crear un fichero temporal.";
// A certificate revoked: refused when signing, a warning when extending.
inline std::string RevokedRefused(std::string_view what) {
  return Concat({what, ": no se escribe el PDF firmado."});
}
inline std::string RevokedWarning(std::string_view what) { return Concat({"aviso: ", what, "."}); }
inline std::string Extended(std::string_view level, std::string_view count) {
  return Concat({"nivel ", level, ": datos de validación de ", count, " firma(s) añadidos."});
}

}  // namespace ltv_text
