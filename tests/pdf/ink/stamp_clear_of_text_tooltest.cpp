// SPDX-License-Identifier: GPL-3.0-or-later
// The default stamp on an ordinary Writer page (A4, 2 cm margins, text down
// to the bottom margin) covers none of its words, as pdftotext -bbox sees
// them; a page with no blank place gets the stamp where it was chosen and a
// warning. Signed by sellora-cli, as a user signs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "base/shell.h"
#include "pdf/ink/page_ink.h"
#include "pdf/sign/sign_pdf.h"
#include "pdf/sign/stamp.h"
#include "tests/pdf/sign/pdf_builder.h"
#include "tests/pdf/sign/producer_pdfs.h"
#include "tests/support/require.h"
#include "tests/support/shell_run.h"
#include "tests/support/tiny_pdf.h"

namespace {

namespace fs = std::filesystem;

const std::string kCli = std::string(SELLORA_BINARY_DIR) + "/bin/sellora-cli";

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The words of page 1, in PDF user space (origin at the lower left).
std::vector<PageBox> Words(const std::string& pdf) {
  const std::string html = ShellOutput("pdftotext -bbox -f 1 -l 1 " + ShellQuote(pdf) + " -");
  std::smatch page;
  EXPECT_TRUE(std::regex_search(html, page, std::regex("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\"")))
      << html;
  const double height = page.empty() ? 842 : std::stod(page[2]);
  std::vector<PageBox> words;
  const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\"");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    words.push_back({std::stod(m[1]), height - std::stod(m[4]), std::stod(m[3]), height - std::stod(m[2])});
  }
  return words;
}

// The stamp's /Rect: the last one of the update appended after `sourceSize`.
PageBox StampRect(const std::string& signedPdf, size_t sourceSize) {
  const std::string update = signedPdf.substr(std::min(sourceSize, signedPdf.size()));
  PageBox rect;
  std::smatch m;
  const std::regex pattern("/Rect \\[([0-9.]+) ([0-9.]+) ([0-9.]+) ([0-9.]+)\\]");
  for (auto it = std::sregex_iterator(update.begin(), update.end(), pattern); it != std::sregex_iterator();
       ++it)
    rect = {std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])};
  return rect;
}

// The size in points of each run of text on page 1 of `pdf` that begins
// with `start`, as mutool draws the page (its annotations too) at the size
// it is printed.
std::vector<double> SizesOf(const std::string& pdf, const std::string& start) {
  const std::string xml = ShellOutput("mutool draw -q -F stext -o - " + ShellQuote(pdf) + " 1 2>/dev/null");
  std::vector<double> sizes;
  // Scanned by hand: a regular expression over the whole page recurses too
  // deep for a sanitized build's stack.
  for (size_t at = xml.find("<font "); at != std::string::npos; at = xml.find("<font ", at + 1)) {
    const size_t size = xml.find(" size=\"", at);
    const size_t end = xml.find("</font>", at);
    if (size == std::string::npos || end == std::string::npos || size > end) break;
    std::string text;
    for (size_t c = xml.find(" c=\"", at); c != std::string::npos && c < end; c = xml.find(" c=\"", c + 1)) {
      const size_t close = xml.find('"', c + 4);
      if (close == std::string::npos) break;
      text += xml.substr(c + 4, close - c - 4);
    }
    if (text.rfind(start, 0) == 0) sizes.push_back(std::stod(xml.substr(size + 7)));
  }
  return sizes;
}

int Overlapping(const PageBox& rect, const std::vector<PageBox>& words) {
  int count = 0;
  for (const PageBox& w : words)
    count += (w.x0 < rect.x1 && rect.x0 < w.x1 && w.y0 < rect.y1 && rect.y0 < w.y1);
  return count;
}

class StampClearOfText : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testpdf::TempDir();
    const ShellRun key = RunShell(
        "cd " + ShellQuote(dir_) +
        " && echo clave > pass && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout k.pem -out c.pem "
        "-subj '/CN=Ana Pérez' >/dev/null 2>&1 && openssl pkcs12 -export -inkey k.pem -in c.pem "
        "-passout file:pass -out f.p12");
    ASSERT_EQ(key.status, 0) << key.output;
  }
  ShellRun Sign(const std::string& pdf, const std::string& options = "") {
    return RunShell("cd " + ShellQuote(dir_) + " && " + ShellQuote(kCli) +
                    " firmar --p12 f.p12 --contrasena-desde pass " + options + " " + ShellQuote(pdf));
  }
  std::string dir_;
};

