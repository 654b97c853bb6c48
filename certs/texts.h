// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the certificate layer tells the user, in one place. Texts with a
// variable part are functions that return the whole sentence.
#include <string>
#include <string_view>

#include "base/concat.h"

namespace certs_text {

// Holds the Spanish labels, status pieces and error sentences of the certificate layer, as
// constants where the text is fixed and as functions built on Concat where part of it varies. Each
// function returns a string of its own, so the views passed in need to live only through the call.
// Counts arrive already written as text.
inline constexpr const char* kNoName = "(sin nombre)";
inline std::string CardLabel(std::string_view name) { return Concat({"DNIe · ", name}); }
// Equals CardLabel(kNoName) written out as a constant, so a change to that prefix or to kNoName
// has to be repeated here.
inline constexpr const char* kCardLabelNoName = "DNIe · (sin nombre)";
inline std::string Pkcs12Label(std::string_view fileName) { return Concat({"PFX · ", fileName}); }

// The status line of the certificate search: "DNIe: 1 de firma | PKCS#12: ...".
inline constexpr const char* kCardNoReader = "DNIe: sin lector";
inline std::string CardSigningCount(std::string_view count) { return Concat({"DNIe: ", count, " de firma"}); }
inline constexpr const char* kCardNone = "DNIe: ninguno";
inline std::string CardNoneBecause(std::string_view info) { return Concat({"DNIe: ninguno (", info, ")"}); }
// The leading " | " makes this a piece to append after the card's part. With Pkcs12Count("2") as
// `part` it gives " | Fichero de certificado: 2 certificado(s) del fichero".
inline std::string Pkcs12Status(std::string_view part) {
  return Concat({" | Fichero de certificado: ", part});
}
inline std::string Pkcs12Count(std::string_view count) {
  return Concat({count, " certificado(s) del fichero"});
}
// `keyError` goes inside the parentheses as it stands, including any full stop it ends with.
inline std::string Pkcs12CountNoKey(std::string_view count, std::string_view keyError) {
  return Concat({count, " certificado(s) del fichero (sin clave privada: ", keyError, ")"});
}

// Tokens and the browser's store.
inline std::string TokenLabel(std::string_view token, std::string_view name) {
  return Concat({token, " · ", name});
}
inline constexpr const char* kBrowserLabel = "Navegador";
inline std::string TokenStatus(std::string_view certificates) {
  return Concat({" | Tokens y navegador: ", certificates, " certificado(s)"});
}
// Starts with a space so that it can directly follow TokenStatus, as in "3 certificado(s) (...)".
inline std::string TokenProblems(std::string_view problems) { return Concat({" (", problems, ")"}); }
inline constexpr const char* kTokenDidNotSign = "El token no firmó.";

// Signing.
inline constexpr const char* kCardDidNotSign = "El DNIe no firmó.";
inline constexpr const char* kPkcs12DidNotSign = "No se pudo firmar con el fichero de certificado.";
inline constexpr const char* kUnknownOrigin = "Origen de certificado desconocido.";
inline constexpr const char* kChosenInvalid = "El certificado elegido no es válido.";
// KeyMismatchMessage passes CertDisplayName here, which falls back to kNoName, so the parentheses
// are not left empty for a certificate without a name.
inline std::string KeyMismatch(std::string_view name) {
  return Concat({"La clave que firmó no corresponde al certificado elegido (", name, ")."});
}

// The PKCS#12 through openssl.
inline constexpr const char* kNoOpenssl = "falta el programa 'openssl' (instale el paquete openssl).";
inline constexpr const char* kNoOpensslToRead =
    "para leer el fichero de certificado hace falta el programa 'openssl' (instale el paquete openssl).";
inline constexpr const char* kCannotOpen =
    "la contraseña es incorrecta o el fichero de certificado está dañado.";
inline constexpr const char* kNoCertificateExtracted =
    "no se leyó ningún certificado: la contraseña es incorrecta o el fichero de certificado está dañado.";
// The path closes the sentence with no full stop after it, so no added character can be taken as
// part of the file name.
inline std::string NoSuchFile(std::string_view path) { return Concat({"no existe el fichero ", path}); }
inline constexpr const char* kNoPrivateKey = "el fichero de certificado no contiene ninguna clave privada.";
inline constexpr const char* kKeyNotKept = "no se pudo guardar la clave en memoria.";
inline constexpr const char* kNotOpen = "el fichero de certificado no está abierto.";
inline constexpr const char* kOpensslDidNotSign =
    "no se pudo firmar con la clave del fichero de certificado.";
inline constexpr const char* kNoPath = "no se indicó la ruta del fichero de certificado.";

}  // namespace certs_text
