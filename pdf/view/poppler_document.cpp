// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/view/poppler_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "base/decimal.h"
#include "base/files.h"
#include "base/wipe.h"
#include "pdf/view/poppler_commands.h"
#include "pdf/view/ppm_image.h"
#include "pdf/view/shell_command.h"
#include "pdf/view/texts.h"

namespace {

// What pdfinfo told: the page count (0 on any failure), the page sizes, and
// whether the tool could be run at all.
struct PdfinfoAnswer {
  int32_t pages = 0;
  std::vector<PdfinfoPageSize> sizes;
  bool toolMissing = false;
};

PdfinfoAnswer AskPdfinfo(const std::string& path, const CEnvironment* environment,
                         const std::string& password = {}) {
  std::string output;
  // The tool runs without a shell: neither path nor password is parsed by one.
  const int status = RunTool("pdfinfo", PdfinfoArguments(path, password), environment,
                             [&output](const uint8_t* data, size_t size) {
                               output.append(reinterpret_cast<const char*>(data), size);
                               return true;
                             });
  PdfinfoAnswer answer;
  // 127, as a shell says, for a tool that is not on the PATH.
  answer.toolMissing = status == -1 || (WIFEXITED(status) && WEXITSTATUS(status) == 127);
  answer.pages = ParsePdfinfoPages(output);
  if (answer.pages > 0) answer.sizes = ParsePdfinfoPageSizes(output, answer.pages);
  return answer;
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

// pdftoppm's PPM, read from the pipe as it comes.
bool RenderWithPdftoppm(const std::string& path, int32_t page, int32_t width, const CEnvironment* environment,
                        Lx::Pdf::PageImage& image, std::string& error, const std::string& password = {}) {
  CPpmReader reader;
  const int status =
      RunTool("pdftoppm", PdftoppmArguments(path, page + 1, ClampRenderWidth(width), password), environment,
              [&reader](const uint8_t* data, size_t size) { return reader.Feed(data, size); });
  if (status != 0) {
    error = view_text::RasterFailed(Decimal(page + 1));
    return false;
  }
  if (!reader.Complete()) {
    error = view_text::kImageUnreadable;
    return false;
  }
  image = reader.Take();
  return true;
}

class PopplerDocument final : public Lx::Pdf::IDocument {
 public:
  PopplerDocument(std::string path, int32_t pageCount, std::vector<PdfinfoPageSize> sizes,
                  std::string password = {})
      : path_(std::move(path)),
        password_(std::move(password)),
        pageCount_(pageCount),
        sizes_(std::move(sizes)) {}
  ~PopplerDocument() override;

  int32_t PageCount() const override { return pageCount_; }
  Lx::Pdf::PageSize PageSizeOf(int32_t page) const override {
    if (page < 0 || static_cast<size_t>(page) >= sizes_.size()) return {};
    return {sizes_[page].width, sizes_[page].height};
  }
  bool RenderPage(int32_t page, int32_t width, Lx::Pdf::PageImage& image, std::string& error) override;
  void Prefetch(int32_t page, int32_t width) override { Ask(page, width, false, CEnvironment::Current()); }
  bool RendersInBackground() const override { return true; }
  void Request(int32_t page, int32_t width) override { Ask(page, width, true, CEnvironment::Current()); }
  bool Ready(int32_t page, int32_t width) override;
  void WaitForAny(int32_t page, const std::vector<int32_t>& widths, std::chrono::milliseconds wait) override;
  // A page rendered before the document was made, taken as if rendered here.
  void Adopt(int32_t page, int32_t width, bool ok, Lx::Pdf::PageImage image, std::string error);
  bool PageText(int32_t page, std::string& text) override;

 private:
  using Key = std::pair<int32_t, int32_t>;  // page, clamped width
  struct Job {
    Key key;
    std::shared_ptr<const CEnvironment> environment;
  };
  struct Done {
    Key key;
    bool ok = false;
    Lx::Pdf::PageImage image;
    std::string error;
  };
  void Ask(int32_t page, int32_t width, bool urgent, std::shared_ptr<const CEnvironment> environment);
  bool KnownLocked(const Key& key) const;
  bool DoneLocked(const Key& key) const;
  bool Render(const Job& job, Lx::Pdf::PageImage& image, std::string& error) const;
  void Work();

  const std::string path_;
  std::string password_;  // of a protected document, wiped with the document
  const int32_t pageCount_;
  const std::vector<PdfinfoPageSize> sizes_;

  // Workers take the pages asked for now (Request, RenderPage) before the
  // hints (Prefetch), newest first; at most kAheadWorkers of them work on
  // hints, so a page asked for now always finds a worker free. Finished
  // pages wait in `done_` until taken or pushed out by newer ones.
  static constexpr size_t kWorkers = 3;
  static constexpr size_t kAheadWorkers = 2;
  static constexpr size_t kQueuedHints = 6;
  static constexpr size_t kKeptDone = 8;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> urgent_;
  std::deque<Job> hints_;
  std::vector<Key> running_;
  size_t runningHints_ = 0;
  std::list<Done> done_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

bool PopplerDocument::Render(const Job& job, Lx::Pdf::PageImage& image, std::string& error) const {
  return RenderWithPdftoppm(path_, job.key.first, job.key.second, job.environment.get(), image, error,
                            password_);
}

void PopplerDocument::Adopt(int32_t page, int32_t width, bool ok, Lx::Pdf::PageImage image,
                            std::string error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_.push_front({{page, ClampRenderWidth(width)}, ok, std::move(image), std::move(error)});
  }
  changed_.notify_all();
}

bool PopplerDocument::KnownLocked(const Key& key) const {
  for (const Job& job : urgent_) {
    if (job.key == key) return true;
  }
  for (const Key& running : running_) {
    if (running == key) return true;
  }
  return DoneLocked(key);
}

bool PopplerDocument::DoneLocked(const Key& key) const {
  for (const Done& done : done_) {
    if (done.key == key) return true;
  }
  return false;
}

void PopplerDocument::Ask(int32_t page, int32_t width, bool urgent,
                          std::shared_ptr<const CEnvironment> environment) {
  if (page < 0 || page >= pageCount_) return;
  const Key key{page, ClampRenderWidth(width)};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || KnownLocked(key)) return;
    auto hinted = std::find_if(hints_.begin(), hints_.end(), [&](const Job& job) { return job.key == key; });
    if (hinted != hints_.end()) {
      if (!urgent) return;
      hints_.erase(hinted);
    }
    if (urgent) {
      urgent_.push_front({key, std::move(environment)});
    } else {
      hints_.push_front({key, std::move(environment)});
      while (hints_.size() > kQueuedHints) hints_.pop_back();
    }
    if (workers_.size() < kWorkers && running_.size() == workers_.size())
      workers_.emplace_back(&PopplerDocument::Work, this);
  }
  changed_.notify_all();
}

