// Spanish spelled right: every string literal of the program's sources (the
// window, the command line, the engine's messages, the sample document) and
// the README are searched for words written without their accent, their ñ,
// or in the "tú" register where the program speaks "usted".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Words that are always wrong as written, with the spelling they need.
const std::map<std::string, std::string> kMisspelt = {
    {"pagina", "página"}, {"paginas", "páginas"}, {"contrasena", "contraseña"},
    {"contrasenas", "contraseñas"}, {"valido", "válido"}, {"invalido", "inválido"}, {"arbol", "árbol"},
    {"opcion", "opción"}, {"autenticacion", "autenticación"},
    {"catalogo", "catálogo"}, {"ningun", "ningún"}, {"almacen", "almacén"}, {"numero", "número"},
    {"ultima", "última"}, {"ultimo", "último"}, {"estandar", "estándar"}, {"linea", "línea"},
    {"lineas", "líneas"}, {"codigo", "código"}, {"version", "versión"}, {"sesion", "sesión"},
    {"informacion", "información"}, {"extension", "extensión"}, {"aplicacion", "aplicación"},
    {"operacion", "operación"}, {"funcion", "función"}, {"conexion", "conexión"},
    {"seleccion", "selección"}, {"comunicacion", "comunicación"}, {"verificacion", "verificación"},
    {"identificacion", "identificación"}, {"tamano", "tamaño"}, {"dano", "daño"},
    {"danado", "dañado"}, {"danada", "dañada"}, {"electronica", "electrónica"},
    {"electronico", "electrónico"}, {"especificas", "específicas"}, {"firmo", "firmó"}, {"localizo", "localizó"}, {"tendria", "tendría"},
    {"podria", "podría"}, {"tambien", "también"}, {"despues", "después"}, {"ademas", "además"},
    {"aqui", "aquí"}, {"razon", "razón"}, {"dialogo", "diálogo"}, {"digitos", "dígitos"},
    {"unico", "único"}, {"minimo", "mínimo"}, {"maximo", "máximo"}, {"reinsertela", "reinsértela"},
    {"insertela", "insértela"}, {"satisficha", "satisfecha"}, {"cancelo", "canceló"},
    {"leyo", "leyó"}, {"respondio", "respondió"}, {"devolvio", "devolvió"}, {"publica", "pública"}, {"criptografica", "criptográfica"}, {"rapido", "rápido"},
    // The program speaks "usted": these are "tú" in any sentence.
    {"deseas", "desea"}, {"puedes", "puede"}, {"tienes", "tiene"}, {"quieres", "quiere"},
};

// Words that are right in some sentences: wrong only in these phrases.
const std::vector<std::pair<std::string, std::string>> kMisspeltPhrases = {
    {"no esta", "no está"},     {"esta cifrado", "está cifrado"}, {"esta en", "está en"},
    {"esta bloqueado", "está bloqueado"}, {"esta vacio", "está vacío"}, {"o mas", "o más"},
    {"mas de", "más de"},       {"no completo", "no completó"},
};

// "Tú" imperatives that open a sentence ("Elige un certificado"); inside one
// the same word may be right ("se elige", "se escribe junto al original").
const std::map<std::string, std::string> kFamiliarImperatives = {
    {"elige", "elija"},       {"pulsa", "pulse"},     {"escribe", "escriba"},
    {"introduce", "introduzca"}, {"selecciona", "seleccione"}, {"inserta", "inserte"},
    {"reinserta", "reinserte"}, {"revisa", "revise"},  {"vuelve", "vuelva"},
    {"abre", "abra"},         {"usa", "use"},         {"comprueba", "compruebe"},
    {"prueba", "pruebe"},     {"espera", "espere"},   {"conecta", "conecte"},
};

// Texts that look wrong to the rules above and are right: a feature list in
// the third person ("[Sellora] abre cualquier PDF"), a command line.
const std::vector<std::string> kRightAsWritten = {
    "Abre cualquier PDF con el botón",
    "Escribe una copia firmada junto al original",
    "openssl version ",
};

