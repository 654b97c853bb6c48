// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the PKCS#11 key sources (tokens, cards of other kinds, the browser's
// certificate store) tell the user.
#include <string>
#include <string_view>

#include "base/concat.h"

namespace token_text {

// Builds the Spanish sentences for failures of tokens and certificate stores, so callers pass in
// just the parts that vary. Fixed messages are constants; the functions join a module, label, step
// or code into a new string. Some constants are fragments meant for a slot in a function: the
// kStep phrases fit Failed, and kFinalTry and kCountLow fit WrongPin. Error codes arrive as text,
// so the caller decides how a number is written.
inline std::string ModuleNotLoaded(std::string_view module, std::string_view reason) {
  // An empty reason also drops the ": ", so "a.so" ends as "a.so." and with reason "x" as "a.so:
  // x.". The period is added here, so the reason should not bring one.
  return Concat({"no se pudo cargar el módulo PKCS#11 (la biblioteca del fabricante que habla con el token) ",
                 module, reason.empty() ? "" : ": ", reason, "."});
}
inline constexpr const char* kNoSoftoken =
    "para leer el almacén de certificados de Firefox hace falta la biblioteca libsoftokn3 (paquete libnss3).";
inline std::string StoreNotOpened(std::string_view folder, std::string_view code) {
  return Concat({"no se pudo abrir el almacén de certificados ", folder, " (código ", code, ")."});
}
inline std::string TokenMissing(std::string_view label) {
  return Concat({"no se encuentra el token «", label, "»: compruebe que está conectado."});
}
inline constexpr const char* kKeyMissing = "el token no tiene la clave privada de este certificado.";
inline constexpr const char* kNoMechanism = "el token no ofrece ninguna forma de firmar con esta clave.";
// The step follows "no pudo", so it must be an infinitive phrase without a period: kStepSign with
// code "5" gives "el token no pudo firmar (código 5).".
inline std::string Failed(std::string_view step, std::string_view code) {
  return Concat({"el token no pudo ", step, " (código ", code, ")."});
}
inline constexpr const char* kStepOpen = "abrir una sesión";
inline constexpr const char* kStepSign = "firmar";
inline constexpr const char* kStepLogin = "comprobar el PIN";
inline constexpr const char* kStepFind = "buscar la clave";

// The state of the PIN counter, said before the user types it.
inline constexpr const char* kPinLocked =
    "el PIN del token está bloqueado: no se le pedirá. Desbloquéelo con el PUK o con el programa de su "
    "fabricante.";
// Starts in lower case and ends with its own period because WrongPin puts it after "; " and adds
// nothing behind it.
inline constexpr const char* kFinalTry = "queda un intento: si el PIN es incorrecto, el token se bloqueará.";
inline constexpr const char* kCountLow = "quedan pocos intentos antes de que el token se bloquee.";
// An empty triesLeft gives "PIN incorrecto."; otherwise the phrase passed must bring the final
// period.
inline std::string WrongPin(std::string_view triesLeft) {
  return Concat({"PIN incorrecto", triesLeft.empty() ? "." : "; ", triesLeft});
}
inline constexpr const char* kPinNeeded = "Se necesita el PIN del token.";
inline constexpr const char* kWrongMasterPassword =
    "la contraseña maestra del almacén de certificados del navegador es incorrecta.";
inline constexpr const char* kPinRefused = "el token no acepta ese PIN (demasiado corto o demasiado largo).";
inline constexpr const char* kPinpadCancelled = "no se confirmó el PIN en el teclado del lector.";

}  // namespace token_text
