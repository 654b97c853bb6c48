// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the card layer tells the user, in one place. Texts with a variable
// part are functions that return the whole sentence, so a translation can
// reorder it.
#include <string>
#include <string_view>

#include "base/concat.h"
#include "crypto/texts.h"

namespace card_text {

// Role labels of the DNIe's certificate files.
inline constexpr const char* kRoleSignature = crypto_text::kDnieSignature;
inline constexpr const char* kRoleAuthentication = "Autenticación (DNIe)";
inline constexpr const char* kRoleEncryption = "Cifrado (DNIe)";

inline constexpr const char* kUnidentified = "Tarjeta no identificada";
inline constexpr const char* kNotDnieCheckInsertion =
    "Tarjeta no identificada como DNIe (revise que esté bien insertada/tapada).";
inline constexpr const char* kNotDnie = "Tarjeta no identificada como DNIe.";
inline constexpr const char* kChooseReader = "Elija un lector.";
inline constexpr const char* kNoReaders = "No hay lectores de tarjetas conectados.";
inline constexpr const char* kNoData = "No hay datos que firmar.";
inline constexpr const char* kPinNeeded = "Se necesita el PIN de firma del DNIe.";
inline constexpr const char* kSignFailed = "No se pudo firmar.";

// "DNIe 3.0 RENIEC (NFC) · 2 certificado(s) · 14 APDUs"
inline std::string CertificatesRead(std::string_view card, std::string_view count,
                                    std::string_view exchanges) {
  return Concat({card, " · ", count, " certificado(s) · ", exchanges, " APDUs"});
}
inline std::string NoCertificates(std::string_view card, std::string_view exchanges) {
  return Concat({"(perfil ", card, ", ", exchanges, " APDUs)"});
}

inline std::string NoVerifiableSignature(std::string_view status) {
  return Concat({"La tarjeta no emitió una firma verificable con el certificado elegido (SW=", status, ")."});
}
inline std::string SignedByApdu(std::string_view summary) {
  return Concat({"Firmado por APDU con el PIN del DNIe (", summary, ")."});
}
inline std::string SignedByApduUnchecked(std::string_view summary) {
  return Concat({"Firmado por APDU con el PIN del DNIe (sin comprobar, certificado no RSA: ", summary, ")."});
}
inline std::string SigningKeyFolderFailed(std::string_view sw) {
  return Concat({"No se pudo abrir el DF de la clave de firma (SW=", sw, ")."});
}

// PC/SC service and readers.
inline constexpr const char* kNoPcscLibrary =
    "No se encontró libpcsclite (instale el paquete 'libpcsclite1' / 'pcsc-lite').";
inline constexpr const char* kPcscIncomplete = "El módulo PC/SC no exporta las funciones esperadas.";
inline constexpr const char* kPcscServiceHint =
    "en Linux: 'sudo apt install pcscd libccid' y 'sudo systemctl start pcscd'.";
inline constexpr const char* kServiceStoppedWindows =
    "Servicio PC/SC no disponible (servicio 'Smart Card' detenido).";
inline std::string ServiceMissing(std::string_view hint) {
  return Concat({"Servicio PC/SC no disponible. ", hint});
}
inline constexpr const char* kServiceStopped = "Servicio PC/SC detenido.";
inline constexpr const char* kReaderUnavailable = "Lector no disponible.";
inline std::string PcscError(std::string_view hexCode) { return Concat({"Error PC/SC 0x", hexCode}); }
inline constexpr const char* kReaderUnsupported =
    "El lector no completó la operación con la tarjeta. Reinsértela y pulse Actualizar.";
inline constexpr const char* kCardMute =
    "El lector no detecta la tarjeta (apagada/muda). Reinserte el DNIe bien en la ranura y "
    "pulse Actualizar.";
inline constexpr const char* kNoCard = "No hay tarjeta en el lector. Acerque el DNIe y pulse Actualizar.";
inline constexpr const char* kReaderBusy = "Lector ocupado por otra aplicación.";

// Status words, as shown after "Verificación de PIN rechazada: ".
inline std::string RetriesLeftSw(std::string_view count, std::string_view sw) {
  return Concat({"63Cx: quedan ", count, " intento(s) (SW=", sw, ")"});
}
inline constexpr const char* kSwSecurity = "seguridad no satisfecha, hace falta PIN o CAN (6982)";
inline constexpr const char* kSwPinBlocked = "PIN bloqueado (6983)";
inline constexpr const char* kSwConditions = "condiciones de uso no satisfechas (6985)";
inline constexpr const char* kSwFunction = "función no soportada / referencia inexistente (6A81)";
inline constexpr const char* kSwFileNotFound = "applet/DF no encontrado (6A82)";
inline constexpr const char* kSwWrongP1P2 = "P1/P2 incorrecto (6A86)";
inline constexpr const char* kSwReferenceNotFound = "referencia de datos no encontrada (6A88)";
inline constexpr const char* kSwInstruction = "instrucción no soportada (6D00)";
inline constexpr const char* kSwNoAnswer = "sin respuesta (timeout)";

// The outcome of VERIFY.
inline std::string PinWrong(std::string_view count) {
  return Concat({"PIN incorrecto: quedan ", count, " intento(s)."});
}
inline constexpr const char* kPinBlocked =
    "PIN bloqueado: hay que desbloquearlo con el código PUK/clave de desbloqueo.";
inline constexpr const char* kNeedsSecureChannel =
    "La tarjeta exige canal seguro (CAN) antes de usar la clave (SW=6982).";
inline constexpr const char* kConditionsNotMet = "La tarjeta exige condiciones no satisfechas (SW=6985).";
inline std::string PinFormatRefused(std::string_view sw) {
  return Concat({"La tarjeta no admite ese PIN (longitud o formato). SW=", sw});
}
inline constexpr const char* kStoppedAnswering = "La tarjeta dejó de responder (timeout).";
inline std::string PinRefused(std::string_view status) {
  return Concat({"Verificación de PIN rechazada: ", status});
}

// The card-problem note, added to the message of a failed read or signing.
inline std::string NoteSecureChannel(std::string_view sw) {
  return Concat({"la tarjeta exige canal seguro (PACE/CAN); introduzca el DNIe con su PIN/CAN. SW=", sw});
}
inline constexpr const char* kNoteStoppedAnswering =
    "la tarjeta dejó de responder (timeout); mantenga el DNIe en el lector.";
inline std::string NoteUnsupportedCommand(std::string_view sw) {
  return Concat({"comando no soportado por la tarjeta. SW=", sw});
}
inline std::string NoteRefusedCommand(std::string_view sw) {
  return Concat({"la tarjeta rechazó el comando. SW=", sw});
}

}  // namespace card_text