struct Literal {
  std::string file;
  int line;
  std::string text;  // escapes decoded
};

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The string literals of a C++ source, comments and #include lines skipped.
// Adjacent literals ("a" "b") stay separate: a word is never split across
// them in our sources.
std::vector<Literal> StringLiterals(const std::string& file, const std::string& source) {
  std::vector<Literal> literals;
  int line = 1;
  for (size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '\n') {
      ++line;
    } else if (source.compare(i, 2, "//") == 0 || source.compare(i, 8, "#include") == 0) {
      i = std::min(source.find('\n', i), source.size()) - 1;
    } else if (source.compare(i, 2, "/*") == 0) {
      const size_t end = std::min(source.find("*/", i + 2), source.size());
      line += static_cast<int>(std::count(source.begin() + i, source.begin() + end, '\n'));
      i = end + 1;
    } else if (c == '\'') {
      while (++i < source.size() && source[i] != '\'') i += source[i] == '\\' ? 1 : 0;
    } else if (c == '"') {
      Literal literal{file, line, {}};
      while (++i < source.size() && source[i] != '"' && source[i] != '\n') {
        if (source[i] != '\\' || i + 1 >= source.size()) {
          literal.text += source[i];
          continue;
        }
        const char escaped = source[++i];
        if (escaped == 'u' && i + 4 < source.size()) {
          AppendUtf8(literal.text, static_cast<uint32_t>(std::stoul(source.substr(i + 1, 4), nullptr, 16)));
          i += 4;
        } else {
          literal.text += escaped == 'n' ? ' ' : escaped;
        }
      }
      literals.push_back(std::move(literal));
    }
  }
  return literals;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

// Option names, values and keys ("--contrasena-desde", "paginas:LISTA",
// "ultima.carpeta", a lone "ultima") are typed by users or read by programs
// and stay plain ASCII on purpose.
bool IsMachineToken(const std::string& chunk) {
  if (chunk.empty() || chunk[0] == '-') return true;
  return chunk.find_first_of(":._/=%#@\\") != std::string::npos;
}

