#include "card/status_words.h"

#include <charconv>

#include "base/decimal.h"

namespace {

// The process-wide card-problem note (one per process, GUI thread only).
std::string& CardProblemNote() {
  static std::string note;
  return note;
}

}  // namespace

std::string Sw4(int32_t sw) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  uint32_t value = static_cast<uint32_t>(sw);
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  while (text.size() < 4) text.insert(text.begin(), '0');
  return text;
}

std::string Sw16(int32_t sw) { return Sw4(sw & 0xFFFF); }

bool IsRetryWarning(int32_t sw) { return sw >= 0 && (sw >> 8) == 0x63; }
int RetryCount(int32_t sw) { return sw & 0x0F; }

std::string StatusWordText(int32_t sw) {
  if (IsRetryWarning(sw)) {
    return "63Cx: quedan " + Decimal(RetryCount(sw)) + " intento(s) (SW=" + Sw4(sw) + ")";
  }
  switch (sw) {
    case kSwSecurityNotSatisfied: return "seguridad no satisfecha, hace falta PIN o CAN (6982)";
    case kSwPinBlocked: return "PIN bloqueado (6983)";
    case kSwConditionsNotSatisfied: return "condiciones de uso no satisfechas (6985)";
    case kSwFunctionNotSupported: return "función no soportada / referencia inexistente (6A81)";
    case kSwFileNotFound: return "applet/DF no encontrado (6A82)";
    case kSwWrongP1P2: return "P1/P2 incorrecto (6A86)";
    case kSwReferenceNotFound: return "referencia de datos no encontrada (6A88)";
    case kSwInsNotSupported: return "instruccion no soportada (6D00)";
    case kSwOk: return "OK (9000)";
    case kNoStatusWord: return "sin respuesta (timeout)";
    default: return "SW=" + Sw16(sw);
  }
}

std::string VerifyResultText(int32_t sw) {
  if (IsRetryWarning(sw)) {
    return "PIN incorrecto: quedan " + Decimal(RetryCount(sw)) + " intento(s).";
  }
  switch (sw) {
    case kSwPinBlocked:
    case kSwReferenceBlocked:
      return "PIN bloqueado: hay que desbloquearlo con el código PUK/clave de desbloqueo.";
    case kSwSecurityNotSatisfied:
      return "La tarjeta exige canal seguro (CAN) antes de usar la clave (SW=6982).";
    case kSwConditionsNotSatisfied:
      return "La tarjeta exige condiciones no satisfechas (SW=6985).";
    case kSwWrongLength:
    case kSwWrongData:
      return "La tarjeta no admite ese PIN (longitud o formato). SW=" + Sw4(sw);
    case kNoStatusWord:
      return "La tarjeta dejo de responder (timeout).";
    default:
      return "Verificación de PIN rechazada: " + StatusWordText(sw);
  }
}

void NoteCardProblem(int32_t sw) {
  std::string& note = CardProblemNote();
  if (!note.empty()) return;
  switch (sw) {
    case kSwSecurityNotSatisfied:
    case kSwConditionsNotSatisfied:
    case kSwFunctionNotSupported:
      note = "la tarjeta exige canal seguro (PACE/CAN); introduzca el DNIe con su PIN/CAN. SW=" + Sw4(sw);
      return;
    case kNoStatusWord:
      note = "la tarjeta dejo de responder (timeout); mantenga el DNIe en el lector.";
      return;
    case kSwInsNotSupported:
    case kSwClaNotSupported:
      note = "comando no soportado por la tarjeta. SW=" + Sw4(sw);
      return;
    case kSwOk:
    case kSwEndOfFile:
    case kSwFileNotFound:
      return;
    default:
      note = "la tarjeta rechazo el comando. SW=" + Sw16(sw);
  }
}

std::string TakeCardProblem(int32_t sw) {
  NoteCardProblem(sw);
  std::string taken;
  taken.swap(CardProblemNote());
  return taken;
}

void ClearCardProblem() { CardProblemNote().clear(); }