TEST_F(StampClearOfText, TheDefaultStampCoversNoWordOfAWriterPage) {
  const producers::Made& made = producers::Make(producers::Producer::WriterFullPage);
  SELLORA_REQUIRE(made.missing.empty(), made.missing + " is not installed");
  ASSERT_TRUE(made.error.empty()) << made.error;
  const std::string source = dir_ + "/clausulas.pdf";
  fs::copy_file(made.path, source);
  const std::vector<PageBox> words = Words(source);
  ASSERT_GT(words.size(), 100u);
  // The fixture shows the fault: where the stamp always went, it covers words.
  EXPECT_GT(Overlapping({50, 40, 210, 77}, words), 0);

  const struct {
    const char* options;
    const char* output;
  } cases[] = {
      {"", "clausulas_firmao.pdf"},
      {"--posicion abajo-derecha --salida derecha.pdf", "derecha.pdf"},
  };
  for (const auto& c : cases) {
    const ShellRun run = Sign("clausulas.pdf", c.options);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("tapa"), std::string::npos) << run.output;
    const PageBox rect = StampRect(Slurp(dir_ + "/" + c.output), fs::file_size(source));
    ASSERT_GT(rect.width(), 100) << c.options;
    EXPECT_EQ(Overlapping(rect, words), 0)
        << c.options << ": " << rect.x0 << " " << rect.y0 << " " << rect.x1 << " " << rect.y1;
    EXPECT_GE(rect.y0, 12) << c.options;  // still on the printable page
    const ShellRun check = RunShell("pdfsig " + ShellQuote(dir_ + "/" + c.output));
    EXPECT_NE(check.output.find("Signature is Valid."), std::string::npos) << check.output;
  }
  // On paper the details read as a footnote beside the page's 12 pt body,
  // and the name stands out.
  const std::string signedPdf = dir_ + "/clausulas_firmao.pdf";
  const std::vector<double> body = SizesOf(signedPdf, "Cl");
  const std::vector<double> date = SizesOf(signedPdf, "Fecha:");
  const std::vector<double> name = SizesOf(signedPdf, "Ana");
  ASSERT_FALSE(body.empty());
  ASSERT_EQ(date.size(), 1u);
  ASSERT_EQ(name.size(), 1u);
  EXPECT_EQ(body[0], 12);
  EXPECT_GE(date[0], 9);
  EXPECT_GT(name[0], date[0]);
}

// The dialog's preview comes from the same rules: the rectangle it shows is
// the one the signature gets.
TEST_F(StampClearOfText, ThePreviewShowsTheRectangleTheSignatureGets) {
  const producers::Made& made = producers::Make(producers::Producer::WriterFullPage);
  SELLORA_REQUIRE(made.missing.empty(), made.missing + " is not installed");
  ASSERT_TRUE(made.error.empty()) << made.error;
  const std::string source = dir_ + "/vista.pdf";
  fs::copy_file(made.path, source);
  SignRequest request;
  request.sourcePath = source;
  request.placement = {StampMode::FirstPage, ""};
  request.options.name = "Ana Pérez";
  request.options.statesLocation = false;
  request.stampInk = PageInkOf(source);
  const StampPreview preview = PreviewStamp(request);
  ASSERT_TRUE(preview.visible);
  EXPECT_EQ(preview.page, 0u);
  EXPECT_NEAR(preview.pageWidth, 595.3, 0.1);
  EXPECT_NEAR(preview.pageHeight, 841.9, 0.1);
  EXPECT_TRUE(preview.ink.Usable());
  EXPECT_FALSE(preview.coversContent);
  const ShellRun run = Sign("vista.pdf");
  ASSERT_EQ(run.status, 0) << run.output;
  const PageBox rect = StampRect(Slurp(dir_ + "/vista_firmao.pdf"), fs::file_size(source));
  EXPECT_NEAR(preview.stamp.x0, rect.x0, 0.01);
  EXPECT_NEAR(preview.stamp.y0, rect.y0, 0.01);
  EXPECT_NEAR(preview.stamp.x1, rect.x1, 0.01);
  EXPECT_NEAR(preview.stamp.y1, rect.y1, 0.01);
  // An invisible signature has nothing to show.
  request.placement = {StampMode::Invisible, ""};
  EXPECT_FALSE(PreviewStamp(request).visible);
}

TEST_F(StampClearOfText, APageWithNoBlankPlaceGetsTheStampAndAWarning) {
  // A page painted all over, as a full-page scan is.
  std::ofstream(dir_ + "/lleno.pdf", std::ios::binary)
      << ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
                     "<< /Length 24 >>\nstream\n0 0 595 842 re f\nendstream"});
  const ShellRun run = Sign("lleno.pdf");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("[el sello tapa parte del contenido de la página 1.]"), std::string::npos)
      << run.output;
  const PageBox rect = StampRect(Slurp(dir_ + "/lleno_firmao.pdf"), fs::file_size(dir_ + "/lleno.pdf"));
  EXPECT_EQ(rect.x0, 50);
  EXPECT_EQ(rect.y0, 40);
  EXPECT_GT(rect.width(), 100);
}

}  // namespace
