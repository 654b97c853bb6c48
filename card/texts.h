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
// Unlike the signature label, which is shared with the crypto texts, this label and the next are
// defined here.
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
// A PIN outside the rule is never sent, so it spends no try of the card.
inline std::string PinOutsideRule(std::string_view least, std::string_view most) {
  return Concat(
      {"El PIN del DNIe tiene de ", least, " a ", most,
       " caracteres (cifras, letras sin tilde ni eñe, o signos). Revise el que ha escrito: no se ha "
       "enviado a la tarjeta y no ha gastado ningún intento."});
}
inline constexpr const char* kUnknownGeneration =
    "Esta generación de DNIe no se conoce: no se le envía el PIN ni se le pide una firma.";
inline constexpr const char* kSignFailed = "No se pudo firmar.";

// "DNIe 3.0 RENIEC (NFC) · 2 certificado(s) · 14 APDUs"
inline std::string CertificatesRead(std::string_view card, std::string_view count,
                                    std::string_view exchanges) {
  return Concat({card, " · ", count, " certificado(s) · ", exchanges, " órdenes a la tarjeta"});
}
inline std::string NoCertificates(std::string_view card, std::string_view exchanges) {
  return Concat({"(perfil ", card, ", ", exchanges, " órdenes a la tarjeta)"});
}

inline std::string NoVerifiableSignature(std::string_view status) {
  return Concat(
      {"La tarjeta no emitió una firma verificable con el certificado elegido (respuesta de la tarjeta: ",
       status, ")."});
}
inline std::string SignedByApdu(std::string_view summary) {
  return Concat({"Firmado con el DNIe y su PIN (", summary, ")."});
}
inline std::string SignedByApduUnchecked(std::string_view summary) {
  return Concat({"Firmado con el DNIe y su PIN (sin comprobar, certificado no RSA: ", summary, ")."});
}
inline std::string SigningKeyFolderFailed(std::string_view sw) {
  return Concat({"No se pudo abrir la carpeta de la clave de firma en la tarjeta (código ", sw, ")."});
}

// PC/SC service and readers.
inline constexpr const char* kNoPcscLibrary =
    "No se encontró libpcsclite (instale el paquete 'libpcsclite1' / 'pcsc-lite').";
inline constexpr const char* kPcscIncomplete = "El módulo PC/SC no exporta las funciones esperadas.";
inline constexpr const char* kPcscServiceHint =
    "en Linux: 'sudo apt install pcscd libccid' y 'sudo systemctl start pcscd'.";
inline constexpr const char* kServiceNotRunning =
    "El servicio de tarjetas (pcscd) no está en marcha: inícielo con 'sudo systemctl start pcscd'.";
inline std::string ServiceMissing(std::string_view hint) {
  return Concat({"El servicio de tarjetas (pcscd) no está disponible; ", hint});
}
inline constexpr const char* kServiceStopped =
    "El servicio de tarjetas (pcscd) está detenido: inícielo con 'sudo systemctl start pcscd'.";
inline constexpr const char* kReaderUnavailable = "Lector no disponible.";
inline std::string PcscError(std::string_view hexCode) {
  return Concat({"Error del servicio de tarjetas (PC/SC), código 0x", hexCode});
}
inline constexpr const char* kReaderUnsupported =
    "El lector no completó la operación con la tarjeta. Reinsértela y pulse Actualizar.";
inline constexpr const char* kCardMute =
    "El lector no detecta la tarjeta (apagada/muda). Reinserte el DNIe bien en la ranura y "
    "pulse Actualizar.";
inline constexpr const char* kNoCard = "No hay tarjeta en el lector. Acerque el DNIe y pulse Actualizar.";
inline constexpr const char* kReaderBusy = "Lector ocupado por otra aplicación.";

// Status words, as shown after "Verificación de PIN rechazada: ".
inline std::string RetriesLeftSw(std::string_view count, std::string_view sw) {
  return Concat({"quedan ", count, " intento(s) (código ", sw, ")"});
}
inline constexpr const char* kSwSecurity = "seguridad no satisfecha, hace falta PIN o CAN (6982)";
inline constexpr const char* kSwPinBlocked = "PIN bloqueado (6983)";
inline constexpr const char* kSwConditions = "condiciones de uso no satisfechas (6985)";
inline constexpr const char* kSwFunction = "función no soportada / referencia inexistente (6A81)";
inline constexpr const char* kSwFileNotFound = "aplicación o carpeta de la tarjeta no encontrada (6A82)";
inline constexpr const char* kSwWrongP1P2 = "parámetros de la orden incorrectos (6A86)";
inline constexpr const char* kSwReferenceNotFound = "referencia de datos no encontrada (6A88)";
inline constexpr const char* kSwInstruction = "instrucción no soportada (6D00)";
inline constexpr const char* kSwOk = "correcto (9000)";
inline std::string OtherStatusWord(std::string_view sw) { return Concat({"código ", sw}); }
inline constexpr const char* kSwNoAnswer = "sin respuesta (se agotó el tiempo de espera)";

// The outcome of VERIFY.
inline std::string PinWrong(std::string_view count) {
  return Concat({"PIN incorrecto: quedan ", count, " intento(s)."});
}
inline constexpr const char* kPinBlocked =
    "PIN bloqueado: hay que desbloquearlo con el código PUK/clave de desbloqueo.";
inline constexpr const char* kNeedsSecureChannel =
    "La tarjeta exige canal seguro (CAN) antes de usar la clave (código 6982).";
inline constexpr const char* kConditionsNotMet = "La tarjeta exige condiciones no satisfechas (código 6985).";
inline std::string PinFormatRefused(std::string_view sw) {
  return Concat({"La tarjeta no admite ese PIN (longitud o formato); código ", sw});
}
inline constexpr const char* kStoppedAnswering =
    "La tarjeta dejó de responder (se agotó el tiempo de espera).";
inline std::string PinRefused(std::string_view status) {
  return Concat({"Verificación de PIN rechazada: ", status});
}

// The card-problem note, added to the message of a failed read or signing.
inline std::string NoteSecureChannel(std::string_view sw) {
  return Concat({"la tarjeta exige canal seguro (PACE/CAN); introduzca el DNIe con su PIN/CAN; código ", sw});
}
inline constexpr const char* kNoteStoppedAnswering =
    "la tarjeta dejó de responder (se agotó el tiempo de espera); mantenga el DNIe en el lector.";
inline std::string NoteUnsupportedCommand(std::string_view sw) {
  return Concat({"la tarjeta no admite esta orden; código ", sw});
}
inline std::string NoteRefusedCommand(std::string_view sw) {
  return Concat({"la tarjeta rechazó la orden; código ", sw});
}

}  // namespace card_text
