// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/sign_pdf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/decimal.h"
#include "crypto/cert_validity.h"
#include "crypto/hex.h"
#include "crypto/sha256.h"
#include "pdf/sign/cms.h"
#include "pdf/sign/form_facts.h"
#include "pdf/sign/output_file.h"
#include "pdf/sign/page_list.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/pdf_strings.h"
#include "pdf/sign/reader_messages.h"
#include "pdf/sign/source_file.h"
#include "pdf/sign/texts.h"
#include "pdf/sign/update_writer.h"

namespace {

// A CMS limit below this cannot hold any real signature (the caller's limit
// must exceed it for the certificate to be considered at all).
constexpr uint64_t kSmallestCmsLimit = 511;
constexpr int kMaxFieldNumber = 100000;
constexpr size_t kByteRangePlaceholderSize = 43;  // four ten-digit numbers and three spaces
constexpr size_t kReadBackChunk = 1 << 20;        // empirical: fits the L2 cache
constexpr std::string_view kByteRangeKey = "/ByteRange [";

std::string TwoDigits(int value) {
  char text[2] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
  return std::string(text, 2);
}

std::string SizeLimitMessage() { return sign_text::kTooLarge; }

bool HashFileRange(int fd, uint64_t offset, uint64_t length, Sha256Context& context,
                   std::span<uint8_t> buffer) {
  while (length > 0) {
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(length, buffer.size()));
    if (!PreadAll(fd, buffer.data(), piece, offset)) return false;
    Sha256Update(context, buffer.data(), piece);
    offset += piece;
    length -= piece;
  }
  return true;
}

// The four /ByteRange numbers after the last "/ByteRange [" of `tail`, read as
// "%ld %ld %ld %ld" reads them.
bool ReadByteRange(std::string_view tail, int64_t range[4]) {
  const size_t at = tail.rfind(kByteRangeKey);
  if (at == std::string_view::npos) return false;
  size_t position = at + kByteRangeKey.size();
  for (int i = 0; i < 4; ++i) {
    if (!ScanInteger(tail, position, range[i])) return false;
  }
  return true;
}

// The source's pass: one thread reads chunks ahead, the caller hashes each,
// and a third copies it into the pending output and reads it back from the
// file, comparing bytes with what was hashed. The source is hashed once and
// the copy is still checked against what is on disk (a byte comparison costs
// a small part of a SHA-256 pass), and the hashing thread does nothing else.
// The kernel copies from the source's descriptor where it can
// (copy_file_range: no pass through user memory, a third of a write's cost
// here); the comparison then also catches a source that changed between the
// hash and the copy. Otherwise the hashed bytes themselves are written. A few
// chunks are in flight at a time, so memory stays flat at any file size.
class SourcePass {
 public:
  enum class Outcome { Copied, ReadFailed, WriteFailed, Differs };
  struct Chunk {
    uint64_t offset = 0;
    size_t length = 0;
    uint8_t* data = nullptr;
  };

  // Buffers are sized to the source and never cleared (every byte used is
  // read first). A source that fits in one chunk is passed on the caller's
  // thread alone, as threads would only cost their start, in pieces through
  // one small buffer: fresh pages would cost more than the bytes.
  SourcePass(const SourceFile& source, int outputFd)
      : source_(source),
        fd_(outputFd),
        sourceFd_(source.Descriptor()),
        alone_(source.Size() <= kChunk),
        chunkSize_(static_cast<size_t>(std::clamp<uint64_t>(source.Size(), 1, alone_ ? kPiece : kChunk))),
        readBack_(new uint8_t[chunkSize_]) {
    const uint64_t chunks = alone_ ? 1 : (source.Size() + chunkSize_ - 1) / chunkSize_;
    buffers_.resize(static_cast<size_t>(std::clamp<uint64_t>(chunks, 1, kBuffers)));
    for (std::unique_ptr<uint8_t[]>& buffer : buffers_) {
      buffer.reset(new uint8_t[chunkSize_]);
      free_.push_back(buffer.get());
    }
    if (alone_) return;
    reader_ = std::thread([this] { ReadAhead(); });
    writer_ = std::thread([this] { CopyAndCompare(); });
  }
  SourcePass(const SourcePass&) = delete;
  SourcePass& operator=(const SourcePass&) = delete;
  ~SourcePass() {
    Stop(Outcome::ReadFailed);
    Finish();
  }

