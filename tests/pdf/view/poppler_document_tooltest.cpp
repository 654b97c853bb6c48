// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer against the real poppler-utils tools (and, where the exact
// command line matters, a stand-in pdftoppm put first on PATH).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/shell.h"
#include "base/temp_files.h"
#include "lx/gtk/platform.h"
#include "pdf/view/pdf_view.h"
#include "pdf/view/poppler_document.h"
#include "tests/support/shell_run.h"
#include "tests/support/tiny_pdf.h"

namespace fs = std::filesystem;

namespace {

// A name that breaks any command line not quoted as one word.
const std::string kTrickyName = "a b $HOME `id` 'q'.pdf";

// Splits the file at newlines and drops them. A file that cannot be opened gives an empty vector,
// so a log that was not written shows up as a mismatch in a comparison or as an exception from
// at().
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Lists the entries of the private temp directory whose names start with lxpdf_; rfind with
// position 0 matches at the start alone. Tests expect an empty list after a render, a failed
// render or the closing of a document. A directory that does not exist counts as nothing left
// over.
std::vector<std::string> LeftoverPageImages() {
  std::vector<std::string> found;
  const std::string dir = PrivateTempDirectory();
  if (dir.empty() || !fs::exists(dir)) return found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind("lxpdf_", 0) == 0) found.push_back(entry.path());
  }
  return found;
}

// Shares one directory of sample files among the tests of a suite: it is built once before the
// first test and removed after the last, so a test must leave the samples as it found them.
// StandInPdftoppm inherits the static functions, and gtest runs them again for that suite, which
// gives dir_ a new directory.
class PopplerTool : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Pages are decoded by the real platform's gdk-pixbuf.
    Lx::SetPlatform(Lx::Gtk::MakePlatform());
    std::string pattern = TempBaseDirectory() + "/pdf_view_tool_XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer,
    // and pattern holds the real name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const std::string tool = std::string(SELLORA_BINARY_DIR) + "/bin/make_sample_pdf";
    // The command goes through a shell, so both paths are quoted. The 3 pages asked for here are
    // what the tests count on: index 2 is the last valid page and index 3 the first one refused.
    const std::string command = ShellQuote(tool) + " " + ShellQuote(Path("plain.pdf")) + " --paginas 3";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    fs::copy_file(Path("plain.pdf"), Path(kTrickyName));
    fs::copy_file(Path("plain.pdf"), Path("-x.pdf"));
    std::ofstream(Path("text.pdf")) << "Esto no es un PDF.\n";
    // Opening the stream for output is enough to create a file of zero bytes.
    std::ofstream(Path("empty.pdf"));
    // The header and a little more: what an interrupted download leaves.
    std::ifstream plain(Path("plain.pdf"), std::ios::binary);
    // The string gets its size before the read, because read() fills storage that must already
    // exist.
    std::string head(200, '\0');
    plain.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(Path("truncated.pdf"), std::ios::binary) << head;
    std::ofstream(Path("locked.pdf")) << "%PDF-1.4\n";
    // Mode 0 takes the read permission from the owner too. The suite can still delete the file,
    // since removing an entry needs rights on the directory, not on the file.
    chmod(Path("locked.pdf").c_str(), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  static std::string Path(const std::string& name) { return dir_ + "/" + name; }

  // A failure is recorded with EXPECT, because gtest's ASSERT macros do not work in a function
  // that returns a value. The test therefore goes on after a failed open, and callers must check
  // the pointer before they use it.
  static std::unique_ptr<Lx::Pdf::IDocument> Open(const std::string& path) {
    std::string error;
    auto document = OpenPopplerDocument(path, error);
    EXPECT_NE(document, nullptr) << path << ": " << error;
    return document;
  }

  static std::string dir_;
};
std::string PopplerTool::dir_;

