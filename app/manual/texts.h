// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The headings the manual pages add to the help tables.
namespace manual_text {

inline constexpr const char* kOptions = "Opciones:";
inline constexpr const char* kExits = "Estado de salida:";
inline constexpr const char* kExamples = "Ejemplos:";
inline constexpr const char* kJsonKeys = "Claves de la salida JSON (una línea por documento):";
inline constexpr const char* kHelpOfCommand = "ORDEN";

}  // namespace manual_text