  static constexpr size_t kChunk = 1u << 20;  // empirical: hashing stays in the L2 cache
  static constexpr size_t kPiece = 128u << 10;

  // The next chunk in file order, waiting for the reader; false at the end of
  // the source or once anything failed.
  bool Next(Chunk& chunk) {
    if (!reader_.joinable()) return NextAlone(chunk);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !read_.empty() || readerDone_ || failed(); });
    if (read_.empty() || failed()) return false;
    chunk = read_.front();
    read_.pop_front();
    return true;
  }
  // Hands a chunk from Next() on, once its bytes are hashed.
  void Hashed(const Chunk& chunk) {
    if (!writer_.joinable()) {
      if (const Outcome copied = CopyChunk(chunk); copied != Outcome::Copied) outcome_ = copied;
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    hashed_.push_back(chunk);
    changed_.notify_all();
  }
  // Waits for every chunk handed on and ends both threads.
  Outcome Finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      hashingDone_ = true;
      changed_.notify_all();
    }
    if (reader_.joinable()) reader_.join();
    if (writer_.joinable()) writer_.join();
    return outcome_;
  }

 private:
  bool failed() const { return outcome_ != Outcome::Copied; }

  // The source's next piece, read here into the one buffer (the previous
  // piece is copied and compared by then).
  bool NextAlone(Chunk& chunk) {
    if (failed() || aloneOffset_ >= source_.Size()) return false;
    chunk = {aloneOffset_, static_cast<size_t>(std::min<uint64_t>(chunkSize_, source_.Size() - aloneOffset_)),
             free_.front()};
    aloneOffset_ += chunk.length;
    if (source_.Read(chunk.offset, std::span<uint8_t>(chunk.data, chunk.length))) return true;
    outcome_ = Outcome::ReadFailed;
    return false;
  }

  // Copies a hashed chunk and compares what the file then holds with it.
  Outcome CopyChunk(const Chunk& chunk) {
    if (const Outcome copied = Copy(chunk); copied != Outcome::Copied) return copied;
    if (!PreadAll(fd_, readBack_.get(), chunk.length, chunk.offset) ||
        std::memcmp(readBack_.get(), chunk.data, chunk.length) != 0) {
      return Outcome::Differs;
    }
    return Outcome::Copied;
  }

  void Stop(Outcome outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failed()) outcome_ = outcome;
    changed_.notify_all();
  }

  void ReadAhead() {
    const uint64_t size = source_.Size();
    for (uint64_t offset = 0; offset < size;) {
      Chunk chunk{offset, static_cast<size_t>(std::min<uint64_t>(chunkSize_, size - offset)), nullptr};
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !free_.empty() || failed() || hashingDone_; });
        if (failed() || hashingDone_) break;
        chunk.data = free_.back();
        free_.pop_back();
      }
      if (!source_.Read(offset, std::span<uint8_t>(chunk.data, chunk.length))) {
        Stop(Outcome::ReadFailed);
        return;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      read_.push_back(chunk);
      changed_.notify_all();
      offset += chunk.length;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    readerDone_ = true;
    changed_.notify_all();
  }

  void CopyAndCompare() {
    for (;;) {
      Chunk chunk;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !hashed_.empty() || hashingDone_ || failed(); });
        if (hashed_.empty() || failed()) return;
        chunk = hashed_.front();
        hashed_.pop_front();
      }
      if (const Outcome copied = CopyChunk(chunk); copied != Outcome::Copied) return Stop(copied);
      std::lock_guard<std::mutex> lock(mutex_);
      free_.push_back(chunk.data);
      changed_.notify_all();
    }
  }

  // One chunk into the output, where the file ends now.
  Outcome Copy(const Chunk& chunk) {
    size_t done = 0;
    while (sourceFd_ >= 0 && done < chunk.length) {
      loff_t from = static_cast<loff_t>(chunk.offset + done);
      const ssize_t got = copy_file_range(sourceFd_, &from, fd_, nullptr, chunk.length - done, 0);
      if (got > 0) {
        done += static_cast<size_t>(got);
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else if (got < 0 && done == 0 &&
                 (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                  errno == EBADF || errno == EPERM)) {
        sourceFd_ = -1;  // these two files cannot be copied so: write from now on
      } else if (got == 0) {
        return Outcome::ReadFailed;  // the source ended before its size: it was truncated
      } else {
        return Outcome::WriteFailed;
      }
    }
    const std::span<const uint8_t> rest(chunk.data + done, chunk.length - done);
    return WriteAllToFd(fd_, rest) ? Outcome::Copied : Outcome::WriteFailed;
  }

  static constexpr uint64_t kBuffers = 6;  // chunks in flight at most
  const SourceFile& source_;
  int fd_;
  int sourceFd_;      // -1: write the hashed bytes
  const bool alone_;  // on the caller's thread, piece by piece
  const size_t chunkSize_;
  std::unique_ptr<uint8_t[]> readBack_;
  std::vector<std::unique_ptr<uint8_t[]>> buffers_;
  uint64_t aloneOffset_ = 0;
  std::vector<uint8_t*> free_;
  std::deque<Chunk> read_;    // read, waiting for the hash
  std::deque<Chunk> hashed_;  // hashed, waiting for the copy
  bool readerDone_ = false;
  bool hashingDone_ = false;
  Outcome outcome_ = Outcome::Copied;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread reader_;
  std::thread writer_;
};

}  // namespace