TEST_F(PopplerTool, CountsPagesWhateverThePathHolds) {
  for (const std::string& name : {std::string("plain.pdf"), kTrickyName}) {
    EXPECT_EQ(QueryPageCount(Path(name)), 3) << name;
    auto document = Open(Path(name));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->PageCount(), 3);
  }
  // A relative path starting with "-" is a file, not an option of the tool.
  const fs::path previous = fs::current_path();
  // The dash leads the path only when the path is relative, so the working directory has to move.
  // It belongs to the whole process: no ASSERT may stand before it is restored, as an early return
  // would leave later tests in a directory that is about to be deleted. For the same reason a null
  // document is skipped with && and the result is checked after the restore.
  fs::current_path(dir_);
  EXPECT_EQ(QueryPageCount("-x.pdf"), 3);
  auto dashed = Open("-x.pdf");
  Lx::Pdf::PageImage image;
  std::string error;
  const bool rendered = dashed && dashed->RenderPage(0, 64, image, error);
  fs::current_path(previous);
  EXPECT_TRUE(rendered) << error;
  EXPECT_EQ(image.width, 64);
}

TEST_F(PopplerTool, OpenFailures) {
  // The messages name just the last part of a path, and mkdtemp chose that part for the directory,
  // so the expected text is put together at run time.
  const std::string folder = fs::path(dir_).filename();
  std::vector<std::pair<std::string, std::string>> cases = {
      {"", "No se ha indicado ningún fichero PDF."},
      {Path("missing.pdf"), "No se pudo abrir missing.pdf: no existe."},
      {Path("text.pdf"), "No se pudo abrir text.pdf: no es un PDF."},
      {Path("empty.pdf"), "No se pudo abrir empty.pdf: está vacío, no es un PDF."},
      {Path("truncated.pdf"), "No se pudo abrir truncated.pdf: el PDF está dañado."},
      {dir_, "No se pudo abrir " + folder + ": es una carpeta, no un PDF."},
  };
  // Root reads whatever the mode says.
  if (geteuid() != 0)
    cases.push_back({Path("locked.pdf"), "No se pudo abrir locked.pdf: sin permiso de lectura."});
  for (const auto& [path, message] : cases) {
    std::string error;
    EXPECT_EQ(OpenPopplerDocument(path, error), nullptr) << path;
    EXPECT_EQ(error, message) << path;
  }
  // This function gives no error text; a file that cannot be counted yields 0.
  EXPECT_EQ(QueryPageCount(Path("missing.pdf")), 0);
}

TEST_F(PopplerTool, RendersOnePageAsOpaqueRgba) {
  auto document = Open(Path(kTrickyName));
  ASSERT_NE(document, nullptr);
  Lx::Pdf::PageImage image;
  std::string error;
  ASSERT_TRUE(document->RenderPage(1, 300, image, error)) << error;
  EXPECT_EQ(image.width, 300);
  // The expected height is integer arithmetic: 300 * 842 is 252600, and divided by 595 that gives
  // 424. The tolerance of 1 leaves room for the tool's own rounding.
  EXPECT_NEAR(image.height, 300 * 842 / 595, 1);  // A4 keeps its shape
  ASSERT_EQ(image.pixels.size(), size_t(image.width) * image.height * 4);
  bool allOpaque = true, anyInk = false, anyPaper = false;
  // Each step is one pixel of four bytes with alpha last. A red value below 100 counts as ink, and
  // all three colours above 245 count as paper, so a blank or a wholly dark image fails even when
  // its size is right.
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    allOpaque &= image.pixels[i + 3] == 255;
    anyInk |= image.pixels[i] < 100;
    anyPaper |= image.pixels[i] > 245 && image.pixels[i + 1] > 245 && image.pixels[i + 2] > 245;
  }
  EXPECT_TRUE(allOpaque);
  EXPECT_TRUE(anyInk && anyPaper);  // a real page: text on white
  // Too narrow a width is raised to 16 pixels.
  ASSERT_TRUE(document->RenderPage(0, 8, image, error)) << error;
  EXPECT_EQ(image.width, 16);
  EXPECT_TRUE(LeftoverPageImages().empty());
}

