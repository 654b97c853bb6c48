// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the signing engine tells the user and writes on the stamp, in one
// place. The reader's refusals are in reader_messages.h, included here.
#include <string>
#include <string_view>

#include "base/concat.h"
#include "pdf/sign/reader_messages.h"

namespace sign_text {

// An encrypted document whose permissions (/P) allow neither changes nor
// filling in forms and signing.
inline constexpr const char* kSigningNotPermitted = "el documento no permite firmarlo (permisos del autor).";

// The visible stamp.
inline constexpr const char* kStampFirstLine = "Firmado electrónicamente por:";
// The three labels take their value as given: nothing is formatted here, and an empty value leaves
// the bare label.
inline std::string StampDate(std::string_view date) { return Concat({"Fecha: ", date}); }
inline std::string StampReason(std::string_view reason) { return Concat({"Razón: ", reason}); }
inline std::string StampPlace(std::string_view place) { return Concat({"Lugar: ", place}); }
inline constexpr const char* kDefaultReason = "Firma de documento";

// Page lists.
inline constexpr const char* kPageListExample = "Escriba páginas como 1, 3, 5-8.";
// Page numbers shown to the user start at 1, while the page indices of stamp_placement.h start at
// 0, so an index needs 1 added before it goes into these texts.
inline constexpr const char* kPageZero = "La página 0 no existe: las páginas se cuentan desde 1.";
// The count arrives as text and is not examined, so `onePage` must agree with it: it alone picks
// "página" or "páginas".
inline std::string MissingPage(std::string_view page, std::string_view count, bool onePage) {
  return onePage ? Concat({"La página ", page, " no existe: el documento tiene ", count, " página."})
                 : Concat({"La página ", page, " no existe: el documento tiene ", count, " páginas."});
}
// The text also states the outcome, a signature without a visible stamp, so it fits only where
// signing goes on.
inline std::string NoValidPages(std::string_view list, std::string_view pageCount) {
  return Concat({"la lista de páginas «", list, "» no contiene ninguna página de este documento (", pageCount,
                 " páginas); la firma va sin sello visible."});
}

// Placing the stamp.
inline std::string MissingGlyphs(std::string_view characters) {
  // The characters go in without added quotes or separators, so several of them must arrive
  // already punctuated.
  return Concat({"ninguna fuente instalada tiene ", characters, "; en el sello se ve \"?\"."});
}
// This text and the one before both name "?" as the replacement mark; a different mark would have
// to change in both.
inline constexpr const char* kNoTrueTypeFonts =
    "no hay fuentes TrueType instaladas; el sello usa Helvetica y los caracteres que no tiene se ven \"?\".";
// Among the placement texts, this one, kPageTooSmall and kNoRoomLeft announce a signature with no
// stamp; the others up to OnPage describe a stamp that is still drawn.
inline constexpr const char* kRectangleOutside =
    "el rectángulo del sello no cabe en la página visible; firma sin sello.";
inline constexpr const char* kFittedToPage = "el sello se ajustó a la página visible.";
// The unit is part of the text, so `points` is the bare number.
inline std::string TextTooSmall(std::string_view points) {
  return Concat({"el sello queda con letra de menos de ", points, " pt."});
}
inline constexpr const char* kPageTooSmall =
    "la página es demasiado pequeña para el sello; firma sin sello visible.";
inline std::string CoversContent(std::string_view page) {
  return Concat({"el sello tapa parte del contenido de la página ", page, "."});
}
inline constexpr const char* kStampReduced = "el sello se redujo para caber en la página.";
inline constexpr const char* kNoRoomLeft =
    "no queda sitio en la página para otro sello; firma sin sello visible.";
// Warnings start in lower case and bring their own full stop, so they can follow the colon: page 2
// with kStampReduced reads "página 2: el sello se redujo para caber en la página."
inline std::string OnPage(std::string_view page, std::string_view warning) {
  return Concat({"página ", page, ": ", warning});
}

// The source.
inline std::string CannotRead(std::string_view path) { return Concat({"no se pudo leer ", path, "."}); }
inline std::string CannotReadMissing(std::string_view path) {
  return Concat({"no se pudo leer ", path, ": no existe."});
}
inline std::string NotPdf(std::string_view path) { return Concat({path, " no es un PDF."}); }
inline std::string NotRegularFile(std::string_view path) {
  return Concat({path,
                 " no es un fichero normal (es una carpeta, una tubería o un dispositivo); solo se firman "
                 "ficheros PDF."});
}
// Promises that nothing is written, so the comparison it reports has to come before the output.
inline std::string SourceChanged(std::string_view path) {
  return Concat({path, " cambió mientras se firmaba: no se escribe el PDF firmado."});
}
// Ten to the tenth is the first offset that no longer fits the ten digits of a cross-reference
// table entry.
inline constexpr const char* kTooLarge =
    "el PDF firmado tendría 10 000 000 000 bytes o más; este motor no firma ficheros tan grandes.";
inline constexpr const char* kCertifiedNoChanges = "el documento está certificado y no admite más firmas.";
inline constexpr const char* kReferencePageUnreadable =
    "la página de referencia del PDF no es un diccionario legible.";
// "firma(s)" serves for one or many, so no flag is needed as in MissingPage.
inline std::string EarlierSignatures(std::string_view count) {
  return Concat({"el documento ya contenía ", count, " firma(s); se añade otra sin alterar las anteriores."});
}

// The signature.
inline constexpr const char* kNoValidCertificate = "no hay certificado válido para firmar.";
// The key types are spelled out here and must change together with those the signing code accepts.
inline constexpr const char* kKeyNotSupported =
    "la clave del certificado elegido no es RSA ni de curva elíptica P-256, P-384 o P-521: no se puede "
    "firmar con ella.";
inline std::string CmsTooLarge(std::string_view size, std::string_view limit) {
  return Concat({"la firma (CMS, ", size, " bytes) no cabe en el espacio reservado de ", limit, " bytes."});
}
inline constexpr const char* kCardDidNotSign = "la tarjeta no firmó.";
inline constexpr const char* kNoTimeStamp = "no se obtuvo el sello de tiempo.";
// All three arguments are byte counts of the same type, so the compiler cannot catch a swap: time
// stamp, whole signature with it, reserved space.
inline std::string TimeStampTooLarge(std::string_view stamp, std::string_view cms,
                                     std::string_view reservation) {
  return Concat({"el sello de tiempo (", stamp,
                 " bytes) no cabe en el espacio reservado para la firma: la firma tendría ", cms,
                 " bytes y el espacio es de ", reservation, " bytes."});
}
inline std::string FinalCmsTooLarge(std::string_view cms, std::string_view reservation) {
  return Concat(
      {"la firma final (CMS, ", cms, " bytes) supera el espacio reservado de ", reservation, " bytes."});
}

// The signed copy.
inline constexpr const char* kNoOutput = "no se indicó dónde escribir la copia firmada.";
// WriteFilePieces empties a file that exists, so this promise depends on a check made before it is
// called.
inline std::string AlreadyExists(std::string_view path) {
  return Concat({"ya existe ", path, "; no se reemplaza."});
}
inline constexpr const char* kNoFreeName = "no queda ningún nombre libre para la copia firmada.";
// Used when opening fails; the system's reason is not included.
inline std::string CannotWrite(std::string_view path) {
  return Concat({"no se pudo abrir ", path, " para escritura."});
}
// Covers a failed close as well as a failed write.
inline std::string IncompleteWrite(std::string_view path) {
  return Concat({"escritura incompleta de ", path, "."});
}
inline constexpr const char* kSelfCheckFailed =
    "al releer la copia, la parte firmada (/ByteRange) no coincide con lo firmado: no se escribe el PDF "
    "firmado.";

}  // namespace sign_text