// "file:line: «word» -> «right»" for each misspelling in `text`.
std::vector<std::string> Misspellings(const std::string& where, const std::string& text) {
  std::vector<std::string> found;
  for (const std::string& right : kRightAsWritten) {
    if (text.rfind(right, 0) == 0) return found;
  }
  const std::string lower = LowerAscii(text);
  const bool lone = lower.find(' ') == std::string::npos && lower == text;
  if (lone) return found;  // a single lower-case token is a key or a value, not a sentence
  size_t start = 0;
  while (start < lower.size()) {
    const size_t end = std::min(lower.find_first_of(" ,;()\"'«»¿?¡!|[]<>{}*", start), lower.size());
    std::string chunk = lower.substr(start, end - start);
    while (!chunk.empty() && (chunk.back() == '.' || chunk.back() == ':')) chunk.pop_back();
    // A sentence opens at the text's start or after ". ", ": ", "¿", "¡".
    size_t before = start;
    while (before > 0 && lower[before - 1] == ' ') --before;
    const bool opensSentence = before == 0 || lower[before - 1] == '.' || lower[before - 1] == ':' ||
                               lower.compare(before >= 2 ? before - 2 : 0, 2, "¿") == 0 ||
                               lower.compare(before >= 2 ? before - 2 : 0, 2, "¡") == 0;
    if (!IsMachineToken(chunk)) {
      const auto wrong = kMisspelt.find(chunk);
      if (wrong != kMisspelt.end()) {
        found.push_back(where + ": «" + chunk + "» -> «" + wrong->second + "» in \"" + text + "\"");
      }
      const auto familiar = kFamiliarImperatives.find(chunk);
      if (familiar != kFamiliarImperatives.end() && opensSentence) {
        found.push_back(where + ": «" + chunk + "» -> «" + familiar->second + "» in \"" + text + "\"");
      }
    }
    start = end + 1;
  }
  for (const auto& [phrase, right] : kMisspeltPhrases) {
    for (size_t at = lower.find(phrase); at != std::string::npos; at = lower.find(phrase, at + 1)) {
      const auto isLetter = [&](size_t i) { return std::isalpha(static_cast<unsigned char>(lower[i])) != 0; };
      const bool bounded = (at == 0 || !isLetter(at - 1)) &&
                           (at + phrase.size() >= lower.size() || !isLetter(at + phrase.size()));
      if (bounded) found.push_back(where + ": «" + phrase + "» -> «" + right + "» in \"" + text + "\"");
    }
  }
  return found;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The program's source folders (not tests, benchmarks or fuzzers, whose
// strings the user never sees).
std::vector<fs::path> ProgramSources() {
  const fs::path root = SELLORA_SOURCE_DIR;
  static const std::set<std::string> kNotProgram = {"tests", "bench", "fuzz", "docs", "scripts", "packaging"};
  std::vector<fs::path> files;
  for (const auto& top : fs::directory_iterator(root)) {
    const std::string name = top.path().filename().string();
    if (!top.is_directory() || name[0] == '.' || kNotProgram.count(name) != 0 || name.rfind("build", 0) == 0 ||
        name == "dist") {
      continue;
    }
    for (const auto& entry : fs::recursive_directory_iterator(top.path())) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Spelling, TheTableCatchesWhatItShould) {
  EXPECT_EQ(Misspellings("x", "Primera pagina (defecto)").size(), 1u);
  EXPECT_EQ(Misspellings("x", "Elige un certificado de la lista.").size(), 1u);
  EXPECT_EQ(Misspellings("x", "el PDF esta cifrado; no se firma.").size(), 1u);
  EXPECT_EQ(Misspellings("x", "Primera página (defecto)").size(), 0u);
  EXPECT_EQ(Misspellings("x", "esta firma no vale").size(), 0u);  // a demonstrative
  EXPECT_EQ(Misspellings("x", "La copia se escribe junto al original. Pulsa Firmar.").size(), 1u);
  EXPECT_EQ(Misspellings("x", "¿Deseas firmar? Elija un certificado.").size(), 1u);
  EXPECT_EQ(Misspellings("x", "use --contrasena-desde ARCHIVO o paginas:1,3").size(), 0u);
  EXPECT_EQ(Misspellings("x", "ultima").size(), 0u);  // a value typed on the command line
  const std::vector<Literal> literals =
      StringLiterals("f.cpp", "// pagina\nconst char* a = \"d\\u00f3nde\\n\"; /* opcion */ char q = '\"';\n"
                              "#include \"pagina.h\"\nauto b = \"linea \\\"dos\\\"\";\n");
  ASSERT_EQ(literals.size(), 2u);
  EXPECT_EQ(literals[0].text, "dónde ");
  EXPECT_EQ(literals[1].text, "linea \"dos\"");
  EXPECT_EQ(literals[1].line, 4);
}

TEST(Spelling, EveryUserTextOfTheProgram) {
  std::vector<std::string> wrong;
  std::map<std::string, int> textsPerModule;
  const fs::path root = SELLORA_SOURCE_DIR;
  for (const fs::path& file : ProgramSources()) {
    const std::string relative = fs::relative(file, root).string();
    for (const Literal& literal : StringLiterals(relative, Slurp(file))) {
      textsPerModule[relative.substr(0, relative.rfind('/'))] += 1;
      for (std::string& problem : Misspellings(relative + ":" + std::to_string(literal.line), literal.text)) {
        wrong.push_back(std::move(problem));
      }
    }
  }
  EXPECT_GT(textsPerModule["app"], 20);  // the walk found the sources
  for (const std::string& problem : wrong) ADD_FAILURE() << problem;
}

TEST(Spelling, TheReadme) {
  const std::string readme = Slurp(fs::path(SELLORA_SOURCE_DIR) / "README.md");
  ASSERT_FALSE(readme.empty());
  // Its Spanish is quoted: "Firmar", "Primera página (defecto)".
  std::vector<std::string> wrong;
  int line = 1;
  for (size_t i = 0; i < readme.size(); ++i) {
    if (readme[i] == '\n') ++line;
    if (readme[i] != '"') continue;
    const size_t end = readme.find_first_of("\"\n", i + 1);
    if (end == std::string::npos || readme[end] != '"') continue;
    const std::vector<std::string> found = Misspellings("README.md:" + std::to_string(line), readme.substr(i + 1, end - i - 1));
    wrong.insert(wrong.end(), found.begin(), found.end());
    i = end;
  }
  for (const std::string& problem : wrong) ADD_FAILURE() << problem;
}

}  // namespace
