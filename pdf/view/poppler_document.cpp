// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/view/poppler_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/decimal.h"
#include "base/temp_files.h"
#include "lx/image_file.h"
#include "pdf/view/poppler_commands.h"
#include "pdf/view/shell_command.h"
#include "pdf/view/texts.h"

namespace {

// Deletes a file when the scope ends, whatever path left it.
class RemoveOnExit {
 public:
  explicit RemoveOnExit(std::string path) : path_(std::move(path)) {}
  ~RemoveOnExit() { std::remove(path_.c_str()); }
  RemoveOnExit(const RemoveOnExit&) = delete;
  RemoveOnExit& operator=(const RemoveOnExit&) = delete;

 private:
  std::string path_;
};

// What pdfinfo told: the page count (0 on any failure), the page sizes, and
// whether the tool could be run at all.
struct PdfinfoAnswer {
  int32_t pages = 0;
  std::vector<PdfinfoPageSize> sizes;
  bool toolMissing = false;
};

PdfinfoAnswer AskPdfinfo(const std::string& path, const CEnvironment* environment) {
  std::string output;
  const int status = RunShellCommand(PdfinfoCommand(path), environment, &output);
  PdfinfoAnswer answer;
  // The shell answers 127 for a command it cannot find.
  answer.toolMissing = status == -1 || (WIFEXITED(status) && WEXITSTATUS(status) == 127);
  answer.pages = ParsePdfinfoPages(output);
  if (answer.pages > 0) answer.sizes = ParsePdfinfoPageSizes(output, answer.pages);
  return answer;
}

// The last part of a path, for messages.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why a file cannot be shown before any tool runs, or empty when it may be a
// PDF: it must exist, be readable, be a file and start (within its first
// kilobyte, as readers allow) with the "%PDF-" header.
std::string ReasonBeforeReading(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0)
    return errno == EACCES ? view_text::kNoReadPermission : view_text::kDoesNotExist;
  if (S_ISDIR(st.st_mode)) return view_text::kIsFolder;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    return errno == EACCES || errno == EPERM ? view_text::kNoReadPermission : view_text::kUnreadable;
  char head[1024];
  const ssize_t got = S_ISREG(st.st_mode) ? read(fd, head, sizeof head) : -1;
  close(fd);
  if (got < 0) return view_text::kNotPdf;
  if (got == 0) return view_text::kEmptyFile;
  const std::string_view text(head, static_cast<size_t>(got));
  if (text.find("%PDF-") == std::string_view::npos) return view_text::kNotPdf;
  return {};
}

class PopplerDocument final : public Lx::Pdf::IDocument {
 public:
  PopplerDocument(std::string path, int32_t pageCount, std::vector<PdfinfoPageSize> sizes)
      : path_(std::move(path)), pageCount_(pageCount), sizes_(std::move(sizes)) {}
  ~PopplerDocument() override;

  int32_t PageCount() const override { return pageCount_; }
  Lx::Pdf::PageSize PageSizeOf(int32_t page) const override {
    if (page < 0 || static_cast<size_t>(page) >= sizes_.size()) return {};
    return {sizes_[page].width, sizes_[page].height};
  }
  void Prefetch(int32_t page, int32_t width) override;
  bool RenderPage(int32_t page, int32_t width, Lx::Pdf::PageImage& image, std::string& error) override;
  // Renders `page` at `width` on a worker thread (see OpenPopplerDocumentAsync).
  void StartPrefetch(int32_t page, int32_t width, std::shared_ptr<const CEnvironment> environment,
                     std::shared_future<void> decodeAfter);

 private:
  std::string ImageBase(int32_t page) const;
  bool RunPdftoppm(int32_t page, int32_t width, const std::string& base,
                   const CEnvironment* environment) const;
  bool Decode(int32_t page, const std::string& base, bool toolOk, Lx::Pdf::PageImage& image,
              std::string& error) const;
  std::optional<bool> TakeAhead(int32_t page, int32_t width, Lx::Pdf::PageImage& image, std::string& error);
  void RenderAhead();

  const std::string path_;
  const int32_t pageCount_;
  const std::vector<PdfinfoPageSize> sizes_;

