// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/dss_update.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "base/decimal.h"
#include "crypto/hex.h"
#include "crypto/sha256.h"
#include "crypto/sha512.h"
#include "pdf/sign/output_file.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/pdf_strings.h"
#include "pdf/sign/reader_messages.h"
#include "pdf/sign/texts.h"
#include "pdf/sign/update_writer.h"

namespace {

// Builds the incremental update that gives a PDF its validation data: ReadOld collects what the
// current /DSS holds, and AppendValidationData merges the caller's items into it and writes the
// result behind a copy of the source. The whole update is composed in memory first, with object
// numbers taken in rising order, so that errors in the input show before an output is opened. Then
// the order is fixed: the source is copied and hashed, the hash goes into the trailer, the update
// is written and read back, and only then is the output committed.
constexpr size_t kCopyChunk = 1u << 20;

std::string Reference(int64_t number) { return FormatInteger(number) + " 0 R"; }

// The dictionary body that `value` is or refers to; empty when neither.
std::string DictionaryOf(const SourcePdf& source, std::string_view value) {
  const std::string resolved = ResolveValue(source, value);
  const std::string_view trimmed = TrimSpace(resolved);
  // Cuts the two brackets off each end: "<< /A 1 >>" gives " /A 1 ". An empty dictionary gives the
  // same empty result as a value that is no dictionary.
  if (trimmed.size() < 4 || !trimmed.starts_with("<<") || !trimmed.ends_with(">>")) return {};
  return std::string(trimmed.substr(2, trimmed.size() - 4));
}

// A missing key gives an empty string. The result is a copy, so it may outlive `body`.
std::string ValueOf(std::string_view body, std::string_view key) {
  size_t start = 0, end = 0;
  if (!FindKey(body, key, start, end)) return {};
  return std::string(TrimSpace(body.substr(start, end - start)));
}

// The object numbers an array value (inline or referenced) lists.
std::vector<int64_t> ReferencesIn(const SourcePdf& source, std::string_view value) {
  // Both forms are reduced to the text between the brackets, so one loop reads them. A value that
  // is neither gives an empty list.
  std::string content;
  if (value.starts_with("[") && value.ends_with("]") && value.size() >= 2) {
    content = std::string(value.substr(1, value.size() - 2));
  } else {
    int64_t number = 0, generation = 0;
    char letter = 0;
    if (ScanReference(value, 0, number, generation, letter) != 3 || letter != 'R' ||
        !ReadObjectArray(source, number, content))
      return {};
  }
  std::vector<int64_t> numbers;
  size_t at = 0;
  while ((at = SkipSpace(content, at)) < content.size()) {
    int64_t number = 0, generation = 0;
    char letter = 0;
    if (ScanReference(content, at, number, generation, letter) == 3 && letter == 'R')
      numbers.push_back(number);
    // Elements that are not references are stepped over. The fallback to at + 1 guarantees
    // progress when SkipValue does not move, or the loop would never end.
    const size_t next = SkipValue(content, at);
    at = next > at ? next : at + 1;
  }
  return numbers;
}

// The maps are keyed by object number, so a stream listed twice is held once and iteration runs in
// ascending number order.
struct OldDss {
  std::string vriBody;                // the old /VRI dictionary's body
  std::map<int64_t, Bytes> items[3];  // Certs, OCSPs, CRLs by object number
};

// The index 0, 1, 2 means the same kind in both tables, in OldDss::items and in every `lists`
// array below; reorder them only together.
constexpr const char* kArrays[3] = {"Certs", "OCSPs", "CRLs"};
constexpr const char* kVriArrays[3] = {"Cert", "OCSP", "CRL"};

OldDss ReadOld(const SourcePdf& source) {
  OldDss old;
  const std::string value = ValueOf(source.catalog, "DSS");
  if (value.empty()) return old;
  const std::string dss = DictionaryOf(source, value);
  for (int kind = 0; kind < 3; ++kind) {
    for (int64_t number : ReferencesIn(source, ValueOf(dss, kArrays[kind]))) {
      Bytes data;
      // A stream that cannot be read is left out of the map.
      if (ReadObjectStream(source, number, data)) old.items[kind][number] = std::move(data);
    }
  }
  const std::string vri = ValueOf(dss, "VRI");
  // The entries stay as unparsed text, which lets an update carry them over without understanding
  // them.
  if (!vri.empty()) old.vriBody = DictionaryOf(source, vri);
  return old;
}

// Gives false so that a bool function can report and leave in one statement.
bool Fail(SignResult& result, std::string message) {
  result.error = std::move(message);
  return false;
}

// Copies the source into the output, hashing it for the trailer's /ID.
bool CopySource(SignResult& result, const SourcePdf& source, int fd, const std::string& sourcePath,
                const std::string& outputPath, Bytes& digest) {
  Sha256Context context;
  Sha256Init(context);
  Bytes chunk(kCopyChunk);
  // Memory use stays at one chunk: a source of 2.5 MiB goes through in pieces of 1, 1 and 0.5 MiB.
  for (uint64_t done = 0; done < source.size();) {
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(chunk.size(), source.size() - done));
    if (!source.file->Read(done, std::span<uint8_t>(chunk.data(), piece)))
      return Fail(result, sign_text::CannotRead(sourcePath));
    Sha256Update(context, chunk.data(), piece);
    if (!WriteAllToFd(fd, std::span<const uint8_t>(chunk.data(), piece)))
      return Fail(result, sign_text::IncompleteWrite(outputPath));
    done += piece;
  }
  digest = Sha256Finish(context);
  return true;
}

}  // namespace

