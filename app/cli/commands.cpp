// The tables of sellora-cli: add a command or a signer kind with one entry;
// its options appear in the parser and in the help together.
#include "app/cli/cli.h"
#include "app/cli/card_commands.h"

namespace {

// "sellora-cli firmar --p12 ARCHIVO [--contrasena-desde ARCHIVO] [opciones] ENTRADA.pdf ...",
// one line per signer kind.
std::string FirmarSynopsis() {
  std::string text;
  for (const CliSignerKind& kind : CliSignerKinds()) {
    text += "sellora-cli firmar";
    for (const CliOption& option : kind.options) {
      const std::string pair = std::string(option.name) + " " + std::string(option.value);
      text += option.name == kind.selector ? " " + pair : " [" + pair + "]";
    }
    text += " [opciones] ENTRADA.pdf ...\n";
  }
  return text;
}

// "verificar" reads its own line: --confianza may repeat and --json takes no value.
CliOptions VerificarOptions() {
  return {
      {"--confianza", "RUTA",
       "certificados de confianza además de los del sistema y de "
       "~/.config/sellora/confianza (PEM o DER; un archivo o una carpeta; repetible)"},
      {"--json", "", "un objeto JSON por documento y línea, con las claves del README"},
  };
}

CliOptions FirmarAllOptions() {
  CliOptions options;
  for (const CliSignerKind& kind : CliSignerKinds()) {
    options.insert(options.end(), kind.options.begin(), kind.options.end());
  }
  options.insert(options.end(), FirmarOptions().begin(), FirmarOptions().end());
  return options;
}

}  // namespace

const std::vector<CliCommand>& CliCommands() {
  static const std::vector<CliCommand> commands = {
      {"firmar",
       "firma documentos PDF (cada copia firmada va junto a su original)",
       FirmarSynopsis(), FirmarAllOptions(),
       "sellora-cli firmar --p12 mio.p12 --contrasena-desde clave.txt contrato.pdf\n"
       "sellora-cli firmar --lector \"NOMBRE DEL LECTOR\" --pin-desde - --sello todas acta.pdf anexo.pdf",
       RunFirmar},
      kLectoresCommand,
      kCertificadosCommand,
      {"verificar",
       "verificación de las firmas de documentos PDF (integridad, certificado, cambios posteriores)",
       "sellora-cli verificar [--confianza DIR|ARCHIVO]... [--json] DOCUMENTO.pdf ...\n",
       VerificarOptions(),
       "sellora-cli verificar contrato_firmao.pdf\n"
       "sellora-cli verificar --confianza ac-raiz.pem --json acta.pdf anexo.pdf",
       RunVerificar},
  };
  return commands;
}

const std::vector<CliSignerKind>& CliSignerKinds() {
  static const std::vector<CliSignerKind> kinds = {
      {"--p12",
       {{"--p12", "ARCHIVO", "archivo PKCS#12 (.pfx, .p12) con la clave de firma"},
        {"--contrasena-desde", "ARCHIVO",
         "lee su contraseña de la primera línea de ARCHIVO, o de la entrada "
         "estándar con -; sin esta opción se pide en el terminal"}},
       "--contrasena-desde", "la contraseña del PKCS#12", OpenPkcs12Signer},
      kCardSignerKind,
  };
  return kinds;
}
