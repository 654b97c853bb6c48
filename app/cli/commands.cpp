// SPDX-License-Identifier: GPL-3.0-or-later
// The tables of sellora-cli: add a command or a signer kind with one entry;
// its options appear in the parser and in the help together.
#include "app/cli/card_commands.h"
#include "app/cli/cli.h"
#include "app/cli/texts.h"

namespace {

// "sellora-cli firmar --p12 FICHERO [--contrasena-desde FICHERO] [opciones] ENTRADA.pdf ...",
// one line per signer kind.
std::string FirmarSynopsis() {
  std::string text;
  for (const CliSignerKind& kind : CliSignerKinds()) {
    text += "sellora-cli firmar";
    for (const CliOption& option : kind.options) {
      // Both members are string_view, which does not join with + to a std::string, hence the
      // conversions.
      const std::string pair = std::string(option.name) + " " + std::string(option.value);
      // Only the selector goes without brackets, as it is what chooses the kind. The card's line
      // reads "--lector NOMBRE [--pin-desde FICHERO] [--certificado N]" between the command and
      // the inputs.
      text += option.name == kind.selector ? " " + pair : " [" + pair + "]";
    }
    text += " [opciones] ENTRADA.pdf ...\n";
  }
  return text;
}

}  // namespace

// "verificar" reads its own line: --confianza may repeat and --json takes no value.
const CliOptions& VerificarOptions() {
  // An empty second text marks an option without a value, as for --json and --en-linea;
  // --version-firmada names two.
  static const CliOptions options = {
      {"--confianza", "RUTA", cli_text::kTrustHelp},
      {"--json", "", cli_text::kJsonHelp},
      {"--contrasena-documento-desde", "FICHERO", cli_text::kDocumentPasswordHelp},
      {"--version-firmada", "N SALIDA.pdf", cli_text::kSignedVersionHelp},
      {"--en-linea", "", cli_text::kOnlineHelp},
  };
  return options;
}

namespace {

// Only describes --json: ParseLine in campos.cpp recognises it with a test of its own, so a new
// option needs a change in both places.
CliOptions CamposOptions() { return {{"--json", "", cli_text::kCamposJsonHelp}}; }

// Joins the options of the signer kinds, in table order, and then the shared ones. Nothing is
// merged: --pin-desde and --certificado belong to both the card and the token kind, so each
// appears twice, with a help text per kind.
CliOptions FirmarAllOptions() {
  CliOptions options;
  for (const CliSignerKind& kind : CliSignerKinds()) {
    options.insert(options.end(), kind.options.begin(), kind.options.end());
  }
  // Taking begin and end from two calls works because FirmarOptions returns a reference to one
  // list; returned by value, the iterators would belong to different vectors.
  options.insert(options.end(), FirmarOptions().begin(), FirmarOptions().end());
  return options;
}

}  // namespace

const std::vector<CliCommand>& CliCommands() {
  // Built on the first call and then shared. Building it calls CliSignerKinds through
  // FirmarSynopsis and FirmarAllOptions, so that function must not call back here: re-entering a
  // static's initialisation is undefined behaviour.
  static const std::vector<CliCommand> commands = {
      {"firmar",
       cli_text::kFirmarSummary,
       FirmarSynopsis(),
       FirmarAllOptions(),
       cli_text::kFirmarExample,
       RunFirmar,
       {{kExitSigned, cli_text::kExitSignedAll},
        {kExitFailed, cli_text::kExitSignFailed},
        {kExitUsage, cli_text::kExitUsageOrFields}},
       {}},
      kLectoresCommand,
      kCertificadosCommand,
      {"verificar",
       cli_text::kVerificarSummary,
       cli_text::kVerificarSynopsis,
       VerificarOptions(),
       cli_text::kVerificarExample,
       RunVerificar,
       {{kExitSigned, cli_text::kExitAllValid},
        {kExitFailed, cli_text::kExitNotAllValid},
        {kExitUsage, cli_text::kExitUsage}},
       cli_text::kVerificarJsonKeys},
      {"campos",
       cli_text::kCamposSummary,
       cli_text::kCamposSynopsis,
       CamposOptions(),
       cli_text::kCamposExample,
       RunCampos,
       {{kExitSigned, cli_text::kExitFieldsListed},
        {kExitFailed, cli_text::kExitFieldsUnreadable},
        {kExitUsage, cli_text::kExitUsage}},
       cli_text::kCamposJsonKeys},
      {"ampliar",
       cli_text::kAmpliarSummary,
       cli_text::kAmpliarSynopsis,
       AmpliarCommandOptions(),
       cli_text::kAmpliarExample,
       RunAmpliar,
       {{kExitSigned, cli_text::kExitExtendedAll},
        {kExitFailed, cli_text::kExitExtendFailed},
        {kExitUsage, cli_text::kExitUsage}},
       {}},
  };
  return commands;
}

const std::vector<CliSignerKind>& CliSignerKinds() {
  // One entry is enough to give a kind its synopsis line and its options in the "firmar" help,
  // since both are generated by walking this table. The token kind leaves its secret option empty
  // although it offers --pin-desde, because OpenTokenSigner itself decides whether a PIN is
  // needed.
  static const std::vector<CliSignerKind> kinds = {
      {"--p12",
       {{"--p12", "FICHERO", cli_text::kP12Help},
        {"--contrasena-desde", "FICHERO", cli_text::kP12PasswordHelp}},
       "--contrasena-desde",
       cli_text::kP12Secret,
       OpenPkcs12Signer},
      kCardSignerKind,
      {"--certificado",
       {{"--certificado", "ID", cli_text::kTokenCertificateHelp},
        {"--pin-desde", "FICHERO", cli_text::kTokenPinHelp},
        {"--pkcs11", "MODULO.so", cli_text::kPkcs11Help},
        {"--nss", "CARPETA", cli_text::kNssHelp}},
       "",
       cli_text::kTokenPinSecret,
       OpenTokenSigner},
  };
  return kinds;
}