// The 20 hash bytes give a key of 40 digits. Every byte passed in counts, including zero padding
// after the signature.
std::string VriKey(const Bytes& contents) { return HexEncode(Sha1(contents.data(), contents.size())); }

ExistingDss ReadExistingDss(const SourcePdf& source) {
  const OldDss old = ReadOld(source);
  ExistingDss out;
  std::vector<Bytes>* lists[3] = {&out.certificates, &out.ocsps, &out.crls};
  for (int kind = 0; kind < 3; ++kind) {
    // Items come out by object number, which need not be the order of the old arrays.
    for (const auto& [number, data] : old.items[kind]) lists[kind]->push_back(data);
  }
  size_t at = 0;
  const std::string_view body = old.vriBody;
  while ((at = SkipSpace(body, at)) < body.size()) {
    // Reads a key, then skips its value as a whole, so names inside an entry are not taken for
    // keys: "/AB12 << /Cert [5 0 R] >>" gives only AB12.
    if (body[at] == '/') {
      size_t end = at + 1;
      while (end < body.size() && !IsPdfSpace(static_cast<uint8_t>(body[end])) &&
             !IsDelimiter(static_cast<uint8_t>(body[end])))
        ++end;
      out.vriKeys.emplace_back(body.substr(at + 1, end - at - 1));
      at = end;
    }
    const size_t next = SkipValue(body, at);
    at = next > at ? next : at + 1;
  }
  return out;
}

