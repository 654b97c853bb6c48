// SPDX-License-Identifier: GPL-3.0-or-later
// Spanish spelled right. Each module keeps its user texts in <module>/texts.h:
// those texts, the sample document and the README are searched for words
// written without their accent, their ñ, or in the "tú" register where the
// program speaks "usted"; and no other source of the program may hold a
// literal that reads as a Spanish sentence, so a new text cannot bypass the
// texts header (and this check).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/files.h"

namespace {

namespace fs = std::filesystem;

// Words that are always wrong as written, with the spelling they need.
const std::map<std::string, std::string> kMisspelt = {
    {"pagina", "página"},
    {"paginas", "páginas"},
    {"contrasena", "contraseña"},
    {"contrasenas", "contraseñas"},
    {"valido", "válido"},
    {"invalido", "inválido"},
    {"arbol", "árbol"},
    {"opcion", "opción"},
    {"autenticacion", "autenticación"},
    {"catalogo", "catálogo"},
    {"ningun", "ningún"},
    {"almacen", "almacén"},
    {"numero", "número"},
    {"ultima", "última"},
    {"ultimo", "último"},
    {"estandar", "estándar"},
    {"linea", "línea"},
    {"lineas", "líneas"},
    {"codigo", "código"},
    {"version", "versión"},
    {"sesion", "sesión"},
    {"informacion", "información"},
    {"extension", "extensión"},
    {"aplicacion", "aplicación"},
    {"operacion", "operación"},
    {"funcion", "función"},
    {"conexion", "conexión"},
    {"seleccion", "selección"},
    {"comunicacion", "comunicación"},
    {"verificacion", "verificación"},
    {"identificacion", "identificación"},
    {"tamano", "tamaño"},
    {"dano", "daño"},
    {"danado", "dañado"},
    {"danada", "dañada"},
    {"electronica", "electrónica"},
    {"electronico", "electrónico"},
    {"especificas", "específicas"},
    {"firmo", "firmó"},
    {"localizo", "localizó"},
    {"tendria", "tendría"},
    {"podria", "podría"},
    {"tambien", "también"},
    {"despues", "después"},
    {"ademas", "además"},
    {"aqui", "aquí"},
    {"razon", "razón"},
    {"dialogo", "diálogo"},
    {"digitos", "dígitos"},
    {"unico", "único"},
    {"minimo", "mínimo"},
    {"maximo", "máximo"},
    {"reinsertela", "reinsértela"},
    {"insertela", "insértela"},
    {"satisficha", "satisfecha"},
    {"cancelo", "canceló"},
    {"leyo", "leyó"},
    {"respondio", "respondió"},
    {"devolvio", "devolvió"},
    {"publica", "pública"},
    {"criptografica", "criptográfica"},
    {"rapido", "rápido"},
    {"emitio", "emitió"},
    {"encontro", "encontró"},
    {"modulo", "módulo"},
    {"instruccion", "instrucción"},
    {"contenia", "contenía"},
    {"anade", "añade"},
    {"autocomprobacion", "autocomprobación"},
    {"indices", "índices"},
    {"validos", "válidos"},
    {"validas", "válidas"},
    // The program speaks "usted": these are "tú" in any sentence.
    {"deseas", "desea"},
    {"puedes", "puede"},
    {"tienes", "tiene"},
    {"quieres", "quiere"},
    {"debes", "debe"},
    {"necesitas", "necesita"},
    {"introduces", "introduce"},
    {"eliges", "elige"},
};

// Words that are right in some sentences: wrong only in these phrases.
const std::vector<std::pair<std::string, std::string>> kMisspeltPhrases = {
    {"no esta", "no está"},
    {"esta cifrado", "está cifrado"},
    {"esta en", "está en"},
    {"esta bloqueado", "está bloqueado"},
    {"esta vacio", "está vacío"},
    {"o mas", "o más"},
    {"mas de", "más de"},
    {"no completo", "no completó"},
    {"dejo de", "dejó de"},
    {"rechazo el", "rechazó el"},
    {"con que firmar", "con qué firmar"},
    {"que este bien", "que esté bien"},
};

// "Tú" imperatives that open a sentence ("Elige un certificado") or follow
// "por favor"; inside one the same word may be right ("se elige", "se
// escribe junto al original").
const std::map<std::string, std::string> kFamiliarImperatives = {
    {"elige", "elija"},
    {"pulsa", "pulse"},
    {"escribe", "escriba"},
    {"introduce", "introduzca"},
    {"selecciona", "seleccione"},
    {"inserta", "inserte"},
    {"reinserta", "reinserte"},
    {"revisa", "revise"},
    {"vuelve", "vuelva"},
    {"abre", "abra"},
    {"usa", "use"},
    {"comprueba", "compruebe"},
    {"prueba", "pruebe"},
    {"espera", "espere"},
    {"conecta", "conecte"},
};

// Texts that look wrong to the rules above and are right: a feature list in
// the third person ("[Sellora] abre cualquier PDF"), a command line.
const std::vector<std::string> kRightAsWritten = {
    "Abre cualquier PDF con el botón",
    "Escribe una copia firmada junto al original",
    "openssl version ",
};

// One term per concept, and no English or unexplained jargon in what a user
// reads: each word or phrase on the left is said as on the right.
const std::vector<std::pair<std::string, std::string>> kOneTerm = {
    {"archivo", "fichero"},
    {"archivos", "ficheros"},
    {"firma digital", "firma electrónica"},
    {"firmado digitalmente", "firmado electrónicamente"},
    {"motivo", "razón (de la firma) o explicación (de un veredicto)"},
    {"backend", "plataforma"},
    {"timeout", "se agotó el tiempo de espera"},
    {"smart card", "servicio de tarjetas (pcscd)"},
    {"stamplist", "la lista de páginas"},
    {"apdu", "orden a la tarjeta"},
    {"apdus", "órdenes a la tarjeta"},
    {"sw", "código de la tarjeta"},
    {"openssl no", "what failed, not the tool that failed"},
};

// "file:line: «term» -> «chosen»" for each term of kOneTerm in `text`,
// matched as whole words, in any case.
std::vector<std::string> OtherTerms(const std::string& where, const std::string& text);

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

std::vector<std::string> OtherTerms(const std::string& where, const std::string& text) {
  std::vector<std::string> found;
  const std::string lower = LowerAscii(text);
  const auto isWordByte = [&](size_t i) {
    const unsigned char c = static_cast<unsigned char>(lower[i]);
    return std::isalnum(c) != 0 || c >= 0x80 || c == '#';
  };
  for (const auto& [term, chosen] : kOneTerm) {
    for (size_t at = lower.find(term); at != std::string::npos; at = lower.find(term, at + 1)) {
      // A key such as "firmas[].motivo" is no word of a sentence.
      const bool key = at > 0 && std::strchr("._]-", lower[at - 1]) != nullptr;
      const bool bounded = (at == 0 || !isWordByte(at - 1)) &&
                           (at + term.size() >= lower.size() || !isWordByte(at + term.size()));
      if (bounded && !key)
        found.push_back(where + ": «" + term + "» -> «" + chosen + "» in \"" + text + "\"");
    }
  }
  return found;
}

// Option names, values and keys ("--contrasena-desde", "paginas:LISTA",
// "ultima.carpeta", a lone "ultima") are typed by users or read by programs
// and stay plain ASCII on purpose.
bool IsMachineToken(const std::string& chunk) {
  if (chunk.empty() || chunk[0] == '-') return true;
  return chunk.find_first_of(":._/=%#@\\") != std::string::npos;
}

// The length of the word separator at `at` (spaces, punctuation, the Spanish
// and typographic quotes and marks), or 0 inside a word. UTF-8 marks are
// matched whole: their bytes also occur inside accented letters.
size_t SeparatorAt(const std::string& text, size_t at) {
  static const char* const kMarks[] = {"«", "»", "¿", "¡", "“", "”", "‘", "’", "—", "…"};
  for (const char* mark : kMarks) {
    if (text.compare(at, std::strlen(mark), mark) == 0) return std::strlen(mark);
  }
  return std::strchr(" ,;()\"'?!|[]<>{}*\t", text[at]) != nullptr && text[at] != 0 ? 1 : 0;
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
    size_t end = start;
    while (end < lower.size() && SeparatorAt(lower, end) == 0) ++end;
    std::string chunk = lower.substr(start, end - start);
    while (!chunk.empty() && (chunk.back() == '.' || chunk.back() == ':')) chunk.pop_back();
    // A sentence opens at the text's start, after ". ", ": ", "¿", "¡", or
    // the imperative follows "por favor".
    size_t before = start;
    while (before > 0 && lower[before - 1] == ' ') --before;
    const std::string head = lower.substr(0, before);
    const bool opensSentence = before == 0 || head.back() == '.' || head.back() == ':' ||
                               head.ends_with("¿") || head.ends_with("¡") || head.ends_with("por favor,") ||
                               head.ends_with("por favor");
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
    start = end + std::max<size_t>(1, end < lower.size() ? SeparatorAt(lower, end) : 1);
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
    if (!top.is_directory() || name[0] == '.' || kNotProgram.count(name) != 0 ||
        name.rfind("build", 0) == 0 || name == "dist") {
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

std::string Relative(const fs::path& file) { return fs::relative(file, SELLORA_SOURCE_DIR).string(); }

// Each module's texts: its texts.h and the headers of its own folder that
// texts.h includes (the signing engine keeps the reader's refusals apart).
std::map<std::string, std::vector<std::string>> TextsFilesByModule(const std::vector<fs::path>& sources) {
  std::map<std::string, std::vector<std::string>> modules;
  for (const fs::path& file : sources) {
    if (file.filename() != "texts.h") continue;
    const std::string relative = Relative(file);
    const std::string module = FolderOf(relative);
    modules[module].push_back(relative);
    const std::string text = Slurp(file);
    const std::string include = "#include \"" + module + "/";
    for (size_t at = text.find(include); at != std::string::npos; at = text.find(include, at + 1)) {
      const size_t end = text.find('"', at + 10);
      modules[module].push_back(text.substr(at + 10, end - at - 10));
    }
  }
  return modules;
}

// Words only a Spanish sentence has; with an accented letter or an opening
// ¿ ¡ they tell a user text from option names, keys, formats and commands.
const std::set<std::string> kSpanishWords = {"el", "la", "los", "las", "un",  "una", "del",
                                             "de", "no", "se",  "que", "con", "por", "para",
                                             "en", "y",  "es",  "hay", "su",  "sin"};

bool LooksLikeSpanishText(const std::string& text) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && SeparatorAt(text, end) == 0) ++end;
    if (end > start) words.push_back(LowerAscii(text.substr(start, end - start)));
    start = end + std::max<size_t>(1, end < text.size() ? SeparatorAt(text, end) : 1);
  }
  if (words.size() < 2) return false;  // a key, a value, a name
  static const char* const kSpanishMarks[] = {"á", "é", "í", "ó", "ú", "ñ", "Á",
                                              "É", "Í", "Ó", "Ú", "Ñ", "¿", "¡"};
  for (const char* mark : kSpanishMarks) {
    if (text.find(mark) != std::string::npos) return true;
  }
  return std::any_of(words.begin(), words.end(), [](const std::string& word) {
    std::string bare = word;
    while (!bare.empty() && (bare.back() == '.' || bare.back() == ':')) bare.pop_back();
    return kSpanishWords.count(bare) != 0;
  });
}