std::string UtcSigningText(std::time_t time) {
  std::tm utc{};
  gmtime_r(&time, &utc);
  return TwoDigits(utc.tm_year % 100) + TwoDigits(utc.tm_mon + 1) + TwoDigits(utc.tm_mday) +
         TwoDigits(utc.tm_hour) + TwoDigits(utc.tm_min) + TwoDigits(utc.tm_sec) + "Z";
}

std::string PdfSigningDate(const std::string& utc) {
  if (utc.size() >= 12) return "D:20" + utc.substr(0, 12) + "+00'00'";
  const std::string now = UtcSigningText(std::time(nullptr));
  return "D:20" + now.substr(0, 12) + "+00'00'";
}

std::string SignatureFieldName(const std::set<std::string>& existingNames) {
  for (int n = 1; n < kMaxFieldNumber; ++n) {
    std::string name = "Signature" + Decimal(static_cast<uint64_t>(n));
    if (existingNames.count(name) == 0) return name;
  }
  return "Signature";
}

std::string SignatureDictionaryBody(const SignOptions& options, const std::string& pdfDate,
                                    uint64_t reservation, size_t& byteRangeAt, size_t& contentsAt) {
  std::string body = "<<\n/Type /Sig\n/Filter /Adobe.PPKLite\n/SubFilter /ETSI.CAdES.detached\n";
  body += "/Name " + PdfTextString(options.name) + "\n";
  if (options.statesLocation) body += "/Location " + PdfUtf16HexString(options.location) + "\n";
  body += "/Reason " + PdfUtf16HexString(options.reason) + "\n";
  body += "/M (" + pdfDate + ")\n";
  body += "/ByteRange [";
  byteRangeAt = body.size();
  body += "0000000000 0000000000 0000000000 0000000000]\n/Contents ";
  contentsAt = body.size();
  body += "<" + std::string(2 * reservation, '0') + ">\n>>";
  return body;
}

std::string DocTimeStampDictionaryBody(uint64_t reservation, size_t& byteRangeAt, size_t& contentsAt) {
  std::string body =
      "<<\n/Type /DocTimeStamp\n/Filter /Adobe.PPKLite\n/SubFilter /ETSI.RFC3161\n/ByteRange [";
  byteRangeAt = body.size();
  body += "0000000000 0000000000 0000000000 0000000000]\n/Contents ";
  contentsAt = body.size();
  body += "<" + std::string(2 * reservation, '0') + ">\n>>";
  return body;
}

std::string FormatByteRange(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  return FormatPadded(a, 10) + " " + FormatPadded(b, 10) + " " + FormatPadded(c, 10) + " " +
         FormatPadded(d, 10);
}

bool CheckSignedFile(int fd, uint64_t tailLength, const Bytes& digest) {
  return CheckSignedFile(fd, tailLength, digest, ReadBackPrefix{});
}

