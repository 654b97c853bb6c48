#include "card/pcsc_errors.h"

#include "card/pcsc_binding.h"

std::string Hex32(int32_t code) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const uint32_t value = static_cast<uint32_t>(code);
  std::string text(8, '0');
  for (int i = 0; i < 8; ++i) text[7 - i] = kDigits[(value >> (4 * i)) & 0xF];
  return text;
}

std::string PcscErrorText(int32_t code) {
  if (code == kScardENoService) {
    std::string text = PcscAvailable()
                           ? "Servicio PC/SC no disponible (servicio 'Smart Card' detenido)."
                           : "Servicio PC/SC no disponible. " + PcscServiceHint();
    const std::string loadError = PcscLoadError();
    if (!loadError.empty()) text += " " + loadError;
    return text;
  }
  if (code == kScardEServiceStopped) return "Servicio PC/SC detenido.";
  if (code == kScardEUnknownReader) return "Lector no disponible.";
  return "Error PC/SC 0x" + Hex32(code);
}

std::string CardErrorText(int32_t code) {
  switch (code) {
    case kScardEReaderUnsupported:
      return "El lector no completó la operación con la tarjeta. Reinsértela y pulse Actualizar.";
    case kScardWUnresponsiveCard:
    case kScardWUnpoweredCard:
      return "El lector no detecta la tarjeta (apagada/muda). Reinserte el DNIe bien en la ranura y "
             "pulse Actualizar.";
    case kScardWRemovedCard:
    case kScardENoSmartcard:
      return "No hay tarjeta en el lector. Acerque el DNIe y pulse Actualizar.";
    case kScardESharingViolation:
      return "Lector ocupado por otra aplicación.";
    default:
      return PcscErrorText(code);
  }
}