// One page with a crop box of another shape than its media box, turned: the
// image shows the crop box as turned, the shape pdfinfo gives in points, so
// a point picked on the image is a point of the page as shown.
TEST_F(PopplerTool, RendersTheCropBoxAsShown) {
  // Object 4 takes its /Length from this string, so the drawing can change without counting bytes
  // by hand.
  const std::string content = "0 0 1 rg 100 100 50 50 re f";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /CropBox [50 60 350 660] /Rotate 90 "
      "/Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  };
  const std::string pdf = ClassicPdf(objects);
  std::ofstream(Path("cropped.pdf"), std::ios::binary) << pdf;

  auto document = Open(Path("cropped.pdf"));
  ASSERT_NE(document, nullptr);
  // The crop box spans 50 to 350 across and 60 to 660 up, which is 300 x 600, and the quarter turn
  // makes it 600 x 300. The turned media box would be 800 x 600, a ratio of 1.33 instead of 2, so
  // taking the wrong box fails both here and in the rendered image.
  const Lx::Pdf::PageSize size = document->PageSizeOf(0);
  EXPECT_DOUBLE_EQ(size.width, 600);  // the crop box's height, turned
  EXPECT_DOUBLE_EQ(size.height, 300);
  Lx::Pdf::PageImage image;
  std::string error;
  ASSERT_TRUE(document->RenderPage(0, 600, image, error)) << error;
  // The shape is what counts (pdftoppm scales a turned page by its unturned
  // width); the view draws the image at the width it needs.
  ASSERT_GT(image.height, 0);
  EXPECT_NEAR(double(image.width) / image.height, 2.0, 0.01);
}

TEST_F(PopplerTool, RefusesPagesOutOfRange) {
  auto document = Open(Path("plain.pdf"));
  ASSERT_NE(document, nullptr);
  // Page indexes start at 0 but the messages count from 1: index 3 is reported as 4, and -1 as 0.
  const std::pair<int32_t, std::string> cases[] = {{3, "Página fuera de rango (4)."},
                                                   {-1, "Página fuera de rango (0)."}};
  for (const auto& [page, message] : cases) {
    // The image starts with old contents, 5 x 5 and 100 bytes, so the checks below prove that a
    // refused page clears them rather than leaving an earlier picture in place.
    Lx::Pdf::PageImage image{5, 5, Bytes(100)};
    std::string error;
    EXPECT_FALSE(document->RenderPage(page, 100, image, error));
    EXPECT_EQ(error, message);
    EXPECT_EQ(image.width, 0);
    EXPECT_TRUE(image.pixels.empty());
  }
}

// A stand-in pdftoppm logs its arguments, writes something that is no
// image and exits with 1 or 0 as asked.
class StandInPdftoppm : public PopplerTool {
 protected:
  // Puts the script's directory ahead of the old PATH, so a lookup finds this pdftoppm first while
  // pdfinfo still comes from the directories behind it. TearDown restores PATH alone; STANDIN_LOG
  // and STANDIN_STATUS stay set in the process, so a test that renders must set the status itself.
  void SetUp() override {
    standIn_ = Path("standin");
    fs::create_directories(standIn_);
    std::ofstream script(standIn_ + "/pdftoppm");
    // One argument is written per line, so a path with spaces or quotes fills a single line if it
    // arrived as one word. The redirection truncates the log, which then holds the latest run and
    // not a history.
    script << "#!/bin/sh\n"
              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$STANDIN_LOG\"\n"
              "printf 'no es una imagen'\n"
              "exit \"$STANDIN_STATUS\"\n";
    script.close();
    fs::permissions(standIn_ + "/pdftoppm", fs::perms::owner_all);
    // Copied into a string at once, because the pointer from getenv may not stay valid after the
    // setenv calls below.
    oldPath_ = std::getenv("PATH");
    setenv("PATH", (standIn_ + ":" + oldPath_).c_str(), 1);
    setenv("STANDIN_LOG", (standIn_ + "/args").c_str(), 1);
  }
  void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }
  std::string standIn_, oldPath_;
};

