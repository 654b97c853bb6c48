// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the HTTP client tells the user, in one place. `where` is the
// server's origin ("https://tsa.example:8443").
#include <string>
#include <string_view>

#include "base/concat.h"

namespace net_text {

// Messages without a variable part are constants; those that name a server are built by the
// functions below, which return an owned string, so the views passed in need to live only for the
// call.
inline constexpr const char* kNoLibcurl =
    "no se encontró libcurl (instale el paquete 'libcurl4'): no hay conexión HTTP";
inline constexpr const char* kBadUrl = "la dirección no es un URL http:// ni https://";
// Fixed text that leaves the URL out, so the message does not repeat the credentials.
inline constexpr const char* kUserInUrl =
    "la dirección lleva usuario o contraseña: no se envían dentro del URL";
inline constexpr const char* kInsecureAuth =
    "no se envían usuario y contraseña por http:// sin cifrar: use un URL https://";
// `detail` goes between the parentheses unchanged; an empty one leaves "()".
inline std::string Unreachable(std::string_view where, std::string_view detail) {
  return Concat({"no se pudo conectar con ", where, " (", detail, ")"});
}
// `wait` with its unit: "10 s", "1500 ms".
inline std::string Timeout(std::string_view where, std::string_view wait) {
  return Concat({where, " no respondió en ", wait});
}
// `bytes` is the limit exceeded, as bare digits: unlike `wait` in Timeout, the unit is added here,
// so "4096" ends the message with "supera 4096 bytes".
inline std::string TooLarge(std::string_view where, std::string_view bytes) {
  return Concat({"la respuesta de ", where, " supera ", bytes, " bytes"});
}
inline std::string UntrustedCertificate(std::string_view where, std::string_view detail) {
  return Concat({"el certificado HTTPS de ", where, " no es de confianza (", detail, ")"});
}
// The wording blames no certificate; that case has its own text in UntrustedCertificate.
inline std::string TlsFailure(std::string_view where, std::string_view detail) {
  return Concat({"fallo TLS con ", where, " (", detail, ")"});
}
inline std::string HttpFailed(std::string_view where, std::string_view detail) {
  return Concat({"fallo HTTP con ", where, " (", detail, ")"});
}

}  // namespace net_text
