// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The toolkit's own fallback texts, in one place; a program gives its own
// words through the setters where it has them.
#include <string>
#include <string_view>

#include "base/concat.h"

namespace lx_text {

inline constexpr const char* kNoDisplay = "no se pudo abrir la pantalla (¿está definida DISPLAY?)";
inline constexpr const char* kNoImageDecoder = "no hay decodificador de imágenes";

// File dialogs.
inline constexpr const char* kOpenTitle = "Abrir fichero";
inline constexpr const char* kSaveTitle = "Guardar fichero";
inline constexpr const char* kNoFileDialog = "No hay diálogo de ficheros en esta plataforma.";
// `patterns` as "*.pdf, *.p12".
inline std::string FilterName(std::string_view patterns) { return Concat({"Ficheros ", patterns}); }
inline constexpr const char* kAllFiles = "Todos los ficheros";

}  // namespace lx_text
