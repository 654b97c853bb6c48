// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the verifier tells the user, in one place: the reasons of a verdict,
// the report of the command line and the window's bar and questions.
#include <string>
#include <string_view>

#include "base/concat.h"

namespace verify_text {

// Verdicts.
inline constexpr const char* kVerdictValid = "válida";
// Covers more than an unknown root: Finish also gives it for a time-stamp that does not hold, a
// certificate out of date when signing, or a key usage that forbids signing.
inline constexpr const char* kVerdictUntrusted = "válida, pero el certificado no es de confianza";
// The signed bytes still match here; it is the updates after them that are not permitted. Signed
// bytes that differ give kVerdictBroken.
inline constexpr const char* kVerdictAltered = "alterado después de firmar";
// For any integrity problem other than an unsupported algorithm, so a malformed /ByteRange or an
// unreadable CMS ends here as well.
inline constexpr const char* kVerdictBroken = "firma rota";
// The algorithm, digest or key type is not supported, so the signature is neither confirmed nor
// refuted.
inline constexpr const char* kVerdictUnverifiable = "no verificable";
// Given when the revocation time is at or before the signing time. A certificate revoked later
// does not get this verdict.
inline constexpr const char* kVerdictRevoked = "no válida: certificado revocado";
// Both moments come already formatted as text; the parentheses hold the time-stamp's time when
// there is one, else the claimed signing time.
inline std::string RevokedBeforeSigning(std::string_view revoked, std::string_view signedAt) {
  return Concat(
      {"el certificado del firmante se revocó el ", revoked, ", antes de la firma (", signedAt, ")."});
}
// AllValid does not count this verdict as valid, though the signature and its certificate passed
// every check before it.
inline constexpr const char* kVerdictVisibleChanges =
    "válida, con cambios posteriores que se ven en la página";

// Why a verdict was given.
inline constexpr const char* kValidWhole = "la integridad es correcta y el certificado es de confianza.";
// Used whenever bytes follow the signed range, even if the comparison found nothing relevant in
// them.
inline constexpr const char* kValidWithChanges =
    "la integridad es correcta, el certificado es de confianza y los cambios posteriores están permitidos.";
// `changes` is a list joined with ", " and without a final period, which is added here: "anotación
// añadida, campo de formulario rellenado" ends as "... rellenado.".
inline std::string ChangesShowOnPage(std::string_view changes) {
  return Concat(
      {"la firma es correcta y los cambios posteriores están permitidos, pero la página ya no "
       "muestra exactamente lo que se firmó: ",
       changes, "."});
}
// For a certified document whose own level forbids the changes; ChangesNotAllowed serves the other
// cases.
inline std::string ChangesBreakCertification(std::string_view changes) {
  return Concat({"los cambios posteriores no los permite la certificación: ", changes, "."});
}
inline std::string ChangesNotAllowed(std::string_view changes) {
  return Concat({"cambios posteriores no permitidos: ", changes, "."});
}
// Neither a time-stamp, the signature dictionary nor the CMS gave a time. The certificate's dates
// then have nothing to be compared with, and the verdict is no better than untrusted.
inline constexpr const char* kNoSigningTime = "no consta la fecha de firma para comprobar el certificado.";
// Here the time is the one the signer claimed; kNotValidAtTimeStamp replaces it when a valid
// time-stamp gave the time.
inline constexpr const char* kNotValidWhenSigned = "el certificado no era válido en la fecha de firma.";
// The chain does reach a trusted anchor, but an issuer on it was out of its dates at the moment
// checked.
inline constexpr const char* kChainNotValidWhenSigned =
    "un certificado de la cadena no era válido en la fecha de firma.";
// Applies when the certificate has a key usage extension with neither digitalSignature nor
// nonRepudiation. A certificate without the extension passes.
inline constexpr const char* kKeyUsageForbids = "el uso de clave del certificado no permite firmar.";
inline std::string CannotRead(std::string_view path) { return Concat({"no se pudo leer ", path, "."}); }
// Written as full sentences with their own final stop, because SummaryCutShort goes on with a new
// sentence after it.
inline constexpr const char* kCutShort =
    "el fichero está cortado: acaba a mitad de una actualización, y lo que esta añadía (quizá otra firma) "
    "no se puede verificar. Pida una copia completa.";
// Replaces the reader's error when the file starts with "%PDF-" but no revision end was found in
// it.
inline constexpr const char* kCutBeforeAnyEnd =
    "el fichero está cortado: acaba antes de su final (quizá se copió o descargó a medias). Pida una copia "
    "completa.";

// The signature time-stamp token (what it lacks, without a final period).
inline std::string TimeStampNotValid(std::string_view problem) {
  // Adds the final period, so `problem` must come without one, or the sentence would end in two.
  return Concat({"el sello de tiempo no es válido: ", problem, "."});
}
inline constexpr const char* kNotValidAtTimeStamp =
    "el certificado no era válido a la hora del sello de tiempo.";
inline constexpr const char* kTokenMalformed = "el sello de tiempo está mal formado";
// The token is readable, but its imprint is not the digest of this signature's value, so it says
// nothing about when this signature was made.
inline constexpr const char* kTokenOtherImprint = "su huella no corresponde al valor de esta firma";
// Has no final period because it is passed on to TimeStampNotValid. Together they read "el sello
// de tiempo no es válido: el servidor de sello de tiempo no es de confianza: <why>.".
inline std::string TokenServerUntrusted(std::string_view why) {
  return Concat({"el servidor de sello de tiempo no es de confianza: ", why});
}
// The counterpart of kChainNotValidWhenSigned for the time-stamp server, without the period since
// it too goes inside TimeStampNotValid.
inline constexpr const char* kTokenChainNotValid =
    "un certificado de la cadena del servidor de sello de tiempo no era válido a la hora del sello";

// Integrity.
inline constexpr const char* kByteRangeNotFour = "el /ByteRange no son cuatro números.";
// Any other start would leave the bytes before it outside the signature.
inline constexpr const char* kByteRangeNotAtZero = "el /ByteRange no empieza en el byte 0.";
// Also covers a first length of zero or less, a second part that starts before the first one ends,
// and a negative second length.
inline constexpr const char* kByteRangeOutside = "el /ByteRange sale del fichero o está desordenado.";
// The gap is the part of the range that is not signed, so it may hold the /Contents string and
// nothing else.
inline constexpr const char* kByteRangeGap =
    "el hueco del /ByteRange no es exactamente la cadena /Contents de la firma.";
// For a document time-stamp, whose CMS has to carry a TSTInfo as its content; the imprint inside
// is what gets compared with the file.
inline constexpr const char* kNoTstInfo = "el sello de tiempo del documento no trae un TSTInfo legible.";
inline constexpr const char* kTimeStampDigest =
    "el resumen del sello de tiempo no coincide con el documento.";
// For the adbe.pkcs7.sha1 subfilter, where the CMS content is itself the SHA-1 of the signed
// bytes.
inline constexpr const char* kSha1Digest = "el resumen SHA-1 del CMS no coincide con el documento.";
// Takes the place of the mismatch texts when reading failed, so that a read error is not reported
// as an altered document.
inline constexpr const char* kRangeUnreadable = "los bytes firmados no se pudieron leer del fichero.";
inline constexpr const char* kDigestMismatch = "el resumen firmado no coincide con el documento (alterado).";
inline constexpr const char* kNoMessageDigest = "el CMS no trae el atributo messageDigest.";
// The signature value cannot be checked without the key in that certificate, even when the digest
// matches.
inline constexpr const char* kSignerNotInCms = "el certificado del firmante no está en el CMS.";
// `algorithm`: "RSA-PSS", "ECDSA", ...
inline std::string UnsupportedAlgorithm(std::string_view algorithm) {
  // Also receives an OID's text, when the signature algorithm could not be read and so has no
  // scheme name.
  return Concat({"algoritmo no soportado para verificar (", algorithm, ")."});
}
inline std::string UnsupportedDigest(std::string_view oid) {
  return Concat({"algoritmo no soportado para verificar (resumen ", oid, ")."});
}
inline constexpr const char* kKeyUnsupported =
    "algoritmo no soportado para verificar (la clave no es RSA ni de curva elíptica P-256, P-384 o P-521).";
// `algorithm`: "RSA", "RSA-PSS", "ECDSA".
inline std::string SignatureMismatch(std::string_view algorithm) {
  // "RSA" stands for the PKCS #1 v1.5 scheme; the other schemes come with their own names.
  return Concat({"la firma ", algorithm, " no corresponde a la clave del certificado."});
}
// The attribute binds the signature to one certificate by its hash and, when given, its serial
// number; either one differing leads here.
inline constexpr const char* kSigningCertificateMismatch =
    "el atributo signing-certificate no corresponde al certificado del CMS.";

// The CMS.
inline constexpr const char* kNotCms = "el contenido de la firma no es un CMS legible.";
inline constexpr const char* kNotSignedData = "el contenido de la firma no es un SignedData de CMS.";
inline constexpr const char* kEmptySignedData = "el SignedData del CMS está vacío.";
inline constexpr const char* kSignedDataUnreadable = "el contenido SignedData del CMS es ilegible.";
inline constexpr const char* kNoSigners = "el CMS no tiene firmantes.";
inline constexpr const char* kSignerInfoUnreadable =
    "los datos del firmante en la firma (SignerInfo del CMS) son ilegibles.";
inline constexpr const char* kSignerInfoIncomplete =
    "los datos del firmante en la firma (SignerInfo del CMS) están incompletos.";
inline constexpr const char* kNoSignerId = "el CMS no identifica al firmante.";
inline constexpr const char* kNoDigestAlgorithm = "el CMS no dice el algoritmo de resumen.";
inline constexpr const char* kNoSignatureValue = "el CMS no trae la firma del firmante.";

// The certificate chain.
inline constexpr const char* kSignerCertificateUnreadable = "el certificado del firmante es ilegible.";
// The chain reasons end with a period because they can stand alone as a verdict's explanation. The
// time-stamp check strips it before putting one inside another sentence.
inline constexpr const char* kSelfSignedUntrusted =
    "el certificado es autofirmado y no está entre los de confianza.";
inline std::string UntrustedRoot(std::string_view root) {
  return Concat({"la cadena acaba en un certificado raíz que no es de confianza (", root, ")."});
}
inline constexpr const char* kChainAlgorithm =
    "algoritmo no soportado para verificar la cadena de certificados.";
inline std::string NoTrustedIssuer(std::string_view subject, std::string_view issuer) {
  // `subject` is the certificate where the search stopped and `issuer` the name shown in
  // parentheses after it.
  return Concat({"no se encontró el certificado emisor de confianza de ", subject, " (", issuer, ")."});
}
inline std::string IssuerNotCa(std::string_view issuer) {
  return Concat({"el emisor ", issuer, " no es una autoridad de certificación."});
}
inline constexpr const char* kChainTooLong = "la cadena de certificados es demasiado larga.";

// What changed after a signature (the rows of change_kinds.cpp).
inline constexpr const char* kNothingRelevant = "nada relevante";
// From here on the texts are fragments in lower case without a period, since several of them may
// be joined with ", " inside one sentence.
inline constexpr const char* kDocumentTimeStamp = "sello de tiempo del documento";
inline constexpr const char* kValidationData = "datos de validación (DSS)";
inline constexpr const char* kSignatureAdded = "firma añadida";
inline constexpr const char* kSignatureFieldAdded = "campo de firma vacío añadido";
inline constexpr const char* kMetadataWhenSigning = "metadatos actualizados al firmar";
inline constexpr const char* kFormDefaults = "valores comunes del formulario";
inline constexpr const char* kFieldFilled = "campo de formulario rellenado";
inline constexpr const char* kFieldAdded = "campo de formulario añadido";
inline constexpr const char* kAnnotationAdded = "anotación añadida";
inline constexpr const char* kAnnotationModified = "anotación modificada";
inline constexpr const char* kAnnotationRemoved = "anotación eliminada";
// Added by the verifier itself, ahead of the sort, when the signed range stops somewhere that is
// not the end of a revision.
inline constexpr const char* kRangeNotRevision = "el rango firmado no acaba en una revisión";
inline constexpr const char* kSignedRevisionUnreadable = "la revisión firmada no se puede leer";
inline constexpr const char* kPagesAdded = "página añadida";
inline constexpr const char* kPagesRemoved = "página eliminada";
inline constexpr const char* kPageTreeModified = "árbol de páginas modificado";
inline constexpr const char* kContentModified = "contenido modificado";
inline constexpr const char* kResourcesModified =
    "recursos de la página modificados (tipos de letra, imágenes)";
inline constexpr const char* kPageModified = "página modificada";
inline constexpr const char* kFieldModified = "campo de formulario modificado";
inline constexpr const char* kFieldRemoved = "campo de formulario eliminado";
inline constexpr const char* kSignatureReplaced = "firma sustituida";
inline constexpr const char* kSignatureFieldModified = "campo de firma modificado";
inline constexpr const char* kFormModified = "formulario modificado";
inline constexpr const char* kMetadataModified = "metadatos modificados sin firmar";
inline constexpr const char* kOutlinesModified = "marcadores modificados";
inline constexpr const char* kNamesModified = "nombres del documento modificados (adjuntos, acciones)";
inline constexpr const char* kCatalogModified = "catálogo modificado";

// What an allowed change shows on a page: "página 1, anotación FreeText en
// [100 700 300 720]: «IMPORTE: 1.000.000 EUR»".
inline std::string ShownOnPage(std::string_view what, std::string_view page, std::string_view kind,
                               std::string_view rect, std::string_view text) {
  // The page is printed first although `what` is the first argument. With an empty `text` the
  // colon and both quotation marks go too: "página 1, anotación (Stamp) en [0 0 10 10]".
  return Concat({"página ", page, ", ", what, " (", kind, ") en [", rect, "]", text.empty() ? "" : ": «",
                 text, text.empty() ? "" : "»"});
}

// Certification levels.
inline constexpr const char* kDocMdpNoChanges = "no se permite ningún cambio";
inline constexpr const char* kDocMdpForms = "se permite rellenar formularios y firmar";
inline constexpr const char* kDocMdpFormsAnnotations = "se permite rellenar formularios, firmar y anotar";

// The report of one signature, one "  Etiqueta: valor" line each.
inline constexpr const char* kUnknownDate = "fecha desconocida";
inline constexpr const char* kNotChecked = "no comprobada";
inline std::string SignatureHeading(std::string_view number, std::string_view verdict) {
  return Concat({"Firma ", number, ": ", verdict});
}
inline std::string SignatureHeadingField(std::string_view number, std::string_view field,
                                         std::string_view verdict) {
  // For a signature with a field name: number 2, field "Sig1" and verdict "firma rota" give "Firma
  // 2 (Sig1): firma rota".
  return Concat({"Firma ", number, " (", field, "): ", verdict});
}
inline constexpr const char* kLabelReason = "Explicación";
inline constexpr const char* kLabelSigner = "Firmante";
inline constexpr const char* kLabelDate = "Fecha";
// Worded differently from kLabelReason so that a reason stated by the signer is not mistaken for
// the explanation of the verdict.
inline constexpr const char* kLabelSignersReason = "Razón";
inline constexpr const char* kLabelPlace = "Lugar";
inline constexpr const char* kLabelType = "Tipo";
inline constexpr const char* kLabelCoverage = "Cobertura";
inline constexpr const char* kLabelCertificate = "Certificado";
inline constexpr const char* kLabelCertification = "Certificación";
inline constexpr const char* kLabelTimeStamp = "Sello de tiempo";
inline constexpr const char* kLabelVisible = "Se ve en la página";
inline constexpr const char* kTimeStampValid = "válido";
inline std::string TimeStampInvalid(std::string_view problem) {
  // `problem` goes inside parentheses and so needs no final period; TimeStampNotValid makes a
  // sentence of the same kind of problem.
  return Concat({"no válido (", problem, ")"});
}
inline std::string TimeStampServer(std::string_view name) { return Concat({"servidor: ", name}); }
inline std::string Signer(std::string_view name, std::string_view serial, std::string_view issuer) {
  // For example "ANA (número de serie 0A; emisor: CA UNO)".
  return Concat({name, " (número de serie ", serial, "; emisor: ", issuer, ")"});
}
inline std::string DateWithTimeStamp(std::string_view date, std::string_view stamp) {
  return Concat({date, "; sello de tiempo: ", stamp});
}
inline constexpr const char* kUnknownType = "desconocido";
inline std::string TypeWithDigest(std::string_view type, std::string_view digest) {
  return Concat({type, ", resumen ", digest});
}
// Starts with a space so that it can be appended straight to the text it qualifies.
inline constexpr const char* kWeak = " (débil)";
inline constexpr const char* kWholeDocument = "todo el documento";
inline std::string Revision(std::string_view revision, std::string_view revisions, std::string_view changes) {
  // The numbers come as text: "1", "2" and "firma añadida" give "la revisión 1 de 2; después:
  // firma añadida (permitido)".
  return Concat({"la revisión ", revision, " de ", revisions, "; después: ", changes, " (permitido)"});
}
inline std::string RevisionNotAllowed(std::string_view revision, std::string_view revisions,
                                      std::string_view changes) {
  return Concat({"la revisión ", revision, " de ", revisions, "; después: ", changes, " (no permitido)"});
}
// The validity texts come in pairs for three moments: the claimed signing date, the time-stamp's
// time and today. A certificate can have been valid when signing and be expired today.
inline constexpr const char* kValidWhenSigned = "válido en la fecha de firma";
inline constexpr const char* kInvalidWhenSigned = "no válido en la fecha de firma";
inline constexpr const char* kValidAtTimeStamp = "válido a la hora del sello de tiempo";
inline constexpr const char* kInvalidAtTimeStamp = "no válido a la hora del sello de tiempo";
inline constexpr const char* kValidToday = "válido hoy";
inline constexpr const char* kInvalidToday = "no válido hoy";
inline constexpr const char* kKeyUsageRight = "uso de clave correcto";
inline constexpr const char* kKeyUsageWrong = "uso de clave sin firma";
inline constexpr const char* kTrusted = "de confianza";
inline constexpr const char* kUntrusted = "no es de confianza";
// "válido ...; válido hoy; uso de clave correcto; de confianza; cadena: A ← B; revocación no comprobada"
inline std::string CertificateState(std::string_view facts, std::string_view chain,
                                    std::string_view revocation) {
  // `facts` arrives as one string with its own "; " separators; only the chain and the revocation
  // part are joined on here.
  return Concat({facts, "; cadena: ", chain, "; ", revocation});
}
inline constexpr const char* kRevocationNotChecked = "revocación no comprobada";
// The JSON values of "revocacion" besides kNotChecked.
inline constexpr const char* kRevocationKeyGood = "no revocado";
inline constexpr const char* kRevocationKeyRevoked = "revocado";
inline std::string RevocationNotCheckedBecause(std::string_view problem) {
  // `problem` goes inside the parentheses, while kRevocationNotChecked is the same text with no
  // cause to give.
  return Concat({"revocación no comprobada (", problem, ")"});
}
// "OCSP de <respondedor>" or "CRL de <autoridad>".
inline std::string RevocationSource(bool crl, std::string_view producer) {
  return Concat({crl ? "CRL de " : "OCSP de ", producer});
}
inline std::string RevocationGood(std::string_view source, std::string_view when) {
  // `source` is meant to be a RevocationSource text, as in "revocación: no revocado (OCSP de X,
  // <when>)".
  return Concat({"revocación: no revocado (", source, ", ", when, ")"});
}
inline std::string RevocationLater(std::string_view revoked, std::string_view source) {
  // Only a notice: a revocation after signing does not lead Finish to the revoked verdict.
  return Concat({"revocación: aviso, revocado el ", revoked, ", después de firmar (", source, ")"});
}
inline std::string RevocationBefore(std::string_view revoked, std::string_view source) {
  return Concat({"revocación: revocado el ", revoked, " (", source, ")"});
}
inline constexpr const char* kLabelLevel = "Nivel";
inline constexpr const char* kCertificationBroken = "los cambios posteriores la incumplen";
inline constexpr const char* kCertificationKept = "respetada";

// The one-line summary of a file.
inline std::string SummaryUnreadable(std::string_view path, std::string_view error) {
  return Concat({path, ": no se pudo verificar: ", error});
}
// "doc.pdf: el fichero está cortado: …. Lo que se puede leer: 1 firma, válida."
inline std::string SummaryCutShort(std::string_view path, std::string_view problem, std::string_view rest) {
  // `problem` must bring its own final stop, as kCutShort does, since the next words start a new
  // sentence.
  return Concat({path, ": ", problem, " Lo que se puede leer: ", rest});
}
// The bar's endings start with " — " so that they can follow the signer and date directly.
inline constexpr const char* kBarCutShort = " — el fichero está cortado";
// The reason ends with its own full stop.
inline std::string BarUnreadableSigned(std::string_view why) {
  return Concat({"El documento tiene firmas que no se pueden comprobar: ", why});
}
inline constexpr const char* kBarCutNoSignatures =
    "El fichero está cortado a mitad de una actualización: lo que esta añadía (quizá una firma) no se puede "
    "verificar";
inline std::string SummaryNoSignatures(std::string_view path) {
  return Concat({path, ": el documento no tiene firmas."});
}
inline std::string SummaryOneValid(std::string_view path) { return Concat({path, ": 1 firma, válida."}); }
inline std::string SummaryAllValid(std::string_view path, std::string_view count) {
  // The plural is fixed, so a single signature needs SummaryOneValid instead.
  return Concat({path, ": ", count, " firmas, todas válidas."});
}
// `signatures`, `valid` and `problems` as given by the count texts below.
inline std::string SummaryMixed(std::string_view path, std::string_view signatures, std::string_view valid,
                                std::string_view problems) {
  // Takes finished pieces: "3 firmas", "2 válidas" and "1 con problemas" give "doc.pdf: 3 firmas,
  // 2 válidas, 1 con problemas.".
  return Concat({path, ": ", signatures, ", ", valid, ", ", problems, "."});
}
inline std::string SignatureCount(std::string_view n, bool one) {
  return Concat({n, one ? " firma" : " firmas"});
}
inline std::string ValidCount(std::string_view n, bool one) {
  return Concat({n, one ? " válida" : " válidas"});
}
// Needs no `one` flag, because "con problemas" reads the same after 1 as after 2.
inline std::string ProblemCount(std::string_view n) { return Concat({n, " con problemas"}); }
inline std::string VisibleCount(std::string_view n) {
  return Concat({n, " con cambios que se ven en la página"});
}
// The same with `visible` (VisibleCount) among the rest; `problems` may be empty.
inline std::string SummaryWithVisible(std::string_view path, std::string_view signatures,
                                      std::string_view valid, std::string_view visible,
                                      std::string_view problems) {
  // The separator goes with `problems`: when that is empty the line ends after `visible`, as in
  // "doc.pdf: 2 firmas, 1 válida, 1 con cambios que se ven en la página.".
  return Concat(
      {path, ": ", signatures, ", ", valid, ", ", visible, problems.empty() ? "" : ", ", problems, "."});
}

// The bar above a signed document: "Firmado por X y 1 más el 02/03/2025 — firma válida".
inline constexpr const char* kUnknownSigner = "un firmante desconocido";
inline std::string SignedBy(std::string_view signer) { return Concat({"Firmado por ", signer}); }
// This piece and the next two start with a space, so they can be left out one by one without
// leaving a double space in the bar.
inline std::string AndMore(std::string_view n) { return Concat({" y ", n, " más"}); }
inline std::string OnDate(std::string_view moment) { return Concat({" el ", moment}); }
inline std::string WhichSignature(std::string_view number) { return Concat({" (firma ", number, ")"}); }
inline constexpr const char* kBarValidOne = " — firma válida";
inline constexpr const char* kBarValidAll = " — firmas válidas";
inline constexpr const char* kBarUntrusted = " — el certificado no es de confianza";
inline constexpr const char* kBarUnverifiable = " — no se pudo verificar";
inline constexpr const char* kBarAltered = " — alterado después de firmar";
inline constexpr const char* kBarBroken = " — firma rota";
inline constexpr const char* kBarRevoked = " — certificado revocado antes de firmar";
// The bar's form of kVerdictVisibleChanges: the signature holds, yet the page no longer looks as
// it did when signed.
inline constexpr const char* kBarVisibleChanges = " — firma válida, pero la página cambió después de firmar";

// Before signing a document whose signatures do not hold.
inline std::string BrokenWarning(std::string_view number, std::string_view reason) {
  // `reason` closes the sentence, and the integrity reasons above already end with a period, so
  // none is added.
  return Concat({"Atención: la firma ", number, " está rota: ", reason});
}
inline std::string AlteredWarning(std::string_view number, std::string_view reason) {
  return Concat({"Atención: el documento se alteró después de la firma ", number, ": ", reason});
}
inline constexpr const char* kBrokenQuestion = "El documento tiene una firma rota. ¿Firmar de todos modos?";
inline constexpr const char* kAlteredQuestion =
    "El documento se alteró después de firmarse. ¿Firmar de todos modos?";

}  // namespace verify_text
