// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sign_defaults.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A file system that holds exactly the given names.
NameTakenFunction Holding(std::set<std::string> names) {
  // The set is moved into the closure, so the returned function owns its names and stays valid
  // after this call. An empty set reports every path as free.
  return [names = std::move(names)](const std::string& path) { return names.count(path) != 0; };
}

TEST(SignedCopyNames, CutsTheExtensionOnlyWhenNoSeparatorFollowsIt) {
  // In "/tmp/a.b/contrato" the last dot comes before a separator, so it belongs to the folder and
  // nothing is cut. ".pdf" and "" leave no base at all, and "documento" takes its place.
  const std::pair<const char*, const char*> cases[] = {
      {"/tmp/a.b/contrato", "/tmp/a.b/contrato_firmao.pdf"},
      {"informe.final.pdf", "informe.final_firmao.pdf"},
      {"x_firmao.pdf", "x_firmao2.pdf"},  // a signed copy signed again
      {"C:\\dir.v2\\doc", "C:\\dir.v2\\doc_firmao.pdf"},
      {".pdf", "documento_firmao.pdf"},
      {"", "documento_firmao.pdf"},
      {"sin_extension", "sin_extension_firmao.pdf"},
  };
  // With no name taken, the result is the first candidate, so each row checks how the base is
  // derived and not the numbering.
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(FirstFreeName(SignedCopyNames(path), Holding({})), expected) << path;
  }
}

TEST(SignedCopyNames, NumbersFromTwoToNineHundredNinetyNineThenGivesUp) {
  EXPECT_EQ(FirstFreeName(SignedCopyNames("d/c.pdf"), Holding({"d/c_firmao.pdf"})), "d/c_firmao2.pdf");
  EXPECT_EQ(FirstFreeName(SignedCopyNames("d/c.pdf"), Holding({"d/c_firmao.pdf", "d/c_firmao2.pdf"})),
            "d/c_firmao3.pdf");
  std::set<std::string> taken = {"c_firmao.pdf"};
  // Together with the unnumbered name this takes 998 names, leaving 999 as the last free number.
  for (int n = 2; n <= 998; ++n) taken.insert("c_firmao" + std::to_string(n) + ".pdf");
  EXPECT_EQ(FirstFreeName(SignedCopyNames("c.pdf"), Holding(taken)), "c_firmao999.pdf");
  taken.insert("c_firmao999.pdf");
  std::vector<std::string> asked;
  // Captures by reference, so it sees the 999 entry just inserted and logs each probe in `asked`.
  const NameTakenFunction recording = [&](const std::string& path) {
    asked.push_back(path);
    return taken.count(path) != 0;
  };
  EXPECT_EQ(FirstFreeName(SignedCopyNames("c.pdf"), recording), "");
  // One unnumbered name plus the numbers 2 to 999 makes 1 + 998 = 999 probes.
  EXPECT_EQ(asked.size(), 999u);  // never base_firmao1000.pdf
  // An explicit output path is the sole candidate, with no numbered alternatives after it.
  EXPECT_EQ(SignedCopyNames("c.pdf", "otra/x.pdf"), std::vector<std::string>{"otra/x.pdf"});
  // A signed copy keeps the original's base; "_firmao" inside a name stays.
  const struct {
    const char* document;
    const char* first;
  } again[] = {
      {"a/c_firmao.pdf", "a/c_firmao2.pdf"},           {"a/c_firmao7.pdf", "a/c_firmao.pdf"},
      {"a/c_firmao_x.pdf", "a/c_firmao_x_firmao.pdf"}, {"a/_firmao.pdf", "a/_firmao_firmao.pdf"},
      {"_firmao.pdf", "_firmao_firmao.pdf"},
  };
  // For "a/c_firmao.pdf" the base is "a/c", whose unnumbered copy would be the document itself, so
  // the list starts at 2. From "a/c_firmao7.pdf" the unnumbered name differs from the source and
  // comes first. "_firmao.pdf" has nothing before the suffix, so the suffix counts as the base.
  for (const auto& c : again) EXPECT_EQ(SignedCopyNames(c.document).front(), c.first) << c.document;
  EXPECT_EQ(NoFreeOutputNameMessage("c.pdf"),
            "No queda ningún nombre libre para la copia firmada (c_firmao999.pdf).");
}

TEST(SignDefaults, OptionsAndStatusTexts) {
  CertInfo cert;
  cert.subjectName = "JUAN PEREZ";
  const SignOptions options = DefaultSignOptions(cert);
  EXPECT_EQ(options.name, "JUAN PEREZ");
  // No made-up place: the signature states one only when the signer gives it.
  EXPECT_FALSE(options.statesLocation);
  EXPECT_EQ(options.reason, "Firma de documento");
  EXPECT_EQ(SigningStatusText(cert), "Firmando con JUAN PEREZ ...");

  SignResult result;
  result.size = 34936;
  EXPECT_EQ(SignedStatusText("a_firmao.pdf", result), "Firmado: a_firmao.pdf  (34936 bytes)");
  result.warning = "la lista de páginas «11» no contiene";
  EXPECT_EQ(SignedStatusText("a_firmao.pdf", result),
            "Firmado: a_firmao.pdf  (34936 bytes)  [la lista de páginas «11» no contiene]");
  // `result` is reused, so the warning is emptied to leave the time stamp alone in the brackets.
  result.warning.clear();
  result.timestamp = "sello de tiempo de TSA: 19/12/2026 00:30:29 UTC.";
  EXPECT_EQ(SignedStatusText("a_firmao.pdf", result),
            "Firmado: a_firmao.pdf  (34936 bytes)  [sello de tiempo de TSA: 19/12/2026 00:30:29 UTC.]");
  // An empty error falls back to the general text.
  EXPECT_EQ(FailedStatusText(SignResult{}), "No se pudo firmar.");
  result.error = "PIN incorrecto";
  EXPECT_EQ(FailedStatusText(result), "PIN incorrecto");
}

}  // namespace