bool PopplerDocument::Ready(int32_t page, int32_t width) {
  std::lock_guard<std::mutex> lock(mutex_);
  return DoneLocked({page, ClampRenderWidth(width)});
}

void PopplerDocument::WaitForAny(int32_t page, const std::vector<int32_t>& widths,
                                 std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, wait, [&] {
    for (const int32_t width : widths) {
      const Key key{page, ClampRenderWidth(width)};
      if (DoneLocked(key) || !KnownLocked(key)) return true;  // ready, or nobody is making it
    }
    return widths.empty();
  });
}

// Through the workers like any page, so that a page rendered ahead, or
// being rendered, is not made twice.
bool PopplerDocument::RenderPage(int32_t page, int32_t width, Lx::Pdf::PageImage& image, std::string& error) {
  image = {};
  if (page < 0 || page >= pageCount_) {
    error = view_text::PageOutOfRange(Decimal(page + 1));
    return false;
  }
  const Key key{page, ClampRenderWidth(width)};
  Ask(page, width, true, CEnvironment::Current());
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return DoneLocked(key) || !KnownLocked(key); });
  for (auto it = done_.begin(); it != done_.end(); ++it) {
    if (it->key == key) {
      const bool ok = it->ok;
      image = std::move(it->image);
      error = std::move(it->error);
      done_.erase(it);
      return ok;
    }
  }
  error = view_text::RasterFailed(Decimal(page + 1));  // pushed out before it was taken: not expected
  return false;
}