// The sample document's text is the document itself: its generator holds it.
bool IsSampleDocument(const std::string& relative) { return relative.rfind("app/sample/", 0) == 0; }

TEST(Spelling, TheTableCatchesWhatItShould) {
  struct Case {
    const char* text;
    size_t problems;
  };
  const Case cases[] = {
      {"Primera pagina (defecto)", 1},
      {"Primera página (defecto)", 0},
      {"Elige un certificado de la lista.", 1},
      {"el PDF esta cifrado; no se firma.", 1},
      {"esta firma no vale", 0},  // a demonstrative
      {"La copia se escribe junto al original. Pulsa Firmar.", 1},
      {"¿Deseas firmar? Elija un certificado.", 1},
      {"Por favor, introduce el PIN del DNIe.", 1},
      {"el PIN se introduce en el lector", 0},
      {"elija “Paginas específicas...”", 1},
      {"la tarjeta dejo de responder", 1},
      {"falta con que firmar: --p12", 1},
      {"use --contrasena-desde ARCHIVO o paginas:1,3", 0},
      {"ultima", 0},  // a value typed on the command line
  };
  for (const Case& c : cases) EXPECT_EQ(Misspellings("x", c.text).size(), c.problems) << c.text;

  const Case terms[] = {
      {"No se pudo leer el archivo.", 1},
      {"Archivos *.pdf", 1},
      {"el fichero de certificado (.p12/.pfx)", 0},
      {"Software de firma digital", 1},
      {"Motivo: la firma es válida", 1},
      {"sin respuesta (timeout)", 1},
      {"Servicio 'Smart Card' detenido", 1},
      {"stampList \"11\" no contiene", 1},
      {"14 APDUs", 1},
      {"(SW=6982)", 1},
      {"openssl no pudo abrir el PKCS#12", 1},
      {"instale el paquete openssl", 0},
      {"los archivadores", 0},  // another word
      {"firmas[].motivo", 0},   // a JSON key
  };
  for (const Case& c : terms) EXPECT_EQ(OtherTerms("x", c.text).size(), c.problems) << c.text;

  const std::vector<Literal> literals =
      StringLiterals("f.cpp",
                     "// pagina\nconst char* a = \"d\\u00f3nde\\n\"; /* opcion */ char q = '\"';\n"
                     "#include \"pagina.h\"\nauto b = \"linea \\\"dos\\\"\";\n");
  ASSERT_EQ(literals.size(), 2u);
  EXPECT_EQ(literals[0].text, "dónde ");
  EXPECT_EQ(literals[1].text, "linea \"dos\"");
  EXPECT_EQ(literals[1].line, 4);
}

