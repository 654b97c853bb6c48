// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the form module tells the user: why a value cannot go into a field.
#include <string>
#include <string_view>

#include "base/concat.h"

namespace form_text {

// Builds the Spanish messages of the form module, whole sentences that Concat puts together from
// fixed text and the caller's words. Names and values go in as given, between « and », and counts
// arrive already written as text. The functions return a string of their own, so the views passed
// in need to live only for the call; the constants need no data.
inline std::string UnknownField(std::string_view name) {
  return Concat(
      {"El formulario no tiene ningún campo llamado «", name, "» (sellora-cli campos muestra los nombres)."});
}
inline std::string RepeatedField(std::string_view name) {
  return Concat({"El campo «", name, "» se da más de una vez."});
}
inline std::string ReadOnlyField(std::string_view name) {
  return Concat({"El campo «", name, "» es de solo lectura: no se puede rellenar."});
}
inline std::string NotFillable(std::string_view name) {
  return Concat({"El campo «", name, "» es un botón o una firma: no lleva un valor que rellenar."});
}
// `options` goes in as one piece, so several options have to be joined before the call; the
// closing period is added here.
inline std::string NotAnOption(std::string_view name, std::string_view value, std::string_view options) {
  return Concat({"«", value, "» no es una de las opciones del campo «", name, "»: ", options, "."});
}
inline std::string OneOptionOnly(std::string_view name) {
  return Concat({"El campo «", name, "» admite una sola opción elegida."});
}
inline std::string TooLong(std::string_view name, std::string_view most, std::string_view given) {
  return Concat(
      {"El campo «", name, "» admite como mucho ", most, " caracteres; el valor tiene ", given, "."});
}
inline std::string SingleLine(std::string_view name) {
  return Concat({"El campo «", name, "» es de una sola línea: el valor no puede llevar saltos de línea."});
}
// `onState` is offered as a second word for ticking the box, beside «sí»; «sí» and «no» are also
// what ParseFieldValuesJson makes of true and false.
inline std::string CheckBoxValue(std::string_view name, std::string_view onState) {
  return Concat({"El campo «", name, "» es una casilla: escriba «sí» (o «", onState,
                 "») para marcarla, «no» para dejarla sin marcar."});
}
inline std::string NotAList(std::string_view name) {
  return Concat({"El campo «", name, "» lleva un solo valor, no una lista."});
}
inline constexpr const char* kOptionsSeparator = ", ";
// ParseFieldValuesJson gives this both for text that is not JSON and for JSON whose outermost
// value is not an object, such as a list.
inline constexpr const char* kNotAValuesObject =
    "El fichero de valores no es un objeto JSON de campos, como {\"Nombre\": \"Ana Pérez\", \"Acepto\": "
    "true}.";
// Given for an object, for a list inside a list and for null inside a list. A null as the field's
// own value is accepted as empty text, though the message does not name it.
inline std::string BadJsonValue(std::string_view name) {
  return Concat(
      {"El valor del campo «", name,
       "» en el fichero de valores debe ser un texto, un número, true, false o una lista de textos."});
}
inline constexpr const char* kNothingToSave = "No hay ningún valor rellenado que guardar.";
inline constexpr const char* kCertifiedNoChanges =
    "El documento está certificado y no admite cambios: no se puede rellenar.";
inline std::string SourceChanged(std::string_view output) {
  return Concat({"El documento cambió mientras se guardaba la copia rellenada: no se escribe ", output, "."});
}

// The kinds of field as the window and `campos` name them.
inline constexpr const char* kText = "texto";
inline constexpr const char* kCheckBox = "casilla";
inline constexpr const char* kRadio = "grupo de opciones";
inline constexpr const char* kPushButton = "botón";
inline constexpr const char* kComboBox = "lista desplegable";
inline constexpr const char* kListBox = "lista";
inline constexpr const char* kSignature = "firma";

}  // namespace form_text
