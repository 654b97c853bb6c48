#include "app/command_line.h"

#include <string_view>

#include "lx/uri_list.h"

namespace {

// "scheme://" at the start: a letter, then letters, digits, + - . (RFC 3986,
// 3.1). A bare "scheme:" is not taken for a URI: "acta:2026.pdf" is a file name.
bool HasScheme(const std::string& text) {
  const size_t colon = text.find("://");
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && (i == 0 || !other)) return false;
  }
  return true;
}

}  // namespace

WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& args) {
  WindowCommandLine line;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--help" || arg == "-h") return {WindowAction::Help, {}, {}, 0};
      if (arg == "--version") return {WindowAction::Version, {}, {}, 0};
      return {WindowAction::UsageError, {}, "opción desconocida: " + arg, 0};
    }
    if (!line.document.empty()) {  // only the first document is opened
      ++line.ignoredDocuments;
      continue;
    }
    if (!HasScheme(arg)) {
      line.document = arg;
      continue;
    }
    line.document = Lx::FilePathFromUri(arg);
    if (line.document.empty()) {
      return {WindowAction::UsageError, {}, "solo se abren archivos locales: " + arg, 0};
    }
  }
  return line;
}

std::string WindowHelpText(const std::string& sample) {
  std::string text =
      "Uso: sellora [DOCUMENTO.pdf]\n"
      "Muestra un documento PDF y lo firma (PAdES) con el DNIe o con un certificado PKCS#12.\n"
      "La copia firmada se escribe junto al original como DOCUMENTO_firmao.pdf.\n"
      "\n"
      "  DOCUMENTO.pdf   el documento que se abre (una ruta o un URI file://)\n"
      "  --help, -h      muestra esta ayuda y termina\n"
      "  --version       muestra la versión y termina\n"
      "\n";
  text += sample.empty() ? "Sin DOCUMENTO no se abre nada: no se encuentra la guía de ejemplo " +
                               std::string("Sellora.pdf.\n")
                         : "Sin DOCUMENTO se abre la guía de ejemplo " + sample + ".\n";
  text +=
      "Para firmar sin ventana, use sellora-cli (sellora-cli --help).\n"
      "\n"
      "Estado de salida: 0 la ventana se cerró con normalidad, 1 no se pudo crear la ventana,\n"
      "2 la línea de órdenes es incorrecta.\n";
  return text;
}
