// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What revocation checking tells the user, in one place. OCSP is the online
// certificate status protocol; a CRL is a certificate revocation list (a
// "lista de revocación").
#include <string>
#include <string_view>

#include "base/concat.h"

namespace revocation_text {

// OCSP answers.
inline constexpr const char* kOcspMalformed = "la respuesta OCSP está mal formada";
inline std::string OcspRefused(std::string_view status) {
  return Concat({"el servicio OCSP no dio el estado del certificado (", status, ")"});
}
inline constexpr const char* kOcspStatusMalformedRequest = "petición mal formada";
inline constexpr const char* kOcspStatusInternalError = "error interno del servicio";
inline constexpr const char* kOcspStatusTryLater = "inténtelo más tarde";
inline constexpr const char* kOcspStatusSigRequired = "exige peticiones firmadas";
inline constexpr const char* kOcspStatusUnauthorized = "no atiende peticiones sobre este certificado";
inline constexpr const char* kOcspNotBasic = "la respuesta OCSP no es del tipo básico";
inline constexpr const char* kOcspOtherCertificate = "la respuesta OCSP no habla de este certificado";
inline constexpr const char* kOcspBadSignature = "la firma de la respuesta OCSP no es válida";
inline constexpr const char* kOcspUnauthorized =
    "quien firmó la respuesta OCSP no está autorizado por la autoridad del certificado";
inline constexpr const char* kOcspResponderExpired =
    "el certificado del servicio OCSP no era válido cuando firmó la respuesta";
inline constexpr const char* kOcspNonce =
    "la respuesta OCSP no corresponde a esta petición (nonce distinto o ausente)";
inline constexpr const char* kOcspFuture = "la respuesta OCSP tiene fecha futura";
inline constexpr const char* kOcspStale =
    "la respuesta OCSP está caducada (su próxima actualización ya pasó)";

// CRLs.
inline constexpr const char* kCrlMalformed = "la lista de revocación (CRL) está mal formada";
inline constexpr const char* kCrlOtherIssuer = "la lista de revocación (CRL) es de otra autoridad";
inline constexpr const char* kCrlBadSignature = "la firma de la lista de revocación (CRL) no es válida";
inline constexpr const char* kCrlFuture = "la lista de revocación (CRL) tiene fecha futura";
inline constexpr const char* kCrlStale =
    "la lista de revocación (CRL) está caducada (su próxima actualización ya pasó)";

// Fetching.
inline constexpr const char* kNoRandom = "el sistema no dio bytes aleatorios para la petición";
inline std::string HttpStatus(std::string_view where, std::string_view status) {
  return Concat({where, " respondió con el estado HTTP ", status});
}
inline std::string NoSource(std::string_view subject) {
  return Concat({"el certificado de ", subject,
                 " no indica dónde comprobar su revocación (ni servicio OCSP ni lista de revocación)"});
}
inline std::string NoIssuer(std::string_view subject) {
  return Concat({"no se encontró el certificado de la autoridad que emitió el de ", subject});
}
inline constexpr const char* kIssuerMalformed = "el certificado de la autoridad descargado no es válido";
inline constexpr const char* kChainTooLong = "la cadena de certificados es demasiado larga";
// Every failure of a check about one certificate: "revocación de <sujeto>: <causa>.".
inline std::string Failed(std::string_view subject, std::string_view cause) {
  return Concat({"revocación de ", subject, ": ", cause, "."});
}
inline std::string Revoked(std::string_view subject, std::string_view when) {
  return Concat({"el certificado de ", subject, " está revocado desde el ", when});
}
inline constexpr const char* kUnknownStatus = "el servicio OCSP no conoce este certificado";

}  // namespace revocation_text