TEST_F(StandInPdftoppm, SeesOnePageAtClampedWidthWithPathsIntact) {
  auto document = Open(Path(kTrickyName));
  ASSERT_NE(document, nullptr);
  setenv("STANDIN_STATUS", "1", 1);
  Lx::Pdf::PageImage image;
  std::string error;
  // Index 2 becomes page 3 in the logged arguments and in the message, and the width of 10000
  // arrives as 6000. Exit status 1 makes the render fail, but the log has been written by then.
  EXPECT_FALSE(document->RenderPage(2, 10000, image, error));
  EXPECT_EQ(error, "pdftoppm no pudo rasterizar la hoja 3.");
  const std::vector<std::string> expected = {
      "-q", "-cropbox", "-f", "3", "-l", "3", "-scale-to-x", "6000", "-scale-to-y", "-1", Path(kTrickyName)};
  EXPECT_EQ(ReadLines(standIn_ + "/args"), expected);
  EXPECT_TRUE(LeftoverPageImages().empty());
}

TEST_F(StandInPdftoppm, BrokenImageIsReported) {
  auto document = Open(Path("plain.pdf"));
  ASSERT_NE(document, nullptr);
  // Status 0 makes the tool look successful, so the failure has to come from decoding its output,
  // which is plain text. Just the start of the message is compared.
  setenv("STANDIN_STATUS", "0", 1);
  Lx::Pdf::PageImage image;
  std::string error;
  EXPECT_FALSE(document->RenderPage(0, 200, image, error));
  EXPECT_EQ(error.rfind("No se pudo leer la imagen generada por pdftoppm", 0), 0u) << error;
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_TRUE(LeftoverPageImages().empty());
}

// Only a missing tool earns the installation hint.
TEST_F(StandInPdftoppm, MissingPdfinfoIsNamed) {
  // PATH now holds a single directory, which has a pdftoppm but no pdfinfo, so the first tool
  // needed for opening cannot be found.
  setenv("PATH", standIn_.c_str(), 1);
  std::string error;
  EXPECT_EQ(OpenPopplerDocument(Path("plain.pdf"), error), nullptr);
  EXPECT_EQ(error,
            "No se pudo abrir plain.pdf: falta la herramienta pdfinfo (instale el paquete poppler-utils).");
}

TEST_F(PopplerTool, PagesRenderedAheadAreTheOnesAskedFor) {
  auto document = Open(Path("plain.pdf"));
  ASSERT_NE(document, nullptr);
  const Lx::Pdf::PageSize size = document->PageSizeOf(0);
  EXPECT_NEAR(size.width, 595, 1);
  EXPECT_NEAR(size.height, 842, 1);
  EXPECT_EQ(document->PageSizeOf(3).width, 0);  // no such page
  // Index 2 is prefetched at 120 but first rendered at 160, so a result made ahead must be matched
  // by width as well as by page. The later request for 120 must give 120 whether or not the
  // prefetched image was kept. Index 7 lies beyond the 3 pages and must not disturb the others.
  document->Prefetch(1, 200);
  document->Prefetch(2, 120);
  document->Prefetch(7, 120);  // ignored
  Lx::Pdf::PageImage image;
  std::string error;
  ASSERT_TRUE(document->RenderPage(1, 200, image, error)) << error;
  EXPECT_EQ(image.width, 200);
  ASSERT_TRUE(document->RenderPage(2, 160, image, error)) << error;  // another width: rendered here
  EXPECT_EQ(image.width, 160);
  ASSERT_TRUE(document->RenderPage(2, 120, image, error)) << error;
  EXPECT_EQ(image.width, 120);
  // No render takes this page, so closing the document has to deal with work that may still be
  // waiting or running, and its temporary image must be gone afterwards.
  document->Prefetch(0, 100);
  document.reset();  // waits for the worker
  EXPECT_TRUE(LeftoverPageImages().empty());
}