SignResult& AppendValidationData(SignResult& result, const std::string& sourcePath,
                                 const std::vector<std::string>& outputCandidates, const DssContent& content,
                                 mode_t mode, const std::string& documentPassword) {
  result = SignResult{};
  if (outputCandidates.empty()) {
    Fail(result, sign_text::kNoOutput);
    return result;
  }
  SourcePdf source;
  std::string error;
  if (!LoadSourcePdf(sourcePath, source, error, documentPassword)) {
    Fail(result, error);
    return result;
  }
  OldDss old = ReadOld(source);
  UpdateWriter writer = BeginUpdate(source);
  // Takes the larger of the two because /Size can be too small: with /Size 10 and a highest object
  // 14, new objects start at 15.
  int64_t next = std::max(source.declaredSize, source.maxObject + 1);
  // Every item once: an old stream with the same bytes is referenced again.
  std::map<int64_t, Bytes> all[3];
  auto numberOf = [&](int kind, const Bytes& data) -> int64_t {
    // Items are compared by their full bytes and within one kind only.
    for (const auto& [number, bytes] : all[kind]) {
      if (bytes == data) return number;
    }
    for (const auto& [number, bytes] : old.items[kind]) {
      if (bytes == data) {
        all[kind][number] = bytes;
        return number;
      }
    }
    const int64_t number = next++;
    // /Length counts the data alone, not the line ends around it.
    const std::string body = "<< /Length " + FormatInteger(static_cast<int64_t>(data.size())) +
                             " >>\nstream\n" + std::string(data.begin(), data.end()) + "\nendstream";
    AppendObject(writer, number, body);
    all[kind][number] = data;
    return number;
  };
  // Seeding with the old items makes the lookup find them and keeps them in the new arrays even if
  // `content` names none of them.
  for (auto& [number, bytes] : old.items[0]) all[0][number] = bytes;
  for (auto& [number, bytes] : old.items[1]) all[1][number] = bytes;
  for (auto& [number, bytes] : old.items[2]) all[2][number] = bytes;
  const std::vector<Bytes>* lists[3] = {&content.certificates, &content.ocsps, &content.crls};
  for (int kind = 0; kind < 3; ++kind) {
    // Called for its effect: it writes the stream if it is new and records its number.
    for (const Bytes& item : *lists[kind]) numberOf(kind, item);
  }
  // Starting from the old text keeps the entries of other signatures.
  std::string vri = old.vriBody;
  for (const VriEntry& entry : content.vri) {
    const std::vector<Bytes>* entryLists[3] = {&entry.certificates, &entry.ocsps, &entry.crls};
    std::string body;
    for (int kind = 0; kind < 3; ++kind) {
      if (entryLists[kind]->empty()) continue;
      body += " /" + std::string(kVriArrays[kind]) + " [";
      for (const Bytes& item : *entryLists[kind]) body += " " + Reference(numberOf(kind, item));
      body += " ]";
    }
    vri = SetKey(vri, entry.key, "<<" + body + " >>");
  }
  // Must follow the loop over the entries, since an item named only there is also added to `all`
  // and belongs in these arrays.
  std::string dss = " /Type /DSS";
  for (int kind = 0; kind < 3; ++kind) {
    if (all[kind].empty()) continue;
    dss += " /" + std::string(kArrays[kind]) + " [";
    for (const auto& [number, bytes] : all[kind]) dss += " " + Reference(number);
    dss += " ]";
  }
  if (!TrimSpace(vri).empty()) dss += " /VRI <<" + vri + " >>";
  const int64_t dssNumber = next++;
  AppendObject(writer, dssNumber, "<<" + dss + " >>");
  // The new catalog revision keeps its object number and generation, so existing references to the
  // root still lead to it.
  int64_t catalogGeneration = 0;
  if (!ReadObjectGeneration(source, source.rootObject, catalogGeneration)) catalogGeneration = 0;
  AppendObject(writer, source.rootObject, WrapDict(SetKey(source.catalog, "DSS", Reference(dssNumber))),
               catalogGeneration);
  ObjectNumbers numbers;
  // There is no signature object here; the field carries the number of the DSS, the highest one
  // used so far.
  numbers.signature = dssNumber;
  // The update's cross-reference section takes the form of the newest one. As a stream it is an
  // object itself and needs the next number.
  if (source.newestForm() == XrefForm::Stream) numbers.xrefStream = next;
  // Numbers rise, so checking the last ones covers all of them.
  if (std::max(numbers.signature, numbers.xrefStream) > kMaxObjectNumber) {
    Fail(result, reader_text::kTooManyObjects);
    return result;
  }
  OutputFile output(outputCandidates);
  if (!output.Open(mode, error)) {
    Fail(result, error);
    return result;
  }
  const std::string& outputPath = outputCandidates.front();
  Bytes digest;
  if (!CopySource(result, source, output.fd(), sourcePath, outputPath, digest)) return result;
  // Needs the digest, so it can only run after the copy.
  FinishUpdate(writer, source, numbers, digest);
  if (!WriteAllToFd(output.fd(), writer.bytes())) {
    Fail(result, sign_text::IncompleteWrite(outputPath));
    return result;
  }
  // The update reads back as written, and the source did not move meanwhile.
  std::string written(writer.text.size(), '\0');
  if (!source.file->Unchanged()) {
    Fail(result, sign_text::SourceChanged(sourcePath));
    return result;
  }
  // The update starts where the copy ended, at offset source.size().
  if (!PreadAll(output.fd(), reinterpret_cast<uint8_t*>(written.data()), written.size(), source.size()) ||
      written != writer.text) {
    Fail(result, sign_text::kSelfCheckFailed);
    return result;
  }
  if (!output.Commit(result.outputPath, error)) {
    Fail(result, error);
    return result;
  }
  result.isSigned = true;
  result.isWritten = true;
  result.size = source.size() + writer.text.size();
  return result;
}