  // Pages rendered ahead (Prefetch) by one worker thread, started on the
  // first hint. The queue keeps the newest hints only; finished renders wait
  // in `ahead_` until asked for or pushed out by newer ones.
  struct Job {
    int32_t page = 0;
    int32_t width = 0;
    std::shared_ptr<const CEnvironment> environment;
  };
  struct Ahead {
    int32_t page = 0;
    int32_t width = 0;
    bool ok = false;
    Lx::Pdf::PageImage image;
    std::string error;
  };
  static constexpr size_t kQueuedJobs = 2;
  static constexpr size_t kKeptAhead = 4;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
  std::optional<std::pair<int32_t, int32_t>> running_;
  std::list<Ahead> ahead_;
  bool stopping_ = false;
  std::thread worker_;
  struct Prefetched {
    bool ok = false;
    Lx::Pdf::PageImage image;
    std::string error;
  };
  // Set before the worker starts.
  int32_t prefetchPage_ = -1;
  int32_t prefetchWidth_ = 0;
  // Declared last, so destroyed first: waits for the worker (which deletes
  // its JPEG) before the members it reads go away.
  std::future<Prefetched> prefetch_;
};

// The private folder exists: the caller made sure of it (PrivateTempDirectory).
std::string PopplerDocument::ImageBase(int32_t page) const {
  return PageImageBase(PrivateTempDirectory(), static_cast<long>(getpid()), page + 1);
}

bool PopplerDocument::RunPdftoppm(int32_t page, int32_t width, const std::string& base,
                                  const CEnvironment* environment) const {
  const std::string command = PdftoppmCommand(path_, page + 1, ClampRenderWidth(width), base);
  return RunShellCommand(command, environment, nullptr) == 0;
}

// Reads and deletes the JPEG at `base` (whatever pdftoppm left).
bool PopplerDocument::Decode(int32_t page, const std::string& base, bool toolOk, Lx::Pdf::PageImage& image,
                             std::string& error) const {
  RemoveOnExit cleanup(base + ".jpg");
  if (!toolOk) {
    error = view_text::RasterFailed(Decimal(page + 1));
    return false;
  }
  Lx::ImageRGBA decoded;
  std::string loaderError;
  if (!Lx::LoadImageFile(base + ".jpg", decoded, loaderError)) {
    error = loaderError.empty() ? std::string(view_text::kImageUnreadable)
                                : view_text::ImageUnreadableBecause(loaderError);
    return false;
  }
  image.width = decoded.width;
  image.height = decoded.height;
  image.pixels = std::move(decoded.pixels);
  return true;
}

void PopplerDocument::StartPrefetch(int32_t page, int32_t width,
                                    std::shared_ptr<const CEnvironment> environment,
                                    std::shared_future<void> decodeAfter) {
  if (page < 0 || page >= pageCount_) return;
  prefetchPage_ = page;
  prefetchWidth_ = width;
  prefetch_ = std::async(std::launch::async, [this, page, width, environment, decodeAfter] {
    const bool toolOk = RunPdftoppm(page, width, ImageBase(page), environment.get());
    decodeAfter.wait();
    Prefetched done;
    done.ok = Decode(page, ImageBase(page), toolOk, done.image, done.error);
    return done;
  });
}

bool PopplerDocument::RenderPage(int32_t page, int32_t width, Lx::Pdf::PageImage& image, std::string& error) {
  image = {};
  if (prefetch_.valid()) {
    Prefetched done = prefetch_.get();
    if (page == prefetchPage_ && width == prefetchWidth_) {
      image = std::move(done.image);
      error = std::move(done.error);
      return done.ok;
    }
  }
  if (page < 0 || page >= pageCount_) {
    error = view_text::PageOutOfRange(Decimal(page + 1));
    return false;
  }
  if (const std::optional<bool> ahead = TakeAhead(page, width, image, error)) return *ahead;
  if (PrivateTempDirectory().empty()) {
    error = view_text::NoTemporaryFolder(Decimal(page + 1));
    return false;
  }
  const std::string base = ImageBase(page);
  return Decode(page, base, RunPdftoppm(page, width, base, nullptr), image, error);
}

