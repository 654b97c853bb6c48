// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the time-stamp client tells the user, in one place.
#include <string>
#include <string_view>

#include "base/concat.h"

namespace tsp_text {

// Every failure of the request reads "sello de tiempo: <cause>.".
inline std::string Failed(std::string_view cause) { return Concat({"sello de tiempo: ", cause, "."}); }
// A success note that is already complete, with prefix and period; passing it through Failed would
// double both.
inline std::string Stamped(std::string_view tsaName, std::string_view time) {
  return Concat({"sello de tiempo de ", tsaName, ": ", time, "."});
}
// The causes from here on carry no final period, because Failed adds the prefix and the period
// around them.
inline constexpr const char* kNoRandom = "el sistema no dio bytes aleatorios para la petición";
// Also a cause for Failed: status "503" ends up as "sello de tiempo: <where> respondió con el
// estado HTTP 503.".
inline std::string HttpStatus(std::string_view where, std::string_view status) {
  return Concat({where, " respondió con el estado HTTP ", status});
}

// The answer and the token.
inline constexpr const char* kMalformed = "la respuesta del servidor de sello de tiempo no es válida";
// Used for structural errors inside the token, and for a genTime that cannot be read; errors in
// the response around it use kMalformed.
inline constexpr const char* kBadToken = "el sello de tiempo recibido está mal formado";
// Covers both a different hash algorithm and different digest bytes.
inline constexpr const char* kOtherImprint =
    "el sello de tiempo recibido no corresponde a esta firma (huella distinta)";
// Also the answer when a nonce was sent and the token carries none.
inline constexpr const char* kOtherNonce =
    "el sello de tiempo recibido no corresponde a esta petición (nonce distinto)";
inline constexpr const char* kNoIssuerSerial =
    "el sello de tiempo no identifica su certificado por emisor y número de serie";
// This is the signer's digestAlgorithm; kUnknownImprintHash is about the hash inside the TSTInfo.
inline constexpr const char* kUnknownDigest = "el sello de tiempo usa un algoritmo de resumen desconocido";
inline constexpr const char* kUnknownImprintHash =
    "el sello de tiempo usa un algoritmo de huella desconocido";
// Reported by VerifyTimeStampToken alone; ReadTimeStampToken accepts such a token if its signature
// verifies.
inline constexpr const char* kWeakSignerDigest =
    "el servidor firmó el sello de tiempo con SHA-1, un resumen débil";
inline constexpr const char* kNotRsa = "el sello de tiempo no está firmado con RSA";
// Covers a contentType other than TSTInfo as well as a messageDigest that differs from the
// computed one.
inline constexpr const char* kAttributesMismatch =
    "los atributos firmados del sello de tiempo no corresponden a su contenido";
inline constexpr const char* kServerKeyNotRsa =
    "el certificado del servidor de sello de tiempo no tiene clave RSA";
inline constexpr const char* kBadSignature = "la firma del sello de tiempo no es válida";
inline constexpr const char* kNotTimeStamping =
    "el certificado del servidor no es de sellado de tiempo (uso extendido timeStamping crítico)";
// The validity is compared with the token's genTime, not with the present time.
inline constexpr const char* kServerCertificateNotValid =
    "el certificado del servidor de sello de tiempo no era válido a la hora del sello";
// Given when the token has no certificates field and also when no certificate in it matches the
// signer's issuer and serial.
inline constexpr const char* kNoServerCertificate =
    "el sello de tiempo no incluye el certificado del servidor que lo firmó";
// The status was 0 or 1, but no SEQUENCE followed it.
inline constexpr const char* kGrantedButMissing =
    "el servidor de sello de tiempo concedió el sello pero no lo envió";

// A refusal: "(rechazada: texto del servidor; petición mal formada)".
inline std::string NotGranted(std::string_view details) {
  // The details come from RejectionText, which joins the status, the server's lines and the
  // failure reasons before they go in the parentheses.
  return Concat({"el servidor de sello de tiempo no concedió el sello (", details, ")"});
}
// The four names stand for statuses 2 to 5; another number goes through StatusNumber, so 9 reads
// "estado 9".
inline constexpr const char* kStatusRejection = "rechazada";
inline constexpr const char* kStatusWaiting = "en espera";
inline constexpr const char* kStatusRevocationWarning = "aviso de revocación";
inline constexpr const char* kStatusRevocation = "revocación";
inline std::string StatusNumber(std::string_view number) { return Concat({"estado ", number}); }
// These reasons are joined with ", " when a server sets several bits, so they are bare phrases
// without a period.
inline constexpr const char* kFailBadAlg = "algoritmo no admitido";
inline constexpr const char* kFailBadRequest = "petición mal formada";
inline constexpr const char* kFailBadDataFormat = "formato de datos erróneo";
inline constexpr const char* kFailTimeNotAvailable = "hora no disponible";
inline constexpr const char* kFailUnacceptedPolicy = "política no aceptada";
inline constexpr const char* kFailUnacceptedExtension = "extensión no aceptada";
inline constexpr const char* kFailAddInfoNotAvailable = "información adicional no disponible";
inline constexpr const char* kFailSystemFailure = "fallo del sistema";

}  // namespace tsp_text