bool CheckSignedFile(int fd, uint64_t tailLength, const Bytes& digest, const ReadBackPrefix& prefix) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_size <= 0) return false;
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  const uint64_t tailStart = size - std::min(size, tailLength);
  std::string tail(static_cast<size_t>(size - tailStart), '\0');
  if (!PreadAll(fd, reinterpret_cast<uint8_t*>(tail.data()), tail.size(), tailStart)) return false;
  int64_t r[4] = {};
  if (!ReadByteRange(tail, r)) return false;
  const bool shapeOk = r[0] == 0 && r[1] > 0 && r[2] > 0 && r[3] > 0 && static_cast<uint64_t>(r[1]) <= size &&
                       r[2] >= r[1] && static_cast<uint64_t>(r[2]) + static_cast<uint64_t>(r[3]) == size;
  if (!shapeOk) return false;
  const uint64_t b = static_cast<uint64_t>(r[1]);
  Sha256Context context;
  uint64_t from = 0;
  if (prefix.length > 0 && prefix.length <= b) {
    context = prefix.context;
    from = prefix.length;
  } else {
    Sha256Init(context);
  }
  // Sized to what is read, and not cleared: every byte hashed is read first.
  const size_t bufferSize = static_cast<size_t>(
      std::clamp<uint64_t>(std::max(b - from, static_cast<uint64_t>(r[3])), 1, kReadBackChunk));
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[bufferSize]);
  if (!HashFileRange(fd, from, b - from, context, {buffer.get(), bufferSize})) return false;
  if (!HashFileRange(fd, static_cast<uint64_t>(r[2]), static_cast<uint64_t>(r[3]), context,
                     {buffer.get(), bufferSize})) {
    return false;
  }
  return Sha256Finish(context) == digest;
}

namespace {

// The values of one signature, passed from step to step. Each step returns
// false once `result.error` is set.
struct SignRun {
  SignRun(SignResult& r, const CertInfo& c, const SignCallback& s, const SignOptions& o, std::time_t time)
      : result(r), cert(c), signer(s), options(o), utc(UtcSigningText(time)), signingTime(time) {}

  SignResult& result;
  FormObjectsCallback formObjects;
  const CertInfo& cert;
  const SignCallback& signer;
  SignOptions options;
  std::string utc;
  std::time_t signingTime;
  std::string_view documentPassword;  // the caller's; never copied
  StampPosition position;
  StampInkFunction stampInk;
  SourcePdf source;
  PageSelection selection;
  std::string referenceBody;
  ObjectNumbers numbers;
  UpdateWriter writer;
  bool canSign = false;
  SignerIdentity identity;
  uint64_t reservation = 0;
  uint64_t contentsOpen = 0;   // final-file offset of the "<" of /Contents
  uint64_t contentsClose = 0;  // and of its ">"
  uint64_t byteRangeAt = 0;    // and of the placeholder's first digit
  Sha256Context sourceHash{};  // running state after the source bytes
  ReadBackPrefix copied;       // the same state, once the copy read back equal
  Bytes sourceDigest;          // of the source alone, for the trailer /ID
  Bytes digest;
  Bytes signedAttributes;
  Bytes unsignedAttributes;  // the time-stamp, when one was asked for
  std::string signerText;
  std::string timestampText;

