// SPDX-License-Identifier: GPL-3.0-or-later
// Searches, comparisons and digests over a file read in pieces: what lies
// across the boundary of two pieces must count exactly as in one buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/digest.h"
#include "pdf/verify/file_scan.h"
#include "pdf/verify/pdf_signatures.h"
#include "tests/pdf/sign/pdf_builder.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

// 3 MiB of filler with `marks` written at the given offsets.
std::string Filled(std::initializer_list<std::pair<uint64_t, std::string_view>> marks) {
  std::string text(3 * kMiB, 'x');
  for (const auto& [at, mark] : marks) text.replace(at, mark.size(), mark);
  return text;
}

TEST(FileScan, SearchesFindWhatStraddlesTwoPiecesAndStayInsideTheirLimits) {
  const uint64_t first = kMiB - 4, second = 2 * kMiB + 10;
  const std::string text = Filled({{first, "startxref"}, {second, "startxref"}});
  const ViewSourceFile file(text);
  struct Case {
    const char* name;
    bool forward;
    uint64_t from, limit, expected;
  };
  const Case cases[] = {
      {"first, across the boundary", true, 0, text.size(), first},
      {"last, from the end", false, 0, text.size(), second},
      {"last before the second", false, 0, second + 8, first},
      {"cut by the limit", true, 0, first + 8, kNotFound},
      {"starting past the first", true, first + 1, text.size(), second},
      {"ending before the first", false, 0, first + 8, kNotFound},
      {"exactly the needle", true, second, second + 9, second},
      {"a limit past the end is the end", false, second + 1, text.size() + 100, kNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.forward ? FindForward(file, c.from, c.limit, "startxref")
                        : FindBackward(file, c.from, c.limit, "startxref"),
              c.expected);
  }
}

// A search reads small pieces first and larger ones later (4 KiB doubling up
// to 256 KiB), from either end: a needle cut by any of their boundaries is
// still found, where it is.
TEST(FileScan, SearchesFindANeedleAcrossEveryPieceBoundary) {
  const uint64_t size = 3 * kMiB, n = 9;
  std::vector<uint64_t> boundaries;
  uint64_t sum = 0;
  for (uint64_t piece = 4096; sum + piece < size - n; piece = std::min(piece * 2, uint64_t{256} << 10)) {
    sum += piece;
    boundaries.push_back(sum);                 // forward, from 0
    boundaries.push_back(size - n + 1 - sum);  // backward, from the end
  }
  for (uint64_t b : boundaries) {
    for (uint64_t cut : {uint64_t{1}, n - 1}) {
      const uint64_t at = b - cut;
      SCOPED_TRACE(at);
      std::string text(size, 'x');
      text.replace(at, n, "startxref");
      const ViewSourceFile file(text);
      EXPECT_EQ(FindForward(file, 0, size, "startxref"), at);
      EXPECT_EQ(FindBackward(file, 0, size, "startxref"), at);
    }
  }
}

TEST(FileScan, RevisionsCountMarksEndingAtOrBeforeTheEnd) {
  const uint64_t across = kMiB - 2, later = 2 * kMiB - 1;
  const std::string text = Filled({{10, "%%EOF"}, {across, "%%EOF"}, {later, "%%EOF"}});
  const ViewSourceFile file(text);
  EXPECT_EQ(CountRevisions(file, across + 5).upTo, 2);
  EXPECT_EQ(CountRevisions(file, across + 4).upTo, 1);
  EXPECT_EQ(CountRevisions(file, text.size()).upTo, 3);
  EXPECT_EQ(CountRevisions(file, 0).total, 3);
  EXPECT_EQ(RevisionsUpTo(text, later + 5), 3);
}

TEST(FileScan, ComparisonsAndDigestsGoOverEveryPiece) {
  std::string text = Filled({});
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7 % 251);
  text.replace(2 * kMiB + 5, 4, "diff");
  const ViewSourceFile file(text);
  // The same bytes at two places, then a copy that differs only in its
  // second piece.
  const std::string copy = text.substr(0, kMiB + 100);
  std::string changed = copy;
  changed[kMiB + 50] ^= 1;
  const std::string all = copy + copy + changed;
  const ViewSourceFile three(all);
  EXPECT_TRUE(SameBytes(three, 0, copy.size(), copy.size()));
  EXPECT_FALSE(SameBytes(three, 0, 2 * copy.size(), copy.size()));
  EXPECT_TRUE(SameBytes(three, 0, 2 * copy.size(), kMiB + 50));
  EXPECT_FALSE(SameBytes(file, 0, 0, text.size() + 1));

  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (HashKind kind : {HashKind::Sha1, HashKind::Sha256, HashKind::Sha384, HashKind::Sha512}) {
    SCOPED_TRACE(HashName(kind));
    RunningDigest prefix(kind);
    ASSERT_TRUE(prefix.Add(file, 0, kMiB + 3));
    RunningDigest whole = prefix;  // a copy carries the state forward
    ASSERT_TRUE(whole.Add(file, kMiB + 3, text.size() - kMiB - 3));
    EXPECT_EQ(whole.Finish(), DigestOf(kind, bytes, text.size()));
    ASSERT_TRUE(prefix.Add(file, 2 * kMiB, 7));
    const std::span<const uint8_t> parts[] = {{bytes, kMiB + 3}, {bytes + 2 * kMiB, 7}};
    EXPECT_EQ(prefix.Finish(), DigestOf(kind, parts));
    EXPECT_FALSE(RunningDigest(kind).Add(file, text.size() - 1, 2));
  }
}

TEST(FileScan, ARevisionEndsAfterAnyRunOfLineEnds) {
  const std::string base = "1 0 obj\n<<>>\nendobj\n%%EOF";
  const std::string longRun = base + std::string(10000, '\n') + "\r\n";
  EXPECT_TRUE(EndsRevision(longRun, longRun.size()));
  EXPECT_TRUE(EndsRevision(longRun, base.size()));
  EXPECT_FALSE(EndsRevision(longRun, base.size() - 1));
  EXPECT_FALSE(EndsRevision(longRun, longRun.size() + 1));
  const std::string broken = base + "x" + std::string(5000, '\n');
  EXPECT_FALSE(EndsRevision(broken, broken.size()));
  EXPECT_FALSE(EndsRevision(std::string(6000, '\n'), 6000));
}

// A signature dictionary far longer than the first window read for it: the
// window grows, and the string's place is where it lies in the file.
TEST(FileScan, ALongSignatureDictionaryIsReadWhole) {
  const std::string hex(300000, 'A');
  testpdf::PdfOptions options;
  options.catalogExtra = " /AcroForm 20 0 R";
  options.extraObjects = {{20, "<< /Fields [21 0 R] >>"},
                          {21, "<< /FT /Sig /T (Firma) /V 22 0 R >>"},
                          {22, "<< /Type /Sig /Contents <" + hex + "> /Reason (al final) >>"}};
  SourcePdf pdf;
  std::string error;
  const Bytes file = testpdf::MakePdf(options);
  ASSERT_TRUE(LoadSourcePdfBytes(file, "x.pdf", pdf, error)) << error;
  const std::string text = testpdf::AsText(file);
  const std::vector<PdfSignatureField> fields = FindSignatureFields(pdf, *pdf.file);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].reason, "al final");
  EXPECT_EQ(fields[0].contents, Bytes(hex.size() / 2, 0xAA));
  EXPECT_EQ(fields[0].contentsStart, text.find("<AAAA"));
  EXPECT_EQ(fields[0].contentsEnd, text.find("A> /Reason") + 2);
}

}  // namespace
