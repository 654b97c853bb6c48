// sellora-cli: signs PDF documents from the command line.
#include <clocale>
#include <cstring>
#include <string>

#include "app/cli/cli.h"

namespace {

void PrintHelp(CliIo& io) {
  std::fputs("sellora-cli: firma documentos PDF (PAdES) sin ventana.\n\n", io.out);
  for (const CliCommand& command : CliCommands()) {
    std::fwrite(command.usage.data(), 1, command.usage.size(), io.out);
    std::fputs("\n", io.out);
  }
  std::fputs("sellora-cli --help | --version\n", io.out);
  std::fputs("Estado de salida: 0 todo firmado, 1 algun fallo, 2 uso incorrecto.\n", io.out);
}

}  // namespace

int UsageError(CliIo& io, const std::string& message) {
  std::fprintf(io.err, "sellora-cli: %s\n", message.c_str());
  std::fputs("uso: sellora-cli firmar [opciones] ENTRADA.pdf ...  (sellora-cli --help)\n", io.err);
  return kExitUsage;
}

int main(int argc, char** argv) {
  // Like the window (GTK does the same): numbers in PDF and CMS text must not
  // depend on it, and running under the user's locale proves they do not.
  std::setlocale(LC_ALL, "");
  CliIo io;
  if (argc < 2) return UsageError(io, "falta la orden.");
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    PrintHelp(io);
    return kExitSigned;
  }
  if (first == "--version") {
    std::fprintf(io.out, "sellora-cli %s\n", kCliVersion);
    return kExitSigned;
  }
  for (const CliCommand& command : CliCommands()) {
    if (command.name == first) return command.run(CliArgs(argv + 2, argv + argc), io);
  }
  return UsageError(io, "orden desconocida: " + first);
}