  bool Fail(std::string message) {
    result.error = std::move(message);
    return false;
  }
  uint64_t Total() const { return source.size() + writer.text.size(); }
  // Offset into the update text of a final-file offset that lies in it.
  size_t InUpdate(uint64_t offset) const { return static_cast<size_t>(offset - source.size()); }
};

void ApplyDefaults(SignRun& run) {
  if (run.options.name.empty()) run.options.name = run.cert.subjectName;
  if (run.options.location.empty()) run.options.location = kDefaultSignLocation;
  if (run.options.reason.empty()) run.options.reason = kDefaultSignReason;
}

// Only a regular file is read: a FIFO or a device would block or never end
// (O_NONBLOCK keeps even the open from waiting). A source this large cannot
// give a signable file. Both are refused before the file is read.
bool CheckSourceFile(SignRun& run, const std::string& sourcePath) {
  const int fd = open(sourcePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return true;  // the reader names the failure
  struct stat info {};
  const bool examined = fstat(fd, &info) == 0;
  close(fd);
  if (examined && !S_ISREG(info.st_mode)) {
    return run.Fail(sign_text::NotRegularFile(sourcePath));
  }
  if (examined && static_cast<uint64_t>(info.st_size) >= kMaxSignedFileSize) {
    return run.Fail(SizeLimitMessage());
  }
  return true;
}

bool Load(SignRun& run, const std::string& sourcePath) {
  std::string error;
  if (!LoadSourcePdf(sourcePath, run.source, error, run.documentPassword)) return run.Fail(error);
  // The author's permissions bind a signer as they bind a viewer.
  if (run.source.crypt && !run.source.crypt->AllowsSigning())
    return run.Fail(sign_text::kSigningNotPermitted);
  // A certification that allows no change would be broken by any signature.
  if (DocMdpPermission(run.source) == 1 && !run.options.documentTimestamp) {
    return run.Fail(sign_text::kCertifiedNoChanges);
  }
  return true;
}

bool SelectPages(SignRun& run, const StampPlacement& placement) {
  // A list the document cannot satisfy is the user's mistake to mend, never
  // a reason to sign invisibly.
  if (placement.mode == StampMode::ListedPages) {
    std::string problem = PageListProblem(placement.pages, run.source.pages.size());
    if (!problem.empty()) return run.Fail(std::move(problem));
  }
  run.selection = SelectStampPages(placement, run.source.pages.size());
  run.result.warning = run.selection.warning;
  run.position = placement.position;
  const size_t reference =
      run.selection.pages.empty() ? run.source.pages.size() - 1 : run.selection.pages.front();
  if (!ReadObjectDict(run.source, run.source.pages[reference], run.referenceBody)) {
    return run.Fail(sign_text::kReferencePageUnreadable);
  }
  return true;
}

void NoteEarlierSignatures(SignRun& run) {
  const size_t count = run.source.signatureNames.size();
  if (count == 0) return;
  run.result.info = sign_text::EarlierSignatures(Decimal(count));
}

// The form's new values, first in the update.
bool PrepareFormObjects(SignRun& run, FormObjects& objects) {
  if (!run.formObjects) return true;
  std::string error;
  if (!run.formObjects(run.source, FirstFreeNumber(run.source), objects, error)) return run.Fail(error);
  return true;
}

StampDetails DetailsOf(const SignOptions& options) {
  StampDetails details;
  if (options.stampReasonAndLocation)
    details = {options.reason, options.statesLocation ? options.location : ""};
  return details;
}

bool AppendFields(SignRun& run) {
  FormObjects form;
  if (!PrepareFormObjects(run, form)) return false;
  const size_t k = run.selection.pages.size();
  const StampDetails details = DetailsOf(run.options);
  // Fonts are looked up and shaped only for a visible stamp.
  const StampText text = k > 0 ? BuildStampText(run.options.name, run.signingTime, details) : StampText{};
  const StampPlan plan =
      PlanStamps(run.source, run.selection.pages, text, run.position, run.referenceBody, run.stampInk);
  if (!plan.warning.empty()) run.result.warning += (run.result.warning.empty() ? "" : " ") + plan.warning;
  run.numbers = AllocateObjectNumbers(run.source, k, k > 0, plan.extraObjects, form.nextFree);
  run.writer = BeginUpdate(run.source);
  for (const UpdateObject& object : form.objects)
    AppendObject(run.writer, object.number, object.body, object.generation);
  run.writer.widgetsDrawn = form.everyWidgetDrawn;
  AppendFieldObjects(run.writer, run.source, run.numbers, run.selection.pages,
                     SignatureFieldName(FieldFullNames(run.source)), text, run.referenceBody, plan);
  return true;
}

// Whether this certificate can sign, and how much room its CMS needs.
bool GateSigner(SignRun& run, uint64_t cmsLimit) {
  run.canSign = static_cast<bool>(run.signer) && run.cert.valid && cmsLimit > kSmallestCmsLimit &&
                !run.cert.der.empty();
  if (!run.canSign) return true;
  std::string expired = ValidityProblem(run.cert, run.signingTime);
  if (!expired.empty()) return run.Fail(std::move(expired));
  if (!ExtractSignerIdentity(run.cert.der, run.identity)) {
    return run.Fail(sign_text::kKeyNotSupported);
  }
  if (run.options.rsaPss && run.identity.scheme == SignatureScheme::RsaPkcs1)
    run.identity.scheme = SignatureScheme::RsaPss;
  const uint64_t estimate = EstimateSignedDataSize(run.cert.der, run.identity, run.options.extraCertificates);
  if (estimate > cmsLimit) {
    return run.Fail(sign_text::CmsTooLarge(Decimal(estimate), Decimal(cmsLimit)));
  }
  const uint64_t room = estimate + (run.options.timestamp ? kTimestampReservation : 0);
  run.reservation = std::max(kMinCmsReservation, room);
  return true;
}

void AppendSignatureDictionary(SignRun& run) {
  size_t byteRangeAt = 0;
  size_t contentsAt = 0;
  const std::string body = run.options.documentTimestamp
                               ? DocTimeStampDictionaryBody(run.reservation, byteRangeAt, contentsAt)
                               : SignatureDictionaryBody(run.options, PdfSigningDate(run.utc),
                                                         run.reservation, byteRangeAt, contentsAt);
  std::vector<size_t> positions = {byteRangeAt, contentsAt};
  const uint64_t offset = AppendObject(run.writer, run.numbers.signature, body, 0, &positions);
  const uint64_t bodyStart = offset + ObjectHeader(run.numbers.signature).size();
  run.byteRangeAt = bodyStart + positions[0];
  run.contentsOpen = bodyStart + positions[1];
  run.contentsClose = run.contentsOpen + 2 * run.reservation + 1;
}

// The source is read once, in chunks that feed the byte-range hash and, on
// the pipeline's thread, the output, where each is read back and compared. A
// copy of the running state gives the trailer /ID, the state itself goes on
// over the update for the byte-range digest and, as the checked prefix, into
// the final read-back. A source that changed while it was read (truncated,
// written) is refused: the update was built from what was read before.
bool CopyAndHashSource(SignRun& run, int fd, const std::string& sourcePath, const std::string& outputPath) {
  const SourceFile& file = *run.source.file;
  Sha256Init(run.sourceHash);
  SourcePass pass(file, fd);
  uint64_t hashed = 0;
  for (SourcePass::Chunk chunk; pass.Next(chunk);) {
    Sha256Update(run.sourceHash, chunk.data, chunk.length);
    hashed += chunk.length;
    pass.Hashed(chunk);
  }
  const SourcePass::Outcome outcome = pass.Finish();
  if (!file.Unchanged()) return run.Fail(sign_text::SourceChanged(sourcePath));
  if (outcome == SourcePass::Outcome::ReadFailed) return run.Fail(sign_text::CannotRead(sourcePath));
  if (outcome == SourcePass::Outcome::WriteFailed) return run.Fail(sign_text::IncompleteWrite(outputPath));
  if (outcome == SourcePass::Outcome::Differs || hashed != file.Size())
    return run.Fail(sign_text::kSelfCheckFailed);
  run.copied.context = run.sourceHash;
  run.copied.length = file.Size();
  Sha256Context copy = run.sourceHash;
  run.sourceDigest = Sha256Finish(copy);
  return true;
}

void FixByteRange(SignRun& run) {
  const uint64_t total = run.Total();
  const std::string range =
      FormatByteRange(0, run.contentsOpen, run.contentsClose + 1, total - (run.contentsClose + 1));
  run.writer.text.replace(run.InUpdate(run.byteRangeAt), kByteRangePlaceholderSize, range);
  const auto* update = reinterpret_cast<const uint8_t*>(run.writer.text.data());
  Sha256Update(run.sourceHash, update, run.InUpdate(run.contentsOpen));
  const size_t after = run.InUpdate(run.contentsClose) + 1;
  Sha256Update(run.sourceHash, update + after, run.writer.text.size() - after);
  run.digest = Sha256Finish(run.sourceHash);
}

bool CallSigner(SignRun& run, Bytes& signature) {
  run.signedAttributes = BuildSignedAttributes(run.digest.data(), run.cert.der, run.identity);
  signature = run.signer(run.signedAttributes, run.signerText);
  if (signature.empty()) {
    return run.Fail(run.signerText.empty() ? sign_text::kCardDidNotSign : run.signerText);
  }
  return true;
}

// The time-stamp server is asked only now, with the signature in hand: a card
// has been asked for its PIN once, and nothing more is asked of it.
bool CallTimestamper(SignRun& run, const Bytes& signature) {
  if (!run.options.timestamp) return true;
  Bytes token;
  if (!run.options.timestamp(signature, token, run.timestampText) || token.empty()) {
    return run.Fail(run.timestampText.empty() ? sign_text::kNoTimeStamp : run.timestampText);
  }
  run.unsignedAttributes = SignatureTimeStampAttribute(token);
  return true;
}

// A document time-stamp: the token over the byte range is the /Contents.
bool CallDocumentTimestamper(SignRun& run) {
  Bytes token;
  if (!run.options.documentTimestamp(run.digest, token, run.timestampText) || token.empty()) {
    return run.Fail(run.timestampText.empty() ? sign_text::kNoTimeStamp : run.timestampText);
  }
  std::string hex = HexEncode(token);
  if (hex.size() > 2 * run.reservation) {
    return run.Fail(sign_text::FinalCmsTooLarge(Decimal(token.size()), Decimal(run.reservation)));
  }
  hex.resize(2 * run.reservation, '0');
  run.writer.text.replace(run.InUpdate(run.contentsOpen) + 1, hex.size(), hex);
  return true;
}

bool EmbedCms(SignRun& run, const Bytes& signature) {
  const Bytes cms = BuildSignedData(run.cert.der, run.identity, run.signedAttributes, signature,
                                    run.unsignedAttributes, run.options.extraCertificates);
  std::string hex = HexEncode(cms);
  if (hex.size() > 2 * run.reservation && !run.unsignedAttributes.empty()) {
    return run.Fail(sign_text::TimeStampTooLarge(Decimal(run.unsignedAttributes.size()), Decimal(cms.size()),
                                                 Decimal(run.reservation)));
  }
  if (hex.size() > 2 * run.reservation) {
    return run.Fail(sign_text::FinalCmsTooLarge(Decimal(cms.size()), Decimal(run.reservation)));
  }
  hex.resize(2 * run.reservation, '0');
  run.writer.text.replace(run.InUpdate(run.contentsOpen) + 1, hex.size(), hex);
  return true;
}

// The CMS (with its time-stamp) reads back from the file as it was built.
bool CheckContentsWritten(const SignRun& run, int fd) {
  const size_t length = static_cast<size_t>(run.contentsClose + 1 - run.contentsOpen);
  std::string written(length, '\0');
  if (!PreadAll(fd, reinterpret_cast<uint8_t*>(written.data()), length, run.contentsOpen)) return false;
  return run.writer.text.compare(run.InUpdate(run.contentsOpen), length, written) == 0;
}

bool WriteAndCheck(SignRun& run, OutputFile& output, const std::string& sourcePath,
                   const std::string& outputPath) {
  if (!WriteAllToFd(output.fd(), run.writer.bytes())) {
    return run.Fail(sign_text::IncompleteWrite(outputPath));
  }
  run.result.size = run.Total();
  // A source changed while the signer ran is refused too: the copy would
  // no longer be of the file as it is.
  if (!run.source.file->Unchanged()) return run.Fail(sign_text::SourceChanged(sourcePath));
  if (!CheckSignedFile(output.fd(), run.writer.text.size(), run.digest, run.copied) ||
      !CheckContentsWritten(run, output.fd())) {
    return run.Fail(sign_text::kSelfCheckFailed);
  }
  std::string error;
  if (!output.Commit(run.result.outputPath, error)) return run.Fail(error);
  return true;
}

// The copy's permission bits follow the source's (a private document stays
// private); a source that cannot be examined gives an ordinary 0644 file.
mode_t OutputMode(const std::string& sourcePath) {
  struct stat info {};
  if (stat(sourcePath.c_str(), &info) != 0) return 0644;
  return CopyPermissions(info.st_mode);
}

// The steps that need the signer: from the stamped pages to the finished
// signature dictionary, before anything is signed or written.
bool PrepareSignature(SignRun& run, uint64_t cmsLimit, const StampPlacement& placement) {
  ApplyDefaults(run);
  if (!SelectPages(run, placement)) return false;
  NoteEarlierSignatures(run);
  if (!AppendFields(run)) return false;
  if (std::max(run.numbers.signature, run.numbers.xrefStream) > kMaxObjectNumber)
    return run.Fail(reader_text::kTooManyObjects);
  if (run.options.documentTimestamp) {
    run.reservation = kMinCmsReservation;  // a token with its chain, as tokens of public servers weigh
  } else {
    if (!GateSigner(run, cmsLimit)) return false;
    if (!run.canSign) return run.Fail(sign_text::kNoValidCertificate);
  }
  AppendSignatureDictionary(run);
  return true;
}

}  // namespace

StampPreview PreviewStamp(const SignRequest& request) {
  StampPreview preview;
  SourcePdf source;
  std::string error;
  if (!LoadSourcePdf(request.sourcePath, source, error, request.documentPassword) || source.pages.empty()) {
    return preview;
  }
  const PageSelection selection = SelectStampPages(request.placement, source.pages.size());
  if (selection.pages.empty()) return preview;
  preview.page = selection.pages.front();
  const std::time_t time = request.signingTime != 0 ? request.signingTime : std::time(nullptr);
  const StampText text = BuildStampText(request.options.name, time, DetailsOf(request.options));
  // The ink is fetched once: the plan and the picture use the same.
  bool inked = false;
  if (request.stampInk) {
    request.stampInk({preview.page}, [&](size_t page, const PageInk& ink) {
      if (page != preview.page) return;
      preview.ink = ink;
      inked = true;
    });
  }
  const StampInkFunction known = [&](const std::vector<size_t>&, const PageInkTaker& take) {
    if (inked) take(preview.page, preview.ink);
  };
  const StampPlan plan =
      PlanStamps(source, {preview.page}, text, request.placement.position, std::string_view(), known);
  const PageGeometry geometry = ReadPageGeometry(source, source.pages[preview.page]);
  const PageBox visible = VisibleBox(geometry);
  const bool turned = geometry.rotate == 90 || geometry.rotate == 270;
  preview.pageWidth = turned ? visible.height() : visible.width();
  preview.pageHeight = turned ? visible.width() : visible.height();
  if (plan.pages.empty() || !plan.pages.front().fits) return preview;
  preview.visible = true;
  preview.stamp = ShownRect(geometry, plan.pages.front().rect);
  preview.coversContent = plan.pages.front().coversContent;
  return preview;
}

SignResult SignPdf(const SignRequest& request) {
  SignResult result;
  const std::time_t signingTime = request.signingTime != 0 ? request.signingTime : std::time(nullptr);
  CertInfo cert = request.cert;  // completeSigner's, when it is set
  SignRun run{result, cert, request.signer, request.options, signingTime};
  run.documentPassword = request.documentPassword;
  run.formObjects = request.formObjects;
  run.stampInk = request.stampInk;
  const std::vector<std::string>& outputCandidates = request.outputCandidates;
  const std::string& sourcePath = request.sourcePath;
  if (outputCandidates.empty()) {
    run.Fail(sign_text::kNoOutput);
    return result;
  }
  const std::string& outputPath = outputCandidates.front();
  if (!CheckSourceFile(run, sourcePath) || !Load(run, sourcePath)) return result;
  // A signer still opening its key is waited for only once the source is
  // copied and hashed; otherwise the signature is prepared first, so that
  // its problems are told before any copying.
  const bool late = static_cast<bool>(request.completeSigner);
  if (!late && !PrepareSignature(run, request.cmsLimit, request.placement)) return result;
  // The output's folder is opened and a free name seen before the signer
  // runs, so that a card is not asked for a signature that could not be
  // written; the name itself is claimed only once the file is complete.
  OutputFile output(outputCandidates);
  std::string openError;
  if (!output.Open(OutputMode(sourcePath), openError)) {
    run.Fail(openError);
    return result;
  }
  if (!CopyAndHashSource(run, output.fd(), sourcePath, outputPath)) return result;
  if (late) {
    std::string signerError;
    if (!request.completeSigner(cert, run.options, signerError)) {
      run.Fail(std::move(signerError));
      return result;
    }
    if (!PrepareSignature(run, request.cmsLimit, request.placement)) return result;
  }
  FinishUpdate(run.writer, run.source, run.numbers, run.sourceDigest);
  if (run.Total() >= kMaxSignedFileSize) {
    run.Fail(SizeLimitMessage());
    return result;
  }
  FixByteRange(run);
  Bytes signature;
  if (run.options.documentTimestamp) {
    if (!CallDocumentTimestamper(run)) return result;
  } else if (!CallSigner(run, signature) || !CallTimestamper(run, signature) || !EmbedCms(run, signature)) {
    return result;
  }
  if (!WriteAndCheck(run, output, sourcePath, outputPath)) {
    result.size = 0;
    return result;
  }
  result.isSigned = true;
  result.isWritten = true;
  result.info = run.signerText;
  result.timestamp = run.timestampText;
  if (!run.timestampText.empty()) {
    result.info += (result.info.empty() ? "" : " ") + run.timestampText;
  }
  return result;
}