// Records only what the page view draws as a raster.
class ImageCanvas : public Lx::CCanvas {
 public:
  void FillRect(const Lx::Rect&, Lx::Color) override {}
  void DrawRect(const Lx::Rect&, Lx::Color, float) override {}
  void FillRoundRect(const Lx::Rect&, Lx::Color, float) override {}
  void DrawRoundRect(const Lx::Rect&, Lx::Color, float, float) override {}
  void FillEllipse(const Lx::Rect&, Lx::Color) override {}
  void DrawEllipse(const Lx::Rect&, Lx::Color, float) override {}
  void DrawLine(Lx::Point, Lx::Point, Lx::Color, float) override {}
  void DrawText(const std::string& text, Lx::Point, Lx::Color, const std::string&, int32_t, bool,
                bool) override {
    // Kept for the failure message of the test below, which shows the first text drawn when no
    // image was.
    texts.push_back(text);
  }
  Lx::Size MeasureText(const std::string&, const std::string&, int32_t, bool, bool) override { return {}; }
  void Save() override {}
  void Restore() override {}
  void Translate(float, float) override {}
  void Scale(float, float) override {}
  void ClipRect(const Lx::Rect&) override {}
  void ClearRect(const Lx::Rect&) override {}
  // Keeps the raster's size and its target rectangle but not the pixel pointer, and returns true
  // to report the image as drawn.
  bool DrawImageRGBA(const uint8_t*, int32_t width, int32_t height, const Lx::Rect& dst) override {
    images.push_back({width, height, dst});
    return true;
  }
  void FillGradientRect(const Lx::Rect&, Lx::Color, Lx::Color, float) override {}

  struct Image {
    int32_t width, height;
    Lx::Rect dst;
  };
  std::vector<Image> images;
  std::vector<std::string> texts;
};

TEST_F(PopplerTool, PageViewPaintsARealPage) {
  Lx::CPdfView view;
  view.SetRect({0, 0, 300, 500});
  ASSERT_TRUE(view.OpenDocument(Path(kTrickyName))) << view.ErrorText();
  ImageCanvas canvas;
  view.Paint(canvas);
  ASSERT_EQ(canvas.images.size(), 1u) << (canvas.texts.empty() ? "" : canvas.texts[0]);
  // The two widths differ on purpose of the check: the raster is 256 pixels wide and is drawn 260
  // wide in a view of 300, so the raster's width must not be taken for the width on screen.
  EXPECT_EQ(canvas.images[0].width, 256);
  EXPECT_EQ(canvas.images[0].dst.width, 260);
  EXPECT_TRUE(LeftoverPageImages().empty());
}

}  // namespace

