// The tables of sellora-cli: add a command or a signer kind with one line.
#include "app/cli/cli.h"
#include "app/cli/card_commands.h"

const std::vector<CliCommand>& CliCommands() {
  static const std::vector<CliCommand> commands = {
      {"firmar",
       "sellora-cli firmar [opciones] ENTRADA.pdf [ENTRADA.pdf ...]\n"
       "  --p12 FICHERO              fichero PKCS#12 (.pfx / .p12) con la clave de firma\n"
       "  --contrasena-desde F       lee su contraseña de la primera linea de F, o de la\n"
       "                             entrada estandar con - (nunca como argumento)\n"
       "  --sello MODO               primera (defecto) | ultima | todas | invisible |\n"
       "                             paginas:LISTA (p. ej. paginas:1,3,5-8)\n"
       "  --nombre TEXTO             nombre del firmante (defecto: el del certificado)\n"
       "  --razon TEXTO              razon (defecto \"Firma de documento\")\n"
       "  --lugar TEXTO              lugar (defecto \"Trazel\")\n"
       "  --salida FICHERO           fichero de salida, solo con una entrada (nunca se\n"
       "                             sobrescribe); defecto: ENTRADA_firmao.pdf al lado\n",
       RunFirmar},
      kLectoresCommand, kCertificadosCommand,
  };
  return commands;
}

const std::vector<CliSignerKind>& CliSignerKinds() {
  static const std::vector<CliSignerKind> kinds = {
      {"--p12", {"--p12", "--contrasena-desde"}, OpenPkcs12Signer},
      kCardSignerKind,
  };
  return kinds;
}