bool PopplerDocument::PageText(int32_t page, std::string& text) {
  text.clear();
  if (page < 0 || page >= pageCount_) return false;
  const int status = RunTool("pdftotext", PdftotextArguments(path_, page + 1), nullptr,
                             [&text](const uint8_t* data, size_t size) {
                               text.append(reinterpret_cast<const char*>(data), size);
                               return true;
                             });
  if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    text.clear();
    return false;
  }
  // pdftotext ends each page with a form feed, which is no text.
  if (!text.empty() && text.back() == '\f') text.pop_back();
  return true;
}

PopplerDocument::~PopplerDocument() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    urgent_.clear();
    hints_.clear();
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  Wipe(password_);
}

void PopplerDocument::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] {
      return stopping_ || !urgent_.empty() || (!hints_.empty() && runningHints_ < kAheadWorkers);
    });
    if (stopping_) return;
    const bool hint = urgent_.empty();
    Job job = std::move(hint ? hints_.front() : urgent_.front());
    (hint ? hints_ : urgent_).pop_front();
    running_.push_back(job.key);
    if (hint) ++runningHints_;
    lock.unlock();
    Done done;
    done.key = job.key;
    done.ok = Render(job, done.image, done.error);
    lock.lock();
    running_.erase(std::find(running_.begin(), running_.end(), job.key));
    if (hint) --runningHints_;
    done_.push_front(std::move(done));
    while (done_.size() > kKeptDone) done_.pop_back();
    changed_.notify_all();
  }
}

// Reads no mutable state of the process except through `environment` (null:
// the process's own), so that it may run on a worker thread.
std::unique_ptr<PopplerDocument> OpenDocument(const std::string& path, const CEnvironment* environment,
                                              std::string& error, const std::string& password = {}) {
  error.clear();
  if (path.empty()) {
    error = view_text::kNoFileGiven;
    return nullptr;
  }
  if (const std::string reason = ReasonBeforeReading(path); !reason.empty()) {
    error = view_text::CannotOpen(FileNameOf(path), reason);
    return nullptr;
  }
  PdfinfoAnswer answer = AskPdfinfo(path, environment, password);
  if (answer.pages <= 0) {
    error = view_text::CannotOpen(FileNameOf(path),
                                  answer.toolMissing ? view_text::kNoPdfinfo : view_text::kDamaged);
    return nullptr;
  }
  return std::make_unique<PopplerDocument>(path, answer.pages, std::move(answer.sizes), password);
}

}  // namespace

int32_t QueryPageCount(const std::string& path) { return AskPdfinfo(path, nullptr).pages; }

std::unique_ptr<Lx::Pdf::IDocument> OpenPopplerDocument(const std::string& path, std::string& error,
                                                        const std::string& password) {
  return OpenDocument(path, nullptr, error, password);
}

std::future<OpenedDocument> OpenPopplerDocumentAsync(const std::string& path, int32_t page, int32_t width) {
  // Taken here, on the caller's thread: the worker then only reads what is set.
  std::shared_ptr<const CEnvironment> environment = CEnvironment::Current();
  return std::async(std::launch::async, [path, page, width, environment] {
    // The page is rendered while pdfinfo counts the pages: a document that
    // opens at all has a first page, and the two tools do not wait for
    // each other.
    struct Early {
      bool ok = false;
      Lx::Pdf::PageImage image;
      std::string error;
    };
    std::future<Early> early = std::async(std::launch::async, [&] {
      Early done;
      done.ok = RenderWithPdftoppm(path, page, width, environment.get(), done.image, done.error);
      return done;
    });
    OpenedDocument opened;
    std::unique_ptr<PopplerDocument> document = OpenDocument(path, environment.get(), opened.error);
    Early done = early.get();
    if (document && page < document->PageCount())
      document->Adopt(page, width, done.ok, std::move(done.image), std::move(done.error));
    opened.document = std::move(document);
    return opened;
  });
}
