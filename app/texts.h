// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window says, in one place: its labels, buttons, titles, status
// lines and messages. Texts with a variable part are functions that return
// the whole sentence.
#include <string>
#include <string_view>

#include "base/concat.h"

namespace app_text {

// The main window.
inline constexpr const char* kProductName = "Sellora";
inline constexpr const char* kWindowTitle = "Sellora 2026";
inline constexpr const char* kSubtitle = "Software de firma electrónica (PAdES)";
inline constexpr const char* kCredit = "Creado por Kestrune  :";
inline constexpr const char* kOpenButton = "Abrir PDF";
inline constexpr const char* kSignButton = "Firmar";
inline constexpr const char* kSaveButton = "Guardar";
// The shortcut here is plain text, as in the other sentences that name keys: binding the command
// to another key means editing the sentence too.
inline constexpr const char* kSaveKeys =
    "Guarda una copia con los campos rellenados, sin firmar, junto al documento (Ctrl+S)";
// The count arrives as text, so the caller decides singular or plural through `one`; when it is
// true the count is not printed at all. The views need to last only for the call, because the
// result is a string of its own.
inline std::string FormFound(std::string_view count, bool one) {
  return one ? "Formulario de 1 campo: rellénelo sobre la página y pulse «Firmar» o «Guardar»."
             : Concat({"Formulario de ", count,
                       " campos: rellénelos sobre la página y pulse «Firmar» o «Guardar»."});
}
// Begins with a space because it continues a line that already holds a finished sentence, such as
// the one from FormFound.
inline constexpr const char* kFormScriptsNotRun =
    " El formulario lleva programas (JavaScript) que Sellora no ejecuta: compruebe los valores.";
// The names go in as handed over, so the separators are the caller's. "Nombre, Fecha" gives "...
// (marcados en rojo): Nombre, Fecha. Rellénelos, ...", with the full stop added here.
inline std::string RequiredEmpty(std::string_view names) {
  return Concat({"Faltan campos obligatorios (marcados en rojo): ", names,
                 ". Rellénelos, o pulse «Firmar» otra vez para firmar así."});
}
inline constexpr const char* kNothingFilled = "No ha rellenado ningún campo que guardar.";
// Laid out like Signed below, with two spaces before the size, but it says that the copy is
// unsigned. The size must already be written out as digits.
inline std::string FilledSaved(std::string_view path, std::string_view size) {
  return Concat({"Guardado con los campos rellenados (sin firmar): ", path, "  (", size, " bytes)"});
}
inline constexpr const char* kRequiredField = "obligatorio";
inline constexpr const char* kChecked = "marcada";
inline constexpr const char* kFitWidthItem = "Ajustar ancho";
inline constexpr const char* kFitPageItem = "Página entera";
// Quotes the label of kOpenButton by hand, as FormFound and RequiredEmpty do with the other
// buttons. Renaming a button means changing these sentences as well.
inline constexpr const char* kNoDocumentHint = "Pulse 'Abrir PDF' para cargar un documento.";
inline constexpr const char* kOpenDialogTitle = "Abrir documento PDF";
// The three document titles end in the same suffix, written out in each one and not built from
// kProductName, so a change of name has to reach them separately.
inline std::string DocumentTitle(std::string_view fileName) { return Concat({fileName, " — Sellora"}); }
// The mark stands between the file name and the suffix: "acta.pdf" becomes "acta.pdf (firmado) —
// Sellora".
inline std::string SignedDocumentTitle(std::string_view fileName) {
  return Concat({fileName, " (firmado) — Sellora"});
}
inline std::string BadlySignedDocumentTitle(std::string_view fileName) {
  return Concat({fileName, " (firma no válida) — Sellora"});
}
// Keeps the status and adds the remark after it. Here the count is printed in both forms, so `one`
// must agree with it: "Listo." with "2" and false gives "Listo.  (se ignoraron 2 ficheros más de
// la línea de órdenes)".
inline std::string IgnoredArguments(std::string_view status, std::string_view count, bool one) {
  return one ? Concat({status, "  (se ignoró ", count, " fichero más de la línea de órdenes)"})
             : Concat({status, "  (se ignoraron ", count, " ficheros más de la línea de órdenes)"});
}
// Documents of the command line that did not open (each reason names its
// file), then the one shown instead.
inline std::string NotOpenedShowing(std::string_view reasons, std::string_view shown) {
  // Only a space separates the two sentences, so the reasons must bring their own closing full
  // stop.
  return Concat({reasons, " Se muestra ", shown, "."});
}
// The count is of the files left out, not of those dropped: three files dropped with one opened
// make "2".
inline std::string IgnoredDrops(std::string_view opened, std::string_view count, bool one) {
  return one ? Concat({opened, "  (se abre un fichero cada vez: se ignoró ", count, " más)"})
             : Concat({opened, "  (se abre un fichero cada vez: se ignoraron ", count, " más)"});
}
inline constexpr const char* kNoDisplay = "Sellora: no se pudo abrir la pantalla (¿está definida DISPLAY?)";

// The bar of a signed document.
inline constexpr const char* kSeeSignatures = "Ver firmas";
inline constexpr const char* kSignaturesTitle = "Firmas del documento";
// What a signature signed, and what changed since.
inline constexpr const char* kShowSignedVersion = "Ver la versión firmada";
inline constexpr const char* kCompareWithSigned = "Comparar";
// Pairs with CompareWithSignedOf: this one describes the document as it stood at the signature,
// the other the current page with later changes marked. Both take the signature's number as text.
inline std::string ShowSignedVersionOf(std::string_view number) {
  return Concat({"Lo que firmó la firma ", number, ", tal como era entonces, solo para leer."});
}
inline std::string CompareWithSignedOf(std::string_view number) {
  return Concat({"La página actual con lo que cambió desde la firma ", number, " marcado en rojo."});
}
inline constexpr const char* kNoSignedVersion =
    "Esta firma cubre todo el documento: no hay cambios posteriores que ver.";
inline std::string SignedVersionTitle(std::string_view fileName, std::string_view signer) {
  return Concat({fileName, " — versión firmada por ", signer, " — Sellora"});
}
// The parameters do not follow the order of the sentence, which names the signer first and the
// file last. Since they share one type, swapping two of them compiles without complaint and gives
// a wrong sentence.
inline std::string SignedVersionShown(std::string_view fileName, std::string_view number,
                                      std::string_view signer) {
  return Concat({"Versión firmada por ", signer, " (firma ", number, ") de ", fileName,
                 ", solo para leer; abra el documento para firmarlo."});
}
inline constexpr const char* kSignedVersionReadOnly =
    "Esta es la versión firmada de un documento, solo para leer: abra el documento para firmarlo.";
inline constexpr const char* kSignedVersionUnavailable =
    "No se pudo preparar la versión firmada: el documento cambió o no se puede leer.";
inline std::string CompareTitle(std::string_view number) {
  return Concat({"Cambios desde la firma ", number});
}
// Only the middle changes with `one`: page "2", count "3" and false give "Página 2: 3 zonas
// cambiaron desde la firma (marcadas en rojo)."
inline std::string CompareRegions(std::string_view page, std::string_view count, bool one) {
  return Concat({"Página ", page, ": ", count, one ? " zona cambió" : " zonas cambiaron",
                 " desde la firma (marcadas en rojo)."});
}
// The words "a la vista" limit the claim to how the page looks. Dropping them would promise that
// the file itself is unchanged, which a comparison of appearance cannot show.
inline std::string CompareNothing(std::string_view page) {
  return Concat({"Página ", page, ": a la vista, nada cambió desde la firma."});
}
// Adds no full stop after the reason, unlike the settings messages below, so the reason has to be
// a finished sentence.
inline std::string CompareFailed(std::string_view why) {
  return Concat({"No se pudo comparar la página: ", why});
}
inline constexpr const char* kComparedPageName = "Página actual con los cambios marcados";
inline constexpr const char* kCloseButton = "Cerrar";

// The certificate dialog.
inline constexpr const char* kCertificateDialogTitle = "Seleccione el certificado de firma";
inline constexpr const char* kChooseCertificatePrompt =
    "Elija el certificado con el que desea firmar el PDF:";
inline constexpr const char* kNoCertificates = "No hay ningún certificado disponible.";
inline constexpr const char* kChooseCertificate = "Elija un certificado de la lista.";
// A single wording serves one and many, which is why this takes no `one` flag.
inline std::string CertificateCount(std::string_view count) { return Concat({count, " certificado(s)."}); }
// What discovery said of the PKCS#12 file, leading the message area.
inline std::string Pkcs12Outcome(std::string_view outcome) {
  return Concat({"Fichero de certificado: ", outcome});
}
inline constexpr const char* kColumnCertificate = "Certificado";
inline constexpr const char* kColumnOrigin = "Origen";
inline constexpr const char* kColumnIssuer = "Emisor";
inline constexpr const char* kColumnExpiry = "Vencimiento";
inline constexpr const char* kUntitledCard = "(sin cert)";
inline constexpr const char* kUntitledCertificate = "Certificado";
// A fragment, as ValidFrom is: lower case and without a full stop, to stand beside other text. The
// day comes already formatted.
inline std::string ExpiredOn(std::string_view day) { return Concat({"caducó el ", day}); }
inline std::string ValidFrom(std::string_view day) { return Concat({"válido desde el ", day}); }
inline constexpr const char* kRefreshButton = "Actualizar lista";
inline constexpr const char* kStampLabel = "Sello visual";
inline constexpr const char* kPagesLabel = "Páginas:";
// Shows the syntax the page list takes, single pages and ranges separated by commas, with the same
// example as SignFormChoices::pages.
inline constexpr const char* kPagesPlaceholder = "ej. 1, 3, 5-8";
inline constexpr const char* kReasonLabel = "Razón:";
inline constexpr const char* kReasonPlaceholder = "razón de la firma";
inline constexpr const char* kPlaceLabel = "Lugar:";
inline constexpr const char* kPlacePlaceholder = "vacío: la firma no indica lugar";
inline constexpr const char* kTimeStampLabel = "Sello de tiempo:";
inline constexpr const char* kLevelLabel = "Nivel:";
// The choices are the three levels that carry a time-stamp. B-B has no label because it is what a
// signature gets when the server field is empty, whatever level is chosen.
inline constexpr const char* kLevelBt = "B-T";
inline constexpr const char* kLevelBlt = "B-LT";
inline constexpr const char* kLevelBlta = "B-LTA";
// The pieces are joined into one string with nothing between them, so each piece but the last
// needs its trailing space. Each level is described as the one before it plus something more, so
// the order of the sentences matters.
inline constexpr const char* kLevelDescription =
    "Nivel de la firma con sello de tiempo. B-T: el sello de tiempo en la firma. B-LT: además los "
    "certificados y las respuestas de revocación, para validarla cuando el certificado caduque. "
    "B-LTA: además un sello de tiempo de todo el documento.";
// An empty field is a valid answer, not an omission, and the placeholder says what it means; the
// place field above does the same.
inline constexpr const char* kTimeStampPlaceholder = "URL del servidor de sellos; vacío: sin sello de tiempo";
// Gives both reasons for refusing credentials in the URL, so that the user knows to remove them
// and not merely to retype the address.
inline constexpr const char* kTimeStampUserInUrl =
    "La URL del sello de tiempo lleva usuario o contraseña: quítelos de la URL (se enviarían sin "
    "protección y quedarían guardados en los ajustes).";
inline constexpr const char* kPreviewLabel = "Dónde irá el sello:";
// CStampPreview both paints this on the page and gives it to screen readers as the picture's name,
// so one edit changes both.
inline constexpr const char* kPreviewNoStamp = "Sin sello visible";
// The words "zona azul" depend on the stamp colours in the preview. The page number is printed as
// given, so it must already count from 1.
inline std::string PreviewOnPage(std::string_view page) {
  return Concat({"El sello irá en la página ", page, ", en la zona azul."});
}
// Names no colour, because the preview draws the outline in red in this case while the fill stays
// blue.
inline std::string PreviewCovers(std::string_view page) {
  return Concat({"El sello irá en la página ", page, " y tapa parte de su contenido."});
}
inline constexpr const char* kPositionLabel = "Posición:";
inline constexpr const char* kPkcs12Label = "Fichero de certificado:";
inline constexpr const char* kPkcs12Placeholder = "ruta del fichero .p12 / .pfx (PKCS#12)";
inline constexpr const char* kBrowseButton = "Examinar...";
inline constexpr const char* kPasswordLabel = "Contraseña:";
inline constexpr const char* kPasswordPlaceholder = "la del fichero de certificado";
inline constexpr const char* kSaveAsButton = "Guardar en…";
inline constexpr const char* kCancelButton = "Cancelar";
inline constexpr const char* kSignAnywayButton = "Firmar de todos modos";
// Says what is being overridden: an earlier signature that is broken, or a document altered
// afterwards. The button's own label does not tell.
inline constexpr const char* kSignAnywayKeys =
    "Firma aunque una firma anterior del documento esté rota o el documento se alterase después.";
// Enter declines here, whereas kDefaultSignKeys says that Enter signs. The texts belong to
// different situations and must not be exchanged.
inline constexpr const char* kCancelSigningKeys = "No firma (Intro o Esc).";
inline constexpr const char* kChoosePkcs12Title = "Elegir fichero de certificado (.p12/.pfx)";
inline constexpr const char* kSaveCopyTitle = "Guardar la copia firmada";
// The path is followed directly by a full stop, so it should be passed without punctuation of its
// own.
inline std::string WillSaveIn(std::string_view path) {
  return Concat({"La copia firmada se guardará en ", path, "."});
}

// Where the stamp goes.
inline constexpr const char* kStampFirstPage = "Primera página (defecto)";
inline constexpr const char* kStampAllPages = "Todas las páginas";
inline constexpr const char* kStampLastPage = "Última página";
// The choice that needs more input: it corresponds to StampMode::ListedPages, whose pages are
// typed in the field labelled kPagesLabel.
inline constexpr const char* kStampListedPages = "Páginas específicas...";
inline constexpr const char* kStampInvisible = "Invisible (sin sello)";
inline constexpr const char* kCornerLowerLeft = "Abajo a la izquierda";
inline constexpr const char* kCornerLowerRight = "Abajo a la derecha";
inline constexpr const char* kCornerUpperLeft = "Arriba a la izquierda";
inline constexpr const char* kCornerUpperRight = "Arriba a la derecha";
// Unlike the four corners, this choice is not complete when the dialog closes: the rectangle is
// drawn on the page afterwards, as kDrawStampHint explains.
inline constexpr const char* kCornerDrawn = "Dibujar en la página";
// For a first drawing, when there is no earlier rectangle to offer. It has to mention the keyboard
// as well as dragging, since the arrows alone can place and size the stamp.
inline constexpr const char* kDrawStampHint =
    "Arrastre sobre la página el rectángulo donde irá el sello (o use las flechas, Mayús y las flechas "
    "para su tamaño, e Intro). Esc cancela la firma.";
// For a later drawing, when SignFormChoices::drawn is true and the last rectangle is already
// marked. The difference is that Enter accepts it at once.
inline constexpr const char* kDrawStampAgainHint =
    "Arrastre sobre la página el rectángulo donde irá el sello, o pulse Intro para usar el "
    "marcado (las flechas lo mueven; Mayús y las flechas cambian su tamaño). Esc cancela la firma.";
// Drawing needs the page's size to turn the rectangle into page points, so the user is sent back
// to a corner.
inline constexpr const char* kPageSizeUnknown =
    "No se conoce el tamaño de esta página: elija una esquina para el sello.";
inline constexpr const char* kCannotDraw = "No se puede dibujar el sello en esta ventana: elija una esquina.";

// The PIN dialog.
inline constexpr const char* kPinTitle = "PIN del DNI electrónico";
inline constexpr const char* kPinHeading = "Autenticación con DNI electrónico";
inline std::string Holder(std::string_view name) { return Concat({"Titular: ", name}); }
// A complete line with its own "Titular: ", to be shown in place of Holder's result. Passing it
// through Holder would print the label twice.
inline constexpr const char* kHolderUnknown = "Titular: (DNIe detectado)";
inline constexpr const char* kPinPrompt =
    "Introduzca el PIN de su tarjeta para autorizar la firma electrónica:";
inline constexpr const char* kPinPlaceholder = "Escriba el PIN aquí";
// The limit of three is part of the sentence, not a count read from the card. kTokenPinWarning
// gives no number, because tokens differ in how many tries they allow.
inline constexpr const char* kPinWarning =
    "Aviso: El chip del DNIe se bloquea tras 3 intentos erróneos consecutivos.";
inline constexpr const char* kAcceptButton = "Aceptar";
inline constexpr const char* kPinMissing = "Por favor, introduzca el PIN del DNIe.";

// The document password dialog.
inline constexpr const char* kDocumentPasswordTitle = "Contraseña del documento";
inline constexpr const char* kDocumentPasswordHeading = "Documento protegido con contraseña";
inline std::string ProtectedDocument(std::string_view file) { return Concat({"Fichero: ", file}); }
// Either password will do, the one that opens the document or its owner's, so the prompt must not
// ask for just one of them.
inline constexpr const char* kDocumentPasswordPrompt =
    "Escriba la contraseña que abre el documento (o la de su propietario):";
inline constexpr const char* kDocumentPasswordPlaceholder = "Contraseña del documento";
// This is a promise to the user: code that comes to store the password, or to keep it after the
// document is closed, would make it false.
inline constexpr const char* kDocumentPasswordNote =
    "La contraseña no se guarda: se olvida al cerrar el documento.";
inline constexpr const char* kDocumentPasswordMissing = "Escriba la contraseña del documento.";
// Names the missing password as the cause, so it suits a document given up at the password dialog
// and not one that failed to open for another reason.
inline std::string DocumentNotOpened(std::string_view file) {
  return Concat({"No se abrió ", file, ": hace falta la contraseña del documento."});
}
// The PIN dialog of a token, and of the browser's store.
inline constexpr const char* kTokenPinTitle = "PIN del token";
inline std::string TokenPinHeading(std::string_view token) { return Concat({"Token: ", token}); }
inline constexpr const char* kTokenPinPrompt =
    "Introduzca el PIN del token para autorizar la firma electrónica:";
inline constexpr const char* kTokenPinWarning = "Aviso: el token se bloquea tras varios PIN erróneos.";
inline constexpr const char* kTokenPinMissing = "Por favor, introduzca el PIN del token.";
inline constexpr const char* kMasterPasswordTitle = "Contraseña maestra del navegador";
// The browser's store is unlocked with a master password, not a PIN, so it has its own title,
// prompt, warning and missing text instead of the token's.
inline std::string MasterPasswordHeading(std::string_view profile) {
  return Concat({"Navegador: perfil ", profile});
}
inline constexpr const char* kMasterPasswordPrompt =
    "Introduzca la contraseña maestra del almacén de certificados del navegador:";
inline constexpr const char* kMasterPasswordWarning =
    "Es la contraseña que protege los certificados guardados en el navegador.";
inline constexpr const char* kMasterPasswordMissing = "Por favor, introduzca la contraseña maestra.";
// The counterpart of kPinRequired for tokens. They differ only in the device named, so the caller
// has to know which kind of key was being used.
inline constexpr const char* kTokenPinRequired = "Firma cancelada: se requiere el PIN del token.";
// The PIN counter as the token tells it, said before the PIN is typed.
inline constexpr const char* kTokenFinalTry =
    "Queda un intento: si el PIN es incorrecto, el token se bloqueará.";
// Says "few" without a figure, so it holds for more than one remaining try. Exactly one has the
// stronger text above.
inline constexpr const char* kTokenCountLow = "Quedan pocos intentos antes de que el token se bloquee.";
// Promises that the PIN will not be asked for, so it belongs where the prompt is skipped. Showing
// it and then asking would contradict it.
inline constexpr const char* kTokenLocked =
    "El PIN del token está bloqueado: no se le pedirá. Desbloquéelo con el PUK o con el programa de su "
    "fabricante.";
// A token PIN or master password may be longer than the DNIe's.
inline constexpr int32_t kTokenPinMaxLength = 64;

// Signing from the window.
inline constexpr const char* kNoDocument = "No hay ningún documento abierto.";
inline constexpr const char* kCancelledByUser = "Firma cancelada por el usuario.";
inline constexpr const char* kPinRequired = "Firma cancelada: se requiere el PIN del DNIe.";
inline constexpr const char* kNoPlaceChosen = "Firma cancelada: no se eligió dónde guardar la copia firmada.";
// Tells the user that the signed copy needs a name other than the source's, since the original is
// left in place.
inline constexpr const char* kNotTheSource =
    "La copia firmada no puede reemplazar el documento que se firma.";
inline std::string CannotReplace(std::string_view path) {
  return Concat({"No se pudo reemplazar ", path, "."});
}
// Names the folder and then the way out, choosing another place, so it makes sense only where the
// user can still choose one.
inline std::string FolderNotWritable(std::string_view folder) {
  return Concat({"No se puede escribir en ", folder, ": elija dónde guardar la copia firmada."});
}
// Takes the last name tried, not the document's own. For contrato.pdf that is
// "contrato_firmao999.pdf", which shows how far the numbering went.
inline std::string NoFreeOutputName(std::string_view lastName) {
  return Concat({"No queda ningún nombre libre para la copia firmada (", lastName, ")."});
}
// The same opening that SignedStatusText documents; warnings and notes in brackets come after it,
// so nothing should follow the closing parenthesis here.
inline std::string Signed(std::string_view path, std::string_view bytes) {
  return Concat({"Firmado: ", path, "  (", bytes, " bytes)"});
}
// A last resort with no cause in it, for a failure that brought no message of its own.
inline constexpr const char* kSignFailed = "No se pudo firmar.";
inline std::string Signing(std::string_view signer) { return Concat({"Firmando con ", signer, " ..."}); }

// The settings file.
inline std::string SettingsUnreadable(std::string_view path, std::string_view why) {
  return Concat({"No se pudieron leer los ajustes de ", path, ": ", why, "."});
}
// Takes no reason, because damage is the reason. It also tells the user that the stored choices
// were ignored, not merely that reading failed.
inline std::string SettingsDamaged(std::string_view path) {
  return Concat({"Se ignoraron los ajustes de ", path, " porque el fichero está dañado."});
}
inline constexpr const char* kNoSettingsFolder = "No hay una carpeta para guardar los ajustes.";
inline std::string SettingsFolderFailed(std::string_view folder, std::string_view why) {
  return Concat({"No se pudo crear la carpeta de ajustes ", folder, ": ", why, "."});
}
inline std::string SettingsNotSaved(std::string_view where, std::string_view why) {
  return Concat({"No se pudieron guardar los ajustes en ", where, ": ", why, "."});
}

// The command line of the window program.
inline std::string UnknownOption(std::string_view option) { return Concat({"opción desconocida: ", option}); }
inline std::string OnlyLocalFiles(std::string_view uri) {
  return Concat({"solo se abren ficheros locales: ", uri});
}
// Wraps a fragment into the whole output, line break included. UnknownOption("--abc") becomes
// "sellora: opción desconocida: --abc", followed by the usage line.
inline std::string UsageError(std::string_view message) {
  return Concat({"sellora: ", message, "\nUso: sellora [DOCUMENTO.pdf]  (sellora --help)\n"});
}
// The output name quoted here is the first one SignedCopyNames tries. A change to that rule must
// be repeated in this text.
inline constexpr const char* kHelpHead =
    "Uso: sellora [DOCUMENTO.pdf]\n"
    "Muestra un documento PDF y lo firma (PAdES) con el DNIe o con un fichero de certificado (.p12/.pfx).\n"
    "La copia firmada se escribe junto al original como DOCUMENTO_firmao.pdf.\n"
    "\n";
inline constexpr const char* kDocumentArgument = "DOCUMENTO.pdf";
// States the rule for several documents: the first that opens is shown, which need not be the
// first one given. NotOpenedShowing reports the ones skipped before it.
inline constexpr const char* kDocumentArgumentHelp =
    "el documento que se abre (una ruta o un URI file://); de varios, el primero que se pueda abrir";
inline constexpr const char* kHelpOptionHelp = "muestra esta ayuda y termina, sin abrir la ventana";
inline constexpr const char* kVersionOptionHelp = "muestra la versión y termina, sin abrir la ventana";
// The alternative to HelpSample, for when no guide is found. Both begin with a line break, so the
// sentence is set apart from the text above it.
inline constexpr const char* kHelpNoSample =
    "\nSin DOCUMENTO no se abre nada: no se encuentra la guía de ejemplo Sellora.pdf.\n";
inline std::string HelpSample(std::string_view sample) {
  return Concat({"\nSin DOCUMENTO se abre la guía de ejemplo ", sample, ".\n"});
}
// Ends with two line breaks, which leave an empty line before whatever is printed next.
inline constexpr const char* kHelpTail = "Para firmar sin ventana, use sellora-cli (sellora-cli --help).\n\n";
inline constexpr const char* kExitHeading = "Estado de salida:\n";
// After the version, in both programs.
inline constexpr const char* kLicence =
    "Licencia GPL-3.0-or-later: GNU GPL versión 3 o posterior <https://gnu.org/licenses/gpl.html>.\n"
    "Es software libre: puede modificarlo y redistribuirlo. No tiene NINGUNA GARANTÍA.\n";
// The three exit descriptions carry no status numbers, so whoever prints them must pair each with
// its value.
inline constexpr const char* kExitClosed = "la ventana se cerró con normalidad";
inline constexpr const char* kExitNoWindow = "no se pudo crear la ventana (por ejemplo, no hay pantalla)";
inline constexpr const char* kExitUsage = "la línea de órdenes es incorrecta";

// What assistive technology is told of the window's controls: names where a
// control's own text does not say what it does, and each command's keys.
inline constexpr const char* kFirstPageName = "Primera página";
inline constexpr const char* kPreviousPageName = "Página anterior";
inline constexpr const char* kNextPageName = "Página siguiente";
inline constexpr const char* kLastPageName = "Última página";
// Says what the box is for, since its own content is just a number and would tell a listener
// nothing.
inline constexpr const char* kPageBoxName = "Número de página";
inline constexpr const char* kZoomOutName = "Reducir";
inline constexpr const char* kZoomInName = "Ampliar";
inline constexpr const char* kZoomBoxName = "Tamaño de la página";
inline constexpr const char* kPageViewName = "Página del documento";
inline constexpr const char* kStatusLineName = "Línea de estado";
inline constexpr const char* kOpenKeys = "Abrir un documento PDF (Ctrl+O).";
inline constexpr const char* kSignKeys = "Firmar el documento abierto (F2 o Ctrl+Mayús+F).";
// The same command as the bar's button, but with its shortcut. The bar's own hint, kSeeSignatures,
// leaves the keys out.
inline constexpr const char* kSeeSignaturesKeys = "Ver las firmas del documento (Ctrl+Mayús+V).";
inline constexpr const char* kFirstPageKeys = "Ir a la primera página (Inicio).";
inline constexpr const char* kPreviousPageKeys = "Ir a la página anterior (Re Pág).";
inline constexpr const char* kNextPageKeys = "Ir a la página siguiente (Av Pág).";
inline constexpr const char* kLastPageKeys = "Ir a la última página (Fin).";
// The number takes effect on Enter, not while typing, and the sentence has to say so because the
// box gives no other sign of it.
inline constexpr const char* kPageBoxKeys = "Escriba un número de página y pulse Intro.";
inline constexpr const char* kZoomOutKeys = "Reducir la página (Ctrl+menos).";
inline constexpr const char* kZoomInKeys = "Ampliar la página (Ctrl+más).";
inline constexpr const char* kDefaultSignKeys = "Intro en cualquier campo también firma.";
inline constexpr const char* kErrorWord = "Error";
// Both numbers are printed as given, so the page must count from 1: "3" and "12" make "Página 3 de
// 12".
inline std::string PageOf(std::string_view page, std::string_view count) {
  return Concat({"Página ", page, " de ", count});
}

}  // namespace app_text
