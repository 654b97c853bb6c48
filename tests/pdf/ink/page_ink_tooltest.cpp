// SPDX-License-Identifier: GPL-3.0-or-later
// The ink of many pages from one pdftoppm run: the same maps as each page
// rendered alone, every page asked and no other, in order, and one run for
// a stretch of pages (counted through a pdftoppm that logs its calls).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/shell.h"
#include "pdf/ink/page_ink.h"
#include "tests/pdf/sign/pdf_builder.h"
#include "tests/support/require.h"
#include "tests/support/shell_run.h"
#include "tests/support/tiny_pdf.h"

namespace {

constexpr size_t kPages = 12;

// Page i draws a black square further right (page 4 lies landscape), so
// every page's map differs from the others'.
std::string SquaresPdf() {
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (size_t i = 0; i < kPages; ++i) {
    const size_t page = 3 + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    const std::string box = i == 4 ? "[0 0 842 595]" : "[0 0 595 842]";
    const std::string draw = "0 g " + std::to_string(20 + 40 * i) + " 300 100 100 re f";
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /Contents " +
                     std::to_string(page + 1) + " 0 R >>");
    bodies.push_back("<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw + "\nendstream");
  }
  bodies[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>";
  return ClassicPdf(bodies);
}

// pdftoppm through a wrapper that writes a line per run to a log.
class CountedRuns {
 public:
  explicit CountedRuns(const std::string& dir) : log_(dir + "/runs.log") {
    const std::string real = ShellOutput("command -v pdftoppm");
    std::ofstream(dir + "/pdftoppm") << "#!/bin/sh\necho run >> " << ShellQuote(log_) << "\nexec "
                                     << real.substr(0, real.find('\n')) << " \"$@\"\n";
    std::filesystem::permissions(dir + "/pdftoppm", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    saved_ = path ? path : "/usr/bin:/bin";
    setenv("PATH", (dir + ":" + saved_).c_str(), 1);
  }
  ~CountedRuns() { setenv("PATH", saved_.c_str(), 1); }
  CountedRuns(const CountedRuns&) = delete;
  CountedRuns& operator=(const CountedRuns&) = delete;
  // Runs since the last call.
  int Take() {
    const std::string lines = ShellOutput("cat " + ShellQuote(log_) + " 2>/dev/null");
    std::filesystem::remove(log_);
    return static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
  }

 private:
  std::string log_, saved_;
};

TEST(PageInkOf, ManyPagesComeFromOneRunAsEachPageAlone) {
  SELLORA_REQUIRE(RunShell("command -v pdftoppm").status == 0, "pdftoppm (poppler-utils) is not installed");
  const std::string dir = testpdf::TempDir();
  const std::string pdf = dir + "/cuadrados.pdf";
  std::ofstream(pdf, std::ios::binary) << SquaresPdf();
  std::vector<PageInk> alone(kPages);
  for (size_t i = 0; i < kPages; ++i) ASSERT_TRUE(RenderPageInk(pdf, i, alone[i])) << i;
  EXPECT_NE(alone[0].ink, alone[1].ink);
  EXPECT_GT(alone[4].width, alone[4].height);

  CountedRuns runs(dir);
  struct Case {
    std::vector<size_t> asked;
    int runs;
  } cases[] = {
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1},  // --sello todas
      {{3, 5, 9}, 1},                               // a few pages apart share a run
      {{0, 11}, 2},                                 // the first and last of a long document do not
      {{11}, 1},
  };
  for (const Case& c : cases) {
    std::vector<size_t> given;
    PageInkOf(pdf)(c.asked, [&](size_t page, const PageInk& ink) {
      given.push_back(page);
      ASSERT_LT(page, kPages);
      EXPECT_EQ(ink.width, alone[page].width) << page;
      EXPECT_EQ(ink.ink, alone[page].ink) << page;
    });
    EXPECT_EQ(given, c.asked);
    EXPECT_EQ(runs.Take(), c.runs) << c.asked.size() << " pages from " << c.asked.front();
  }
  // Past the end: the pages there are, and no more.
  EXPECT_EQ(RenderPagesInk(pdf, 10, 20, [](size_t, const PageInk&) {}), 2u);
  EXPECT_EQ(RenderPagesInk(dir + "/no-existe.pdf", 0, 3, [](size_t, const PageInk&) {}), 0u);
}

}  // namespace