PopplerDocument::~PopplerDocument() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void PopplerDocument::Prefetch(int32_t page, int32_t width) {
  if (page < 0 || page >= pageCount_ || PrivateTempDirectory().empty()) return;
  const std::pair<int32_t, int32_t> key{page, width};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_ == key) return;
    for (const Job& job : queue_) {
      if (job.page == page && job.width == width) return;
    }
    for (const Ahead& done : ahead_) {
      if (done.page == page && done.width == width) return;
    }
    // The copy is taken here, on the caller's thread (see CEnvironment).
    queue_.push_back({page, width, CEnvironment::Current()});
    while (queue_.size() > kQueuedJobs) queue_.pop_front();
    if (!worker_.joinable()) worker_ = std::thread(&PopplerDocument::RenderAhead, this);
  }
  changed_.notify_all();
}

// The worker's outcome for `page` at `width` when it has it or is making it
// (waiting for it then); nothing when it must be rendered here. A hint still
// queued is dropped, as the caller renders the page now.
std::optional<bool> PopplerDocument::TakeAhead(int32_t page, int32_t width, Lx::Pdf::PageImage& image,
                                               std::string& error) {
  const std::pair<int32_t, int32_t> key{page, width};
  std::unique_lock<std::mutex> lock(mutex_);
  for (auto it = queue_.begin(); it != queue_.end();) {
    it = (it->page == page && it->width == width) ? queue_.erase(it) : it + 1;
  }
  changed_.wait(lock, [&] { return running_ != key; });
  for (auto it = ahead_.begin(); it != ahead_.end(); ++it) {
    if (it->page == page && it->width == width) {
      const bool ok = it->ok;
      image = std::move(it->image);
      error = std::move(it->error);
      ahead_.erase(it);
      return ok;
    }
  }
  return std::nullopt;
}

// The worker: one page at a time, each into its own file name (the UI thread
// may render the same page at another width meanwhile).
void PopplerDocument::RenderAhead() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Job job = std::move(queue_.back());
    queue_.pop_back();
    running_ = std::pair<int32_t, int32_t>{job.page, job.width};
    lock.unlock();
    Ahead done;
    done.page = job.page;
    done.width = job.width;
    const std::string base = ImageBase(job.page) + "_ahead";
    done.ok = Decode(job.page, base, RunPdftoppm(job.page, job.width, base, job.environment.get()),
                     done.image, done.error);
    lock.lock();
    running_.reset();
    ahead_.push_front(std::move(done));
    while (ahead_.size() > kKeptAhead) ahead_.pop_back();
    changed_.notify_all();
  }
}

// Reads no mutable state of the process except through `environment` (null:
// the process's own), so that it may run on a worker thread.
std::unique_ptr<PopplerDocument> OpenDocument(const std::string& path, const CEnvironment* environment,
                                              std::string& error) {
  error.clear();
  if (path.empty()) {
    error = view_text::kNoFileGiven;
    return nullptr;
  }
  if (const std::string reason = ReasonBeforeReading(path); !reason.empty()) {
    error = view_text::CannotOpen(FileNameOf(path), reason);
    return nullptr;
  }
  PdfinfoAnswer answer = AskPdfinfo(path, environment);
  if (answer.pages <= 0) {
    error = view_text::CannotOpen(FileNameOf(path),
                                  answer.toolMissing ? view_text::kNoPdfinfo : view_text::kDamaged);
    return nullptr;
  }
  return std::make_unique<PopplerDocument>(path, answer.pages, std::move(answer.sizes));
}

}  // namespace

int32_t QueryPageCount(const std::string& path) { return AskPdfinfo(path, nullptr).pages; }

std::unique_ptr<Lx::Pdf::IDocument> OpenPopplerDocument(const std::string& path, std::string& error) {
  return OpenDocument(path, nullptr, error);
}

std::future<OpenedDocument> OpenPopplerDocumentAsync(const std::string& path, int32_t page, int32_t width,
                                                     std::shared_future<void> decodeAfter) {
  // Made here, on the caller's thread: the worker then only reads what is set.
  // Without the private folder the page is rendered (and fails) when painted.
  const bool prefetch = !PrivateTempDirectory().empty();
  std::shared_ptr<const CEnvironment> environment = CEnvironment::Current();
  return std::async(std::launch::async, [path, page, width, prefetch, environment, decodeAfter] {
    OpenedDocument opened;
    std::unique_ptr<PopplerDocument> document = OpenDocument(path, environment.get(), opened.error);
    if (document && prefetch) document->StartPrefetch(page, width, environment, decodeAfter);
    opened.document = std::move(document);
    return opened;
  });
}
