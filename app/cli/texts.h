// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What sellora-cli writes for the user, in one place: the help of its
// commands and options, its usage errors and its messages. Option names,
// command names and values ("--sello", "firmar", "primera") are typed by
// users and stay in the code's tables.
#include <string>
#include <string_view>

#include "app/help_text.h"
#include "base/concat.h"

namespace cli_text {

// Help.
inline constexpr const char* kFieldHelp =
    "rellena un campo del formulario antes de firmar (repetible; el nombre completo "
    "que da «sellora-cli campos»; una casilla toma «sí» o «no»); un campo que no "
    "existe o un valor que el campo no admite: estado 2, no se escribe nada";
// Reads on screen as {"NOMBRE": "VALOR", ...}: a single flat object whose keys are the field names
// that --campo would take. The backslashes are only C++ escapes.
inline constexpr const char* kFieldsFromHelp =
    "rellena los campos con los valores de un fichero JSON: {\"NOMBRE\": \"VALOR\", ...}";
// The sample quotes the whole NOMBRE=VALOR pair because a shell would otherwise split it at the
// space and pass "Pérez" as a separate argument.
inline constexpr const char* kFieldNeedsValue =
    "--campo necesita NOMBRE=VALOR, por ejemplo --campo \"Nombre=Ana Pérez\".";
// Names the file but no cause. It ends with its own full stop and no newline, so "datos.json"
// gives "no se pudo leer el fichero de valores datos.json."
inline std::string FieldsFileUnreadable(std::string_view path) {
  return Concat({"no se pudo leer el fichero de valores ", path, "."});
}
// Puts the input in front so that a run over several documents shows which one the problem belongs
// to. It adds neither full stop nor newline: InputProblem("a.pdf", OutputExists("b.pdf")) ends
// with the full stop that OutputExists wrote.
inline std::string InputProblem(std::string_view input, std::string_view problem) {
  return Concat({input, ": ", problem});
}
// Ends right after "Órdenes:" and its line break, so the list of commands has to follow directly.
// The blank line before that heading is already part of the text.
inline constexpr const char* kProgramHelpHead =
    "Uso: sellora-cli ORDEN [opciones] ...\n"
    "Firma documentos PDF (PAdES) sin ventana, con un fichero de certificado (.p12/.pfx) o con el DNIe.\n"
    "\nÓrdenes:\n";
// The leading newline makes a blank line only if the text before it has closed its own line. That
// is why the synopses end in a newline.
inline constexpr const char* kOptionsHeading = "\nOpciones:\n";
inline constexpr const char* kExampleHeading = "\nEjemplo:\n";
// Has no newline, so the synopsis continues on the same line. Put before a synopsis of two lines,
// such as kVerificarSynopsis, it marks only the first of them.
inline constexpr const char* kUsagePrefix = "Uso: ";
inline constexpr const char* kHelpOptionHelp = "muestra esta ayuda y termina";
inline constexpr const char* kVersionOptionHelp = "muestra la versión y termina";
inline constexpr const char* kCommandHelpHint =
    "\nUse «sellora-cli ORDEN --help» para ver el uso, las opciones y un ejemplo de cada orden.\n\n";
// Unlike kOptionsHeading and kExampleHeading it has no leading newline. kCommandHelpHint ends in a
// blank line, so the two can stand one after the other without a double gap.
inline constexpr const char* kExitHeading = "Estado de salida:\n";
// The exit texts carry no status number. kFieldHelp does write one out ("estado 2" for a field
// that does not exist or a value it rejects), so renumbering the statuses means editing that
// sentence too.
inline constexpr const char* kExitProgramDone = "la orden terminó bien";
inline constexpr const char* kExitProgramFailed = "la orden falló (la ayuda de cada orden dice cuándo)";
inline constexpr const char* kExitUsage = "la línea de órdenes es incorrecta";
inline constexpr const char* kExitSignedAll = "todas las entradas quedaron firmadas";
// One status covers both a partly signed batch and a certificate that could not be used. With
// three inputs and one failure the other two copies do exist, so a script cannot conclude from
// this status that nothing was written.
inline constexpr const char* kExitSignFailed =
    "al menos una entrada no se firmó (las demás sí), o no se pudo usar el certificado";
inline constexpr const char* kExitReadersListed = "se listó al menos un lector";
// An empty list and a silent pcscd share one status, so a caller that must tell them apart needs
// the printed message.
inline constexpr const char* kExitNoReaders =
    "no hay ningún lector, o el servicio de tarjetas (pcscd) no responde";
inline constexpr const char* kExitCertificatesListed = "se listó al menos un certificado";
inline constexpr const char* kExitNoCertificates = "no se encontró ningún certificado con el que firmar";
// Differs from kExitSignFailed in its effect on the output: a field value that does not fit stops
// the whole run before any copy is written, while a signing failure leaves the other inputs
// signed.
inline constexpr const char* kExitUsageOrFields =
    "la línea de órdenes es incorrecta, o un valor de --campo no cabe en el formulario "
    "(no se escribe nada)";
inline constexpr const char* kExitFieldsListed = "se leyeron todos los documentos";
inline constexpr const char* kExitFieldsUnreadable = "algún documento no se pudo leer";
inline constexpr const char* kExitAllValid = "todas las firmas de todos los documentos son válidas";
// A document without signatures counts as not valid, in line with the JSON key "todas_validas",
// which is false without signatures. A script that tests only the exit status therefore does not
// take an unsigned PDF for a verified one.
inline constexpr const char* kExitNotAllValid =
    "alguna firma no es válida, o un documento no tiene firmas o no se pudo leer";

// The commands.
inline constexpr const char* kFirmarSummary =
    "firma documentos PDF (cada copia firmada va junto a su original)";
// Shows one signer per command, since giving two is the usage error kOneSigner. The "-" after
// --pin-desde stands for standard input. The examples have no final newline, while the synopses
// do; a new entry should keep to that split or the spacing of the help changes.
inline constexpr const char* kFirmarExample =
    "sellora-cli firmar --p12 mio.p12 --contrasena-desde clave.txt contrato.pdf\n"
    "sellora-cli firmar --lector \"NOMBRE DEL LECTOR\" --pin-desde - --sello todas acta.pdf anexo.pdf";
inline constexpr const char* kVerificarSummary =
    "verificación de las firmas de documentos PDF (integridad, certificado, cambios posteriores)";
// The second form stands apart because --version-firmada takes two values and a single document.
// In "--version-firmada 2 salida.pdf contrato.pdf", 2 and salida.pdf belong to the option and
// contrato.pdf is the document read.
inline constexpr const char* kVerificarSynopsis =
    "sellora-cli verificar [--confianza DIR|FICHERO]... [--json] DOCUMENTO.pdf ...\n"
    "sellora-cli verificar --version-firmada N SALIDA.pdf DOCUMENTO.pdf\n";
// contrato_firmao.pdf is the default name that kOutputHelp describes for the signed copy of
// contrato.pdf, so this example continues the one in kFirmarExample. A change of that suffix has
// to be repeated here.
inline constexpr const char* kVerificarExample =
    "sellora-cli verificar contrato_firmao.pdf\n"
    "sellora-cli verificar --confianza ac-raiz.pem --json acta.pdf anexo.pdf";
inline constexpr const char* kExitExtendedAll = "todos los documentos quedaron ampliados";
inline constexpr const char* kExitExtendFailed =
    "alguno no se pudo ampliar (no tiene firmas, o un servicio de revocación o de sello de tiempo falló)";
inline constexpr const char* kAmpliarSummary =
    "añade a las firmas de un PDF los datos para validarlas a largo plazo\n"
    "(B-LT) y un sello de tiempo del documento (B-LTA), en una copia _ampliado.pdf";
// --nivel has no brackets because leaving it out is an error (kExtendNeedsLevel). --tsa is shown
// as optional since b-lt works without it, but b-lta requires it, which only kExtendLevelHelp
// spells out.
inline constexpr const char* kAmpliarSynopsis =
    "sellora-cli ampliar --nivel b-lt|b-lta [--tsa URL] [--salida FICHERO] DOCUMENTO.pdf ...\n";
// The second line takes the output of the first as its input: contrato_firmao.pdf becomes
// contrato_firmao_ampliado.pdf.
inline constexpr const char* kAmpliarExample =
    "sellora-cli ampliar --nivel b-lt contrato_firmao.pdf\n"
    "sellora-cli ampliar --nivel b-lta --tsa https://tsa.example/tsr contrato_firmao_ampliado.pdf";
// Repeating b-lta makes sense because a document timestamp covers the earlier ones. The new one
// keeps them verifiable after the algorithms or certificates of the older timestamps stop being
// accepted.
inline constexpr const char* kExtendLevelHelp =
    "b-lt: los certificados y las respuestas de revocación (OCSP o CRL) de cada firma;\n"
    "b-lta: además un sello de tiempo del documento (necesita --tsa); sobre un documento\n"
    "B-LTA añade uno nuevo que renueva los anteriores";
inline constexpr const char* kExtendTsaHelp = "servidor de sellos de tiempo RFC 3161 para b-lta";
inline constexpr const char* kExtendOutputHelp =
    "nombre de la copia (con una sola entrada); por defecto DOCUMENTO_ampliado.pdf";
// The size arrives as finished text, so the caller formats the number. Extended("a_ampliado.pdf",
// "1234") gives "Ampliado: a_ampliado.pdf  (1234 bytes)", with two blanks before the size as in
// SignedVersionWritten and no newline.
inline std::string Extended(std::string_view path, std::string_view size) {
  return Concat({"Ampliado: ", path, "  (", size, " bytes)"});
}
inline constexpr const char* kLectoresSummary =
    "lista los lectores de tarjetas y marca el que se usa por defecto\n"
    "(con contacto, sin contacto o desconocido; hace falta el servicio pcscd en marcha)";
inline constexpr const char* kCertificadosSummary =
    "lista los certificados con los que se puede firmar\n"
    "(número, origen, nombre, emisor y caducidad de cada uno, y al final lo que dio\n"
    "cada fuente; el número es el de «firmar --certificado N»)";
// The blanks that open the second line match the width of "sellora-cli certificados ", which puts
// its options under those of the first; they change with the command's name. --contrasena-desde
// sits inside the brackets of --p12 because alone it is the error kPasswordOnlyWithP12.
inline constexpr const char* kCertificadosSynopsis =
    "sellora-cli certificados [--lector NOMBRE] [--p12 FICHERO [--contrasena-desde FICHERO]]\n"
    "                         [--pkcs11 MODULO.so]... [--nss CARPETA]...\n";
inline constexpr const char* kCertificadosExample = "sellora-cli certificados --lector \"NOMBRE DEL LECTOR\"";

// The keys of "verificar --json": one object per document; "firmas[]" is
// the list of its signatures, in file order.
// The keys of "campos --json": one object per document.
inline const std::vector<HelpKey> kCamposJsonKeys = {
    {"fichero", "la ruta del documento, como se dio"},
    {"legible", "false cuando el documento no se pudo leer"},
    {"error", "por qué no se pudo leer (vacío si no)"},
    {"campos", "una entrada por campo, en el orden del formulario"},
    {"campos[].nombre", "el nombre completo, el que toma --campo"},
    {"campos[].tipo", "texto, casilla, grupo (de opciones), pulsador, desplegable, lista o firma"},
    {"campos[].valor", "el valor (de una casilla o un grupo, el estado; Off sin marcar)"},
    {"campos[].valores", "las opciones elegidas de una lista"},
    {"campos[].opciones", "las opciones de una lista: valor (el que se guarda) y texto (el que se ve)"},
    {"campos[].estados", "los estados de una casilla o un grupo de opciones"},
    {"campos[].pagina", "la página, desde 1 (null si no está en ninguna)"},
    {"campos[].obligatorio", "el formulario pide rellenarlo"},
    {"campos[].solo_lectura", "no se puede rellenar"},
    {"campos[].varias_lineas", "admite saltos de línea"},
    {"campos[].max_caracteres", "cuántos caracteres admite como mucho (0: sin límite)"},
    {"campos[].casillas", "un carácter por casilla"},
    {"campos[].editable", "una lista desplegable que admite un texto propio"},
    {"campos[].seleccion_multiple", "una lista que admite varias opciones"},
    {"campos[].acciones", "lleva programas (JavaScript), que Sellora no ejecuta"},
    {"campos[].descripcion", "la explicación del campo (/TU)"},
};

// "firmas[]" stands for each element of the list and a dot for a member of a nested object; a
// description ending in a colon introduces the keys below it. The names are plain text that has to
// match the keys the JSON output uses. As a vector, the table is filled at program start, so the
// initializer of a global in another source file must not read it.
inline const std::vector<HelpKey> kVerificarJsonKeys = {
    {"fichero", "la ruta del documento, como se dio"},
    {"legible", "false cuando el documento no se pudo leer"},
    {"error", "por qué no se pudo leer, o que está cortado (vacío si no)"},
    {"incompleto", "el fichero está cortado: le falta el final"},
    {"todas_validas", "todas las firmas son válidas (false sin firmas)"},
    {"resumen", "la línea de resumen del documento"},
    {"firmas", "una entrada por firma, en el orden del fichero"},
    {"firmas[].numero", "su posición, desde 1"},
    {"firmas[].campo", "el nombre del campo de firma"},
    {"firmas[].subfiltro", "el /SubFilter (el tipo de firma)"},
    {"firmas[].sello_de_tiempo_del_documento", "true para un sello de tiempo del documento"},
    {"firmas[].veredicto",
     "valida, valida_con_cambios_visibles, no_confiable, alterada, rota, no_verificable o revocada"},
    {"firmas[].veredicto_texto", "el veredicto en palabras"},
    {"firmas[].motivo", "la explicación del veredicto"},
    {"firmas[].cambios_visibles", "los cambios permitidos posteriores que se ven en una página:"},
    {"firmas[].cambios_visibles[].que", "qué cambió"},
    {"firmas[].cambios_visibles[].pagina", "en qué página"},
    {"firmas[].cambios_visibles[].tipo", "el tipo de anotación (/Subtype)"},
    {"firmas[].cambios_visibles[].rectangulo", "dónde, cuatro números"},
    {"firmas[].cambios_visibles[].texto", "su texto (/Contents), o el valor de un campo nuevo"},
    {"firmas[].firmante", "quién firmó:"},
    {"firmas[].firmante.nombre", "su nombre (CN)"},
    {"firmas[].firmante.dn", "su nombre distinguido completo"},
    {"firmas[].firmante.numero_de_serie", "el número de serie del certificado"},
    {"firmas[].firmante.emisor", "el nombre del emisor (CN)"},
    {"firmas[].firmante.emisor_dn", "el nombre distinguido del emisor"},
    {"firmas[].fecha", "la fecha que declara la firma (/M), como está escrita"},
    {"firmas[].fecha_utc", "la misma fecha como AAAA-MM-DDThh:mm:ssZ"},
    {"firmas[].sello_de_tiempo_utc", "la hora que garantiza un sello de tiempo válido (vacía si no hay)"},
    {"firmas[].sello_de_tiempo", "el sello de tiempo de la firma:"},
    {"firmas[].sello_de_tiempo.presente", "la firma lleva sello de tiempo"},
    {"firmas[].sello_de_tiempo.valido", "el sello de tiempo es válido"},
    {"firmas[].sello_de_tiempo.hora_utc", "su hora, aunque no sea válido"},
    {"firmas[].sello_de_tiempo.servidor", "el nombre del servidor de sellos de tiempo"},
    {"firmas[].sello_de_tiempo.problema", "por qué no es válido"},
    {"firmas[].razon", "la razón de la firma (/Reason)"},
    {"firmas[].lugar", "el lugar de la firma (/Location)"},
    {"firmas[].integridad", "la integridad de lo firmado:"},
    {"firmas[].integridad.rango_de_bytes", "la parte firmada del fichero está bien formada"},
    {"firmas[].integridad.resumen", "el resumen coincide con el documento"},
    {"firmas[].integridad.firma", "la firma corresponde a la clave del certificado"},
    {"firmas[].integridad.atributo_certificado", "el atributo del certificado del firmante coincide"},
    {"firmas[].integridad.algoritmo_resumen", "el algoritmo del resumen (SHA-256, ...)"},
    {"firmas[].integridad.resumen_debil", "el resumen es débil (SHA-1)"},
    {"firmas[].integridad.problema", "qué falla, si algo falla"},
    {"firmas[].cobertura", "qué parte del documento cubre:"},
    {"firmas[].cobertura.documento_completo", "cubre todo el documento"},
    {"firmas[].cobertura.revision", "la revisión en la que acaba lo firmado"},
    {"firmas[].cobertura.revisiones", "las revisiones del documento"},
    {"firmas[].cobertura.cambios_posteriores", "los cambios hechos después de firmar (lista de textos)"},
    {"firmas[].cobertura.cambios_permitidos", "esos cambios están permitidos"},
    {"firmas[].certificado", "el certificado del firmante:"},
    {"firmas[].certificado.encontrado", "está en la firma"},
    {"firmas[].certificado.valido_al_firmar", "era válido a la hora de la firma"},
    {"firmas[].certificado.valido_hoy", "es válido hoy"},
    {"firmas[].certificado.uso_de_clave", "su uso de clave permite firmar"},
    {"firmas[].certificado.de_confianza", "su cadena llega a un certificado de confianza"},
    {"firmas[].certificado.problema", "qué falla, si algo falla"},
    {"firmas[].certificado.cadena", "los nombres de la cadena, el firmante primero"},
    {"firmas[].certificado.revocacion", "«no comprobada», «no revocado» o «revocado»"},
    {"firmas[].certificado.revocacion_datos", "de dónde sale la revocación:"},
    {"firmas[].certificado.revocacion_datos.fuente", "«OCSP», «CRL» o vacío"},
    {"firmas[].certificado.revocacion_datos.emisor", "el servicio OCSP o la autoridad de la lista"},
    {"firmas[].certificado.revocacion_datos.comprobado_utc",
     "la hora de la respuesta (AAAA-MM-DDThh:mm:ssZ)"},
    {"firmas[].certificado.revocacion_datos.revocado_utc", "cuándo se revocó; vacío si no lo está"},
    {"firmas[].certificado.revocacion_datos.en_linea", "se preguntó en línea (--en-linea), no al documento"},
    {"firmas[].certificado.revocacion_datos.problema", "por qué falló la comprobación en línea"},
    {"firmas[].nivel", "el nivel PAdES: B-B, B-T, B-LT o B-LTA; vacío en un sello de tiempo del documento"},
    {"firmas[].docmdp", "la certificación del documento:"},
    {"firmas[].docmdp.nivel", "0 para una firma de aprobación; 1 a 3 para una certificación"},
    {"firmas[].docmdp.roto", "los cambios posteriores rompen la certificación"},
};
inline constexpr const char* kCamposSummary =
    "lista los campos del formulario de documentos PDF (nombre completo, tipo, valor,\n"
    "opciones, propiedades y página): los nombres que toma «firmar --campo»";
// This synopsis and the others end in a newline of their own, so whatever prints them should not
// add one.
inline constexpr const char* kCamposSynopsis = "sellora-cli campos [--json] DOCUMENTO.pdf ...\n";
inline constexpr const char* kCamposExample =
    "sellora-cli campos solicitud.pdf\n"
    "sellora-cli campos --json solicitud.pdf";
// Repeats the four top-level keys of kCamposJsonKeys by hand, so a key added there at that level
// belongs here too. Three documents give three lines, each a complete object, and not one array.
inline constexpr const char* kCamposJsonHelp =
    "un objeto JSON por documento y línea (claves: fichero, legible, error, campos)";
inline constexpr const char* kNoFormDocument = "falta el documento cuyos campos listar.";
// A plain result and not a failure: kExitFieldsListed asks only that the documents could be read,
// so a PDF without a form still meets it.
inline constexpr const char* kNoFields = "El documento no tiene campos de formulario.";
// Leaves the line open after the colon, whereas FieldHeading below closes its own. The caller has
// to add the newline here and must not add one there.
inline std::string FormOf(std::string_view path) { return Concat({"Campos de ", path, ":"}); }
// An empty page means that the field is on no page, the case the JSON output reports as null.
// ("Nombre", "texto", "3") gives "Nombre (texto, página 3)", and with "" it gives "Nombre (texto,
// sin página)". Any other text is printed as it comes, so "0" would show up as a page.
inline std::string FieldHeading(std::string_view name, std::string_view kind, std::string_view page) {
  if (page.empty()) return Concat({name, " (", kind, ", sin página)\n"});
  return Concat({name, " (", kind, ", página ", page, ")\n"});
}
// The two leading blanks of these labels set the details under the field's heading, which starts
// at the margin. The trailing blank lets the value be appended directly.
inline constexpr const char* kValueLabel = "  Valor: ";
inline constexpr const char* kOptionsLabel = "  Opciones: ";
inline constexpr const char* kTooltipLabel = "  Descripción: ";
inline constexpr const char* kPropertiesLabel = "  Propiedades: ";
// Feminine, to agree with "casilla". The JSON output gives the raw state name instead, such as
// Off, so the two forms of output differ on purpose for the same box.
inline constexpr const char* kChecked = "marcada";
inline constexpr const char* kUnchecked = "sin marcar";
inline constexpr const char* kNoneChosen = "ninguna elegida";
// From here to kScriptsNotRun the properties are fragments without capital or full stop, so that
// they can follow kPropertiesLabel, alone or in a row.
inline constexpr const char* kRequired = "obligatorio";
inline constexpr const char* kReadOnly = "solo lectura";
inline constexpr const char* kMultiline = "varias líneas";
inline constexpr const char* kPassword = "contraseña (se muestra con asteriscos)";
// Has no special case for an unlimited field. The JSON key "campos[].max_caracteres" uses 0 for
// that, but "0" here would read "como mucho 0 caracteres", so the call has to be left out when
// there is no limit.
inline std::string MaxCharacters(std::string_view count) {
  return Concat({"como mucho ", count, " caracteres"});
}
// In PDF a comb field divides its box into as many equal cells as its maximum length, so this
// property belongs together with a MaxCharacters text.
inline constexpr const char* kComb = "un carácter por casilla";
inline constexpr const char* kEditable = "admite un texto propio";
inline constexpr const char* kMultiSelect = "admite varias opciones";
// Because the scripts are not run, values that a form computes with JavaScript do not follow the
// fields that are filled in.
inline constexpr const char* kScriptsNotRun = "lleva programas (JavaScript) que Sellora no ejecuta";

// The options' help.
inline constexpr const char* kTrustHelp =
    "certificados de confianza además de los del sistema y de "
    "~/.config/sellora/confianza (PEM o DER; un fichero o una carpeta; repetible)";
// A promise as well as a description: without this option verification makes no connection. A new
// network lookup in verification has to depend on the option too, or this text becomes false. With
// it, data stored in the document still comes first and the service is asked only when that is
// lacking.
inline constexpr const char* kOnlineHelp =
    "si el documento no guarda la revocación de un certificado, pregunta al servicio OCSP\n"
    "o a la lista de revocación (CRL) que el certificado indica; sin esta opción,\n"
    "la verificación no se conecta a ningún servicio";
// Sends the reader to the manual page because the list in kVerificarJsonKeys is far too long for
// an option's help.
inline constexpr const char* kJsonHelp =
    "un objeto JSON por documento y línea (sus claves se describen en «man sellora-cli»)";
// N counts from 1, as "firmas[].numero" does. Later changes to a signed PDF are appended after the
// signed bytes, which is why the document as signed can still be recovered from the longer file.
inline constexpr const char* kSignedVersionHelp =
    "el documento tal como lo firmó la firma N (numerada como la lista verificar), sin los cambios "
    "posteriores, en el fichero nuevo SALIDA.pdf";
inline constexpr const char* kP12Help = "fichero de certificado (.p12/.pfx, PKCS#12) con la clave de firma";
// OpenPkcs12Signer reads this option through ReadSecretOption before it opens the file, and wipes
// its own copy of the password as soon as Open returns, whether or not that succeeded.
inline constexpr const char* kP12PasswordHelp =
    "lee su contraseña de la primera línea de FICHERO, o de la entrada "
    "estándar con -; sin esta opción se pide en el terminal";
inline constexpr const char* kListReaderHelp =
    "busca el DNIe solo en este lector (defecto: el de «lectores»)";
inline constexpr const char* kListP12Help =
    "lista también los certificados de este fichero de certificado (.p12/.pfx)";
inline constexpr const char* kListP12PasswordHelp =
    "lee la contraseña del fichero de certificado de la primera línea de FICHERO, o de "
    "la entrada estándar con -; sin esta opción se pide en el terminal";
inline constexpr const char* kSignReaderHelp = "firma con el DNIe de este lector (sellora-cli lectores)";
inline constexpr const char* kPinHelp =
    "lee el PIN del DNIe de la primera línea de FICHERO, o de la entrada "
    "estándar con -; sin esta opción se pide en el terminal";
// The identifier names the certificate by its token or profile, while --certificado N is a
// position in a list. Adding another source can shift the position but not this name.
inline constexpr const char* kTokenCertificateHelp =
    "firma con el certificado de un token o del navegador de este identificador (la última columna de "
    "«sellora-cli certificados»: token:ETIQUETA/ID o nss:PERFIL/APODO)";
// "si hace falta" matters: a browser profile may have no master password, and then there is
// nothing to ask for.
inline constexpr const char* kTokenPinHelp =
    "lee el PIN del token, o la contraseña maestra del navegador, de la primera línea de FICHERO, o de "
    "la entrada estándar con -; sin esta opción se pide en el terminal, si hace falta";
inline constexpr const char* kPkcs11Help =
    "módulo PKCS#11 (la biblioteca del fabricante del token) que se usa además de los que el sistema "
    "registra; repetible";
inline constexpr const char* kNssHelp =
    "carpeta de un almacén de certificados de Firefox o Chromium (cert9.db) que se lee además de los "
    "que se encuentran solos; repetible";
// The secrets' names start in lower case with their article because they are set inside a longer
// sentence, as the second argument of SecretNeedsTerminal. A capital or a full stop would break
// that sentence.
inline constexpr const char* kTokenPinSecret = "el PIN del token";
// For a PKCS#12 file the choice is made once: OpenPkcs12Signer passes it to Open, and Sign checks
// every signature under the same scheme. The 32 bytes of salt equal the length of a SHA-256
// digest. The scheme has no effect on elliptic-curve keys.
inline constexpr const char* kRsaSchemeHelp =
    "con una clave RSA, cómo se firma: pkcs1 (RSA PKCS#1 v1.5, por omisión) o pss (RSASSA-PSS con SHA-256 y "
    "sal de 32 bytes); las claves de curva elíptica firman siempre con ECDSA";
inline std::string BadRsaScheme(std::string_view value) {
  return Concat({"--esquema-rsa ", value, " no se conoce: escriba pkcs1 o pss"});
}
// The message asks the user to drop the option. Signing with PKCS#1 v1.5 without a word would give
// a signature other than the one requested.
inline constexpr const char* kCardSignsPkcs1Only =
    "el DNIe firma solo con RSA PKCS#1 v1.5: quite «--esquema-rsa pss».";
// The prompts end in a blank and no newline, so the cursor waits on the same line. The guillemets
// mark where the name starts and ends, since a token's label can itself contain blanks.
inline std::string TokenPinPrompt(std::string_view token) { return Concat({"PIN de «", token, "»: "}); }
inline std::string MasterPasswordPrompt(std::string_view profile) {
  return Concat({"Contraseña maestra del navegador (perfil «", profile, "»): "});
}
inline std::string NoSuchCertificate(std::string_view id) {
  return Concat({"no se encuentra el certificado ", id, " (vea la lista con «sellora-cli certificados»)."});
}
// N counts the rows of the whole list, but a row from another source is refused with
// NotCardCertificate. If row 1 came from a token and row 2 from the DNIe, 2 would be the number to
// give.
inline constexpr const char* kCertificateHelp =
    "el certificado N de «sellora-cli certificados» (defecto: el primero del DNIe)";
// In the sample, 1,3,5-8 selects six pages: 1, 3, 5, 6, 7 and 8. The forms without accent, such as
// "ultima" and "paginas:", serve keyboards and scripts that cannot easily produce it.
inline constexpr const char* kStampHelp =
    "dónde va el sello visible: primera (defecto) | última | todas | "
    "invisible | páginas:LISTA (p. ej. páginas:1,3,5-8); también sin tilde";
// Takes either two numbers or four: ANCHO and ALTO come as a pair. A point is 1/72 inch, so 72,144
// lies one inch to the right of the corner and two above it. The corner is that of the page as
// displayed, so on a rotated page it is not the origin of the page's own coordinates.
inline constexpr const char* kPositionHelp =
    "dónde va el sello en la página: abajo-izquierda (defecto) | abajo-derecha | "
    "arriba-izquierda | arriba-derecha | X,Y[,ANCHO,ALTO] (puntos desde la esquina "
    "inferior izquierda de la página tal como se ve)";
inline constexpr const char* kNameHelp = "nombre del firmante (defecto: el del certificado)";
inline constexpr const char* kReasonHelp = "razón de la firma (defecto \"Firma de documento\")";
inline constexpr const char* kPlaceHelp = "lugar de la firma (sin esta opción, la firma no indica lugar)";
// The promise not to overwrite is the one OutputExists reports on; code that writes the signed
// copy has to refuse an existing path for both texts to stay true.
inline constexpr const char* kOutputHelp =
    "fichero de salida, solo con una entrada (nunca se sobrescribe); "
    "defecto: ENTRADA_firmao.pdf al lado";
inline constexpr const char* kTsaHelp = "sello de tiempo RFC 3161 de ese servidor (firma PAdES B-T)";
// Each level includes the ones before it. b-b is the default only without --tsa, because --tsa
// alone already gives b-t; this is also why kLevelBbWithTsa rejects the two together.
inline constexpr const char* kLevelHelp =
    "nivel PAdES: b-b (sin sello de tiempo, por defecto), b-t (con --tsa),\n"
    "b-lt (además los certificados y las respuestas de revocación en el documento,\n"
    "para validarla a largo plazo) o b-lta (además un sello de tiempo del documento);\n"
    "b-t, b-lt y b-lta necesitan --tsa";
inline constexpr const char* kTsaUserHelp = "usuario del servidor de sellos de tiempo (solo con https://)";
inline constexpr const char* kTsaPasswordHelp =
    "su contraseña: primera línea de FICHERO, o - para la entrada estándar; sin esta opción "
    "se pide en el terminal";
inline constexpr const char* kDocumentPasswordHelp =
    "contraseña que abre un PDF protegido (la de apertura o la de propietario): primera línea de "
    "FICHERO, o - para la entrada estándar; no hace falta si el PDF se abre sin contraseña";
inline constexpr const char* kDocumentPasswordValue =
    "--contrasena-documento-desde necesita un FICHERO (o - para la entrada estándar), una sola vez";
// A full sentence with a capital, unlike the usage errors, so it can stand after a message saying
// that the PDF needs a password.
inline constexpr const char* kDocumentPasswordHint =
    "Indíquela con --contrasena-documento-desde FICHERO (o - para la entrada estándar).";
// Limited to certificate files because there each signature is its own openssl run, which
// Pkcs12Signer states through ConcurrentSigning. The default is the smaller of the core count and
// 8: 4 cores give 4, 16 give 8. That 8 is fixed text, while BadParallel receives its bound as an
// argument, so a new cap has to be written here by hand.
inline constexpr const char* kParallelHelp =
    "con un fichero de certificado, firma hasta N entradas a la vez (defecto: los núcleos "
    "del equipo, como mucho 8)";

// The secrets, named in messages, and the terminal's prompts.
inline constexpr const char* kP12Secret = "la contraseña del fichero de certificado";
inline constexpr const char* kPinSecret = "el PIN del DNIe";
inline constexpr const char* kTsaSecret = "la contraseña del servidor de sellos de tiempo";
// OpenPkcs12Signer passes the value of --p12 as typed, so "mio.p12" gives "Contraseña de mio.p12:
// ".
inline std::string PasswordPrompt(std::string_view path) { return Concat({"Contraseña de ", path, ": "}); }
inline constexpr const char* kPinPrompt = "PIN del DNIe: ";
inline std::string TsaPasswordPrompt(std::string_view user) {
  return Concat({"Contraseña de ", user, " en el servidor de sellos de tiempo: "});
}

// Usage errors.
inline std::string UsageError(std::string_view message) {
  // Adds the program's name, the usage line and the final newline, so a message passed in must
  // have none of them. kNoInput prints "sellora-cli: falta ENTRADA.pdf" and below it the line that
  // starts with "uso:".
  return Concat(
      {"sellora-cli: ", message,
       "\nuso: sellora-cli ORDEN [opciones] ...  (sellora-cli --help, sellora-cli ORDEN --help)\n"});
}
inline constexpr const char* kNoCommand = "falta la orden.";
inline std::string NoCommandBefore(std::string_view option) {
  return Concat({"falta la orden antes de ", option});
}
inline std::string UnknownCommand(std::string_view typed) { return Concat({"orden desconocida: ", typed}); }
// For a typed word that has a close match: ("firma", "firmar") gives "orden desconocida: firma;
// ¿quiso decir «firmar»?". UnknownCommand is the form without a suggestion, since an empty
// `nearest` would print empty guillemets here.
inline std::string UnknownCommandNear(std::string_view typed, std::string_view nearest) {
  return Concat({"orden desconocida: ", typed, "; ¿quiso decir «", nearest, "»?"});
}
inline std::string UnknownOption(std::string_view option) { return Concat({"opción desconocida: ", option}); }
inline std::string UnknownOptionNear(std::string_view option, std::string_view nearest) {
  return Concat({"opción desconocida: ", option, "; ¿quiso decir «", nearest, "»?"});
}
// Takes only the option's name, so the secret is not shown again in the terminal or a log. The
// caller must cut off any "=value" part first, because whatever it passes is printed.
inline std::string SecretAsArgument(std::string_view option) {
  return Concat({option,
                 ": las contraseñas y los PIN no se dan como argumento (los verían los demás usuarios de "
                 "la máquina); se leen de un fichero o de la entrada estándar"});
}
// Names the replacement twice, once for each source. With "--pin-desde" as `instead` the message
// ends "use --pin-desde FICHERO, o --pin-desde - para la entrada estándar".
inline std::string SecretAsArgumentUse(std::string_view option, std::string_view instead) {
  return Concat({option,
                 ": las contraseñas y los PIN no se dan como argumento (los verían los demás usuarios de "
                 "la máquina); se leen de un fichero o de la entrada estándar: use ",
                 instead, " FICHERO, o ", instead, " - para la entrada estándar"});
}
inline std::string UnexpectedArgument(std::string_view arg) {
  return Concat({"argumento inesperado: ", arg});
}
inline std::string RepeatedOption(std::string_view option) { return Concat({"opción repetida: ", option}); }
inline std::string MissingValue(std::string_view option) { return Concat({"falta el valor de ", option}); }
// For a run without the option whose standard input is not a terminal, such as a pipe or a
// scheduled job, where a prompt could not be answered. `what` is one of the secrets' names:
// kPinSecret gives "(el PIN del DNIe, de la primera línea de FICHERO, ...".
inline std::string SecretNeedsTerminal(std::string_view option, std::string_view what) {
  return Concat({"falta ", option, " FICHERO (", what,
                 ", de la primera línea de FICHERO, o de la entrada estándar con -); sin ella se pide en el "
                 "terminal, y la entrada estándar no es un terminal"});
}
inline constexpr const char* kNoArguments = "lectores no admite argumentos";
inline constexpr const char* kPasswordOnlyWithP12 = "--contrasena-desde solo vale con --p12";
inline constexpr const char* kOneSigner = "elija un solo firmante";
// `selectors` joined by kOr: "--p12 o --lector".
inline std::string NothingToSignWith(std::string_view selectors) {
  return Concat({"falta con qué firmar: ", selectors});
}
// Carries its own blanks, so the selectors are joined without adding any. Three of them read "a o
// b o c", with no commas.
inline constexpr const char* kOr = " o ";
inline std::string NotWith(std::string_view option, std::string_view selector) {
  return Concat({option, " no vale con ", selector});
}
inline constexpr const char* kTsaUserOnlyWithTsa = "--tsa-usuario solo vale con --tsa";
inline constexpr const char* kTsaPasswordOnlyWithTsa = "--tsa-contrasena-desde solo vale con --tsa";
inline constexpr const char* kTsaNotUrl = "--tsa no es un URL http:// ni https://";
// The URL is not repeated: it holds a password.
inline constexpr const char* kTsaUserInUrl =
    "--tsa lleva usuario o contraseña dentro del URL: ponga el usuario en --tsa-usuario y la contraseña en "
    "--tsa-contrasena-desde, no en la URL";
// Completes a chain with the two messages above: the password needs a user, and both need --tsa.
inline constexpr const char* kTsaPasswordNeedsUser = "--tsa-contrasena-desde necesita --tsa-usuario";
// Standard input can be read only once, so two options given as "-" would compete for its first
// line. The rule spans every option that reads a secret: those of the certificate file, the PIN,
// the timestamp server and the protected document.
inline constexpr const char* kOneSecretFromStdin =
    "solo una contraseña puede leerse de la entrada estándar (-)";
inline constexpr const char* kNoInput = "falta ENTRADA.pdf";
inline constexpr const char* kBadLevel = "--nivel no es b-b, b-t, b-lt ni b-lta";
inline constexpr const char* kLevelNeedsTsa = "--nivel b-t, b-lt y b-lta necesitan --tsa";
inline constexpr const char* kLevelBbWithTsa = "--nivel b-b no vale con --tsa (que da b-t)";
inline constexpr const char* kExtendLevel = "--nivel de ampliar es b-lt o b-lta";
inline constexpr const char* kExtendNeedsLevel = "falta --nivel b-lt o b-lta";
inline constexpr const char* kOutputOnlyWithOne = "--salida solo vale con una entrada";
inline constexpr const char* kBadStamp = "--sello no es primera, última, todas, invisible ni páginas:LISTA";
inline constexpr const char* kBadPosition =
    "--posicion no es abajo-izquierda, abajo-derecha, arriba-izquierda, arriba-derecha ni X,Y[,ANCHO,ALTO]";
// The lower bound 1 is fixed in the text and the upper one comes from the caller, so
// BadParallel("8") reads "--paralelo espera un número de 1 a 8". Zero is outside the range and
// does not mean "automatic".
inline std::string BadParallel(std::string_view most) {
  return Concat({"--paralelo espera un número de 1 a ", most});
}
inline constexpr const char* kNoTrustValue = "falta el valor de --confianza";
inline constexpr const char* kNoDocument = "falta el documento que verificar.";
inline constexpr const char* kSignedVersionValues =
    "--version-firmada necesita el número de la firma y SALIDA.pdf";
inline constexpr const char* kSignedVersionOneDocument = "--version-firmada solo vale con un documento";
inline std::string NoSuchSignature(std::string_view number, std::string_view count) {
  return Concat({"la firma ", number, " no existe: el documento tiene ", count, " firmas."});
}
inline std::string NoSignedRange(std::string_view number) {
  // Here the signature exists, unlike in NoSuchSignature, but its byte range is malformed. Without
  // a valid range nothing tells where the signed document ended, so no file can be written.
  return Concat(
      {"la firma ", number, " no tiene un rango firmado válido: no hay versión firmada que escribir."});
}
inline std::string CannotWriteVersion(std::string_view path) {
  return Concat({"no se pudo escribir ", path, "."});
}
// "Versión firmada por la firma 2 (Ana Pérez, válida): salida.pdf  (1234 bytes)"
inline std::string SignedVersionWritten(std::string_view number, std::string_view signer,
                                        std::string_view verdict, std::string_view path,
                                        std::string_view size) {
  // The five parameters share one type, so the compiler accepts them in any order; a swapped
  // signer and verdict would show only in the printed line.
  return Concat({"Versión firmada por la firma ", number, " (", signer, ", ", verdict, "): ", path, "  (",
                 size, " bytes)"});
}

// Running.
inline std::string OutputExists(std::string_view path) {
  // Refuses instead of replacing, so that a second run over the same input cannot destroy a copy
  // that was already signed.
  return Concat({"ya existe ", path, ": no se sobrescribe; elija otra --salida."});
}
// Brings its own "sellora-cli: " and newline, unlike its neighbours. Passed through UsageError it
// would show the program's name twice.
inline std::string NoTrustedCertificates(std::string_view path) {
  return Concat({"sellora-cli: ", path, " no contiene certificados de confianza legibles.\n"});
}
inline constexpr const char* kReaderContact = "contacto";
inline constexpr const char* kReaderContactless = "sin contacto";
inline constexpr const char* kReaderUnknown = "desconocido";
// The leading tab makes the mark one more column at the end of the reader's line, so tools that
// split on tabs can still pick out the name.
inline constexpr const char* kDefaultReaderMark = "\t(por defecto)";
inline constexpr const char* kCardDidNotSign = "El DNIe no firmó.";
inline std::string NoCardCertificate(std::string_view status) {
  return Concat({"no hay ningún certificado de firma del DNIe (", status, ")"});
}
// The number is not in the list at all, whereas NotCardCertificate is for one that is listed but
// comes from another source.
inline std::string NotInList(std::string_view number) {
  return Concat({"--certificado ", number, " no está en la lista (sellora-cli certificados)"});
}
inline std::string NotCardCertificate(std::string_view number) {
  return Concat({"el certificado ", number, " no es del DNIe"});
}
// Pkcs12Signer reports this only when no certificate could be parsed, which includes a file that
// holds none. A single unreadable one is skipped: with two bad out of three the signer still opens
// with the third. Ready keeps the message and gives it again on later calls.
inline constexpr const char* kNoReadableCertificate =
    "el fichero de certificado no contiene ningún certificado legible.";
// Stands in for a file name in the messages below, article included: CannotRead(kStandardInput)
// gives "no se pudo leer la entrada estándar."
inline constexpr const char* kStandardInput = "la entrada estándar";
inline std::string CannotReadBecause(std::string_view source, std::string_view why) {
  return Concat({"no se pudo leer ", source, ": ", why, "."});
}
inline std::string CannotRead(std::string_view source) { return Concat({"no se pudo leer ", source, "."}); }
// Covers directories, devices and named pipes. A secret that comes from another program has to
// arrive through standard input, which is why the message points to "-".
inline std::string NotRegularSecretFile(std::string_view source) {
  return Concat({source,
                 " no es un fichero normal; la contraseña o el PIN se leen de un fichero o de la entrada "
                 "estándar (-)."});
}
// Names only the source and leaves out the line itself, which may hold a secret even when it is
// too long.
inline std::string SecretLineTooLong(std::string_view source) {
  return Concat({"la primera línea de ", source, " es demasiado larga para ser una contraseña o un PIN."});
}
// `why` goes before the closing full stop, so it must come without one. The terminal messages name
// no source because there is only one terminal to read from.
inline std::string TerminalUnreadable(std::string_view why) {
  return Concat({"no se pudo leer el terminal: ", why, "."});
}
inline constexpr const char* kNothingTyped = "no se tecleó ninguna línea.";
inline constexpr const char* kCannotHideTyping = "no se pudo ocultar lo que se teclea en el terminal.";

}  // namespace cli_text
