// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the reader tells the user when it refuses a source, in one place.
#include <string>
#include <string_view>

namespace reader_text {

// Holds the Spanish refusal texts that the loading steps put in their error string. Constants that
// end in a full stop are shown as they stand, while the causes without one are fragments that
// Damaged() wraps into a sentence.
inline constexpr const char* kNoStartxref = "el PDF no tiene 'startxref': no es un PDF válido.";
// Also given when no integer follows the keyword, or when it is zero, negative or equal to the
// file size.
inline constexpr const char* kBadStartxref = "el 'startxref' del PDF apunta fuera del fichero.";
inline constexpr const char* kNoTrailer = "no se pudo leer el trailer del PDF (xref ilegible).";
// A /Root written as a direct value ends here too, since LoadTrailer accepts only a reference.
inline constexpr const char* kNoRoot = "el trailer del PDF no tiene /Root.";
inline constexpr const char* kBadCatalog = "el catálogo del PDF no es un diccionario legible.";
inline constexpr const char* kNoPagesRef = "el catálogo no apunta a /Pages por referencia.";
inline constexpr const char* kNoPages = "no se localizó ninguna página en el árbol del PDF.";
inline constexpr const char* kEncryptedUnsupported =
    "el PDF está cifrado con una protección que este programa no sabe abrir (solo la estándar, con "
    "contraseña); no se puede firmar.";
inline constexpr const char* kNeedsPassword =
    "el PDF está protegido con una contraseña de apertura; indique la contraseña del documento para "
    "abrirlo.";
inline constexpr const char* kWrongPassword = "la contraseña del documento no es correcta.";
// The figure is plain text and does not follow kMaxObjectNumber, which LoadTrailer checks /Size
// against.
inline constexpr const char* kTooManyObjects =
    "el PDF declara más de 8 388 607 objetos, más de lo que admiten los lectores de PDF; no se "
    "puede firmar.";

// Causes of damage, completed by Damaged().
inline constexpr const char* kXrefOutside = "la tabla de referencias cruzadas apunta fuera del fichero";
inline constexpr const char* kXrefLoop = "la cadena de tablas de referencias cruzadas forma un bucle";
inline constexpr const char* kXrefUnreadable = "una tabla de referencias cruzadas no se puede leer";
// CheckObjects recognises this cause, kXrefOutside and kObjectStreamUnreadable by comparing whole
// Damaged() texts. Only these let an unreferenced entry be dropped; another error ends the load at
// once.
inline constexpr const char* kObjectMissing =
    "la tabla de referencias cruzadas no lleva a los objetos que nombra";
inline constexpr const char* kObjectStreamUnreadable = "un flujo de objetos no se puede leer";
// Must agree with kMaxNesting: depth 500 passes, 501 is refused.
inline constexpr const char* kNestedTooDeep =
    "un objeto tiene más de 500 niveles de listas y diccionarios, uno dentro de otro";
// Also covers a node listed under two parents.
inline constexpr const char* kPageTreeLoop = "el árbol de páginas forma un bucle";
inline constexpr const char* kPageTreeStranger =
    "el árbol de páginas contiene un elemento que no es una página";
// The root is depth 0, so depth 32 is level 33 and depth 33 is refused.
inline constexpr const char* kPageTreeDeep = "el árbol de páginas tiene más de 33 niveles";
// /Count is compared with the leaves below a node, not its direct kids: two subtrees of 3 and 2
// pages need 5. A missing /Count passes.
inline constexpr const char* kPageCount =
    "el número de páginas declarado (/Count) no coincide con el árbol de páginas";

inline std::string Damaged(std::string_view cause) {
  return "el PDF está dañado (" + std::string(cause) +
         "); ábralo y guárdelo de nuevo con su programa de origen antes de firmar.";
}

// A stream of the file's structure that this reader cannot decode.
inline std::string Unsupported(std::string_view filter) {
  return "el PDF guarda su estructura con una compresión que este programa no lee (" + std::string(filter) +
         "); guárdelo de nuevo con su programa de origen antes de firmar.";
}

inline constexpr const char* kBomb =
    "el PDF contiene un flujo comprimido que se expande a más de 64 MiB o a más de 1000 veces "
    "su tamaño; no se firma un fichero así.";

}  // namespace reader_text