TEST(Spelling, ASpanishSentenceIsToldFromMachineText) {
  struct Case {
    const char* text;
    bool spanish;
  };
  const Case cases[] = {
      {"No hay ningún certificado disponible.", true},
      {"Elija un lector.", true},
      {"falta el valor de ", true},
      {"¿Firmar?", false},  // one word: a label is not caught, a sentence is
      {"¿Firmar de todos modos?", true},
      {"Firmar", false},
      {"última", false},
      {"--contrasena-desde", false},
      {"pdftoppm -q -singlefile -jpeg", false},
      {", \"de_confianza\": ", false},
      {"sellora-cli firmar", false},
      {"%zu\t%s\t%s\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksLikeSpanishText(c.text), c.spanish) << c.text;
}

TEST(Spelling, EveryModuleKeepsItsUserTextsInItsTextsHeader) {
  const std::map<std::string, std::vector<std::string>> modules = TextsFilesByModule(ProgramSources());
  for (const char* module : {"app", "app/cli", "card", "certs", "crypto", "lx", "lx/gtk", "net", "pdf/sign",
                             "pdf/verify", "pdf/view", "tsp"}) {
    EXPECT_EQ(modules.count(module), 1u) << module << "/texts.h is missing";
  }
  for (const auto& [module, files] : modules) {
    size_t texts = 0;
    for (const std::string& relative : files) {
      for (const Literal& literal :
           StringLiterals(relative, Slurp(fs::path(SELLORA_SOURCE_DIR) / relative))) {
        ++texts;
        const std::string where = relative + ":" + std::to_string(literal.line);
        for (const std::string& problem : Misspellings(where, literal.text)) ADD_FAILURE() << problem;
        for (const std::string& problem : OtherTerms(where, literal.text)) ADD_FAILURE() << problem;
      }
    }
    EXPECT_GT(texts, 0u) << module << ": a texts header without texts";
  }
}

TEST(Spelling, NoSpanishSentenceOutsideTheTextsHeaders) {
  std::set<std::string> textsFiles;
  for (const auto& [module, files] : TextsFilesByModule(ProgramSources()))
    textsFiles.insert(files.begin(), files.end());
  size_t literals = 0;
  for (const fs::path& file : ProgramSources()) {
    const std::string relative = Relative(file);
    if (textsFiles.count(relative) != 0 || IsSampleDocument(relative)) continue;
    for (const Literal& literal : StringLiterals(relative, Slurp(file))) {
      ++literals;
      if (LooksLikeSpanishText(literal.text)) {
        ADD_FAILURE() << relative << ":" << literal.line << ": \"" << literal.text << "\" belongs in "
                      << FolderOf(relative) << "/texts.h";
      }
    }
  }
  EXPECT_GT(literals, 500u);  // the walk found the sources
}

TEST(Spelling, TheSampleDocument) {
  size_t literals = 0;
  for (const fs::path& file : ProgramSources()) {
    const std::string relative = Relative(file);
    if (!IsSampleDocument(relative)) continue;
    for (const Literal& literal : StringLiterals(relative, Slurp(file))) {
      ++literals;
      const std::string where = relative + ":" + std::to_string(literal.line);
      for (const std::string& problem : Misspellings(where, literal.text)) ADD_FAILURE() << problem;
      for (const std::string& problem : OtherTerms(where, literal.text)) ADD_FAILURE() << problem;
    }
  }
  EXPECT_GT(literals, 20u);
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
    const std::vector<std::string> found =
        Misspellings("README.md:" + std::to_string(line), readme.substr(i + 1, end - i - 1));
    wrong.insert(wrong.end(), found.begin(), found.end());
    i = end;
  }
  for (const std::string& problem : wrong) ADD_FAILURE() << problem;
}

}  // namespace