namespace {

// Blocks until opening has succeeded or failed. On failure the document is null and the error
// holds the message.
OpenedDocument OpenAhead(const std::string& path, int32_t page, int32_t width) {
  return OpenPopplerDocumentAsync(path, page, width).get();  // pdfinfo only: the page comes later
}

TEST_F(PopplerTool, PreloadedPageIsTheOneRenderedLater) {
  auto document = Open(Path(kTrickyName));
  ASSERT_NE(document, nullptr);
  // Rendered by a document opened without a preload, this image is the reference: the preloaded
  // one must match it in size and in each byte.
  Lx::Pdf::PageImage direct;
  std::string error;
  ASSERT_TRUE(document->RenderPage(1, 200, direct, error)) << error;

  OpenedDocument opened = OpenAhead(Path(kTrickyName), 1, 200);
  ASSERT_NE(opened.document, nullptr) << opened.error;
  EXPECT_EQ(opened.document->PageCount(), 3);
  Lx::Pdf::PageImage image;
  ASSERT_TRUE(opened.document->RenderPage(1, 200, image, error)) << error;
  EXPECT_EQ(image.width, direct.width);
  EXPECT_EQ(image.height, direct.height);
  EXPECT_TRUE(image.pixels == direct.pixels) << "the same page at the same width";
  EXPECT_TRUE(LeftoverPageImages().empty());
  // Another page or width after the preload: rendered as asked.
  opened = OpenAhead(Path("plain.pdf"), 0, 200);
  ASSERT_NE(opened.document, nullptr) << opened.error;
  ASSERT_TRUE(opened.document->RenderPage(0, 320, image, error)) << error;
  EXPECT_EQ(image.width, 320);
  EXPECT_TRUE(LeftoverPageImages().empty());
}

TEST_F(PopplerTool, PreloadFailuresAndUnusedPreloads) {
  for (const std::string& path : {Path("missing.pdf"), Path("text.pdf")}) {
    std::string expected;
    // The blocking call supplies the expected message, so both ways of opening must report a
    // failure in the same words.
    EXPECT_EQ(OpenPopplerDocument(path, expected), nullptr);
    OpenedDocument opened = OpenAhead(path, 0, 200);
    EXPECT_EQ(opened.document, nullptr) << path;
    EXPECT_EQ(opened.error, expected) << path;
  }
  // A preload nobody takes: closing the document does not hang.
  OpenedDocument opened = OpenAhead(Path("plain.pdf"), 0, 200);
  ASSERT_NE(opened.document, nullptr) << opened.error;
  opened.document.reset();
  EXPECT_TRUE(LeftoverPageImages().empty());
}

// The preloaded tools see the environment of the call, not later changes.
TEST_F(StandInPdftoppm, PreloadRunsWithTheEnvironmentOfTheCall) {
  // The status is 1 during the call and 0 before the result is awaited. Tools started with the
  // later environment would exit with 0, and the render would then fail with the message for an
  // unreadable image, so the text compared below tells the two cases apart.
  setenv("STANDIN_STATUS", "1", 1);
  std::future<OpenedDocument> pending = OpenPopplerDocumentAsync(Path("plain.pdf"), 0, 200);
  setenv("STANDIN_STATUS", "0", 1);
  OpenedDocument opened = pending.get();
  ASSERT_NE(opened.document, nullptr) << opened.error;
  Lx::Pdf::PageImage image;
  std::string error;
  EXPECT_FALSE(opened.document->RenderPage(0, 200, image, error));
  EXPECT_EQ(error, "pdftoppm no pudo rasterizar la hoja 1.");
  // The logged words begin with -q, -cropbox and -f, so index 3 is the first page to render. at()
  // throws if the log is shorter, instead of reading past its end.
  EXPECT_EQ(ReadLines(standIn_ + "/args").at(3), "1") << "the stand-in ran for page 1";
  EXPECT_TRUE(LeftoverPageImages().empty());
}

}  // namespace

// What a screen reader reads of a page is what pdftotext lays out for it,
// whatever the file is called; no shell sees the name.
TEST_F(PopplerTool, PageTextIsPdftotextOfThatPage) {
  for (const std::string& name : {std::string("plain.pdf"), kTrickyName}) {
    auto document = Open(Path(name));
    ASSERT_NE(document, nullptr);
    for (int32_t page : {0, 2}) {
      std::string text;
      ASSERT_TRUE(document->PageText(page, text)) << name << " " << page;
      const std::string n = std::to_string(page + 1);
      // The reference text does come through a shell, so the path is quoted here; the final dash
      // sends the text to standard output.
      std::string expected =
          ShellOutput("pdftotext -layout -f " + n + " -l " + n + " " + ShellQuote(Path(name)) + " -");
      // pdftotext closes a page with a form feed, which PageText does not return, so one is taken
      // off the expected text.
      if (!expected.empty() && expected.back() == '\f') expected.pop_back();
      EXPECT_EQ(text, expected) << name << " " << page;
      EXPECT_FALSE(text.empty());
    }
    // Starts out filled, so the check below proves that asking for a page past the end empties the
    // text as well as returning false.
    std::string none = "x";
    EXPECT_FALSE(document->PageText(3, none));
    EXPECT_EQ(none, "");
  }
}
