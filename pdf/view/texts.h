// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the page view tells the user, in one place.
#include <string>
#include <string_view>

#include "base/concat.h"

namespace view_text {

// Holds the Spanish messages of the page view, as fixed sentences and as small functions that fit
// values into a sentence. The functions take text, so a caller turns page numbers into digits
// first, and each returns a new string that does not depend on its arguments afterwards.
inline constexpr const char* kNoDocumentLoaded = "No hay documento cargado.";
inline constexpr const char* kNoPdfLoaded = "Sin documento PDF cargado.";
inline constexpr const char* kEmptySheet = "pdftoppm devolvió una página vacía.";
inline constexpr const char* kNoRasterSupport = "Esta plataforma no puede dibujar imágenes de página.";
inline constexpr const char* kCannotOpenPdf = "No se pudo abrir el PDF.";
inline constexpr const char* kNoFileGiven = "No se ha indicado ningún fichero PDF.";

// Why a file cannot be opened, completed by CannotOpen().
inline constexpr const char* kNoReadPermission = "sin permiso de lectura";
// The reasons start in lower case and carry no full stop, because they land in the middle of a
// sentence that CannotOpen closes.
inline constexpr const char* kDoesNotExist = "no existe";
inline constexpr const char* kIsFolder = "es una carpeta, no un PDF";
inline constexpr const char* kUnreadable = "no se puede leer";
inline constexpr const char* kNotPdf = "no es un PDF";
inline constexpr const char* kEmptyFile = "está vacío, no es un PDF";
inline constexpr const char* kNoPdfinfo = "falta la herramienta pdfinfo (instale el paquete poppler-utils)";
inline constexpr const char* kDamaged = "el PDF está dañado";
// With "acta.pdf" and kDoesNotExist this gives "No se pudo abrir acta.pdf: no existe."
inline std::string CannotOpen(std::string_view fileName, std::string_view reason) {
  return Concat({"No se pudo abrir ", fileName, ": ", reason, "."});
}

// Drawing a page; `page` counts from 1.
inline std::string RasterFailed(std::string_view page) {
  return Concat({"pdftoppm no pudo rasterizar la hoja ", page, "."});
}
inline constexpr const char* kImageUnreadable = "No se pudo leer la imagen generada por pdftoppm.";
// No full stop is added here, unlike in CannotOpen, so the text ends exactly as `reason` does.
inline std::string ImageUnreadableBecause(std::string_view reason) {
  return Concat({"No se pudo leer la imagen generada por pdftoppm: ", reason});
}
inline std::string PageOutOfRange(std::string_view page) {
  return Concat({"Página fuera de rango (", page, ")."});
}
inline std::string NoTemporaryFolder(std::string_view page) {
  return Concat({"No se pudo crear la carpeta temporal para la hoja ", page, "."});
}

// Which page is shown, for screen readers; both count from 1.
inline std::string PageOf(std::string_view page, std::string_view count) {
  // Page "3" of "12" reads "Página 3 de 12".
  return Concat({"Página ", page, " de ", count});
}

}  // namespace view_text
