#include "pdf/view/poppler_document.h"

#include <unistd.h>

#include <cstdio>

#include "crypto/util.h"
#include "lx/image_file.h"
#include "pdf/view/poppler_commands.h"
#include "pdf/view/shell_command.h"

namespace {

std::string Decimal(int32_t value) { return std::to_string(value); }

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

// The page count pdfinfo reports; 0 on any failure.
int32_t CountPages(const std::string& path, const CEnvironment* environment) {
  std::string output;
  RunShellCommand(PdfinfoCommand(path), environment, &output);
  return ParsePdfinfoPages(output);
}

class PopplerDocument final : public Lx::Pdf::IDocument {
 public:
  PopplerDocument(std::string path, int32_t pageCount) : path_(std::move(path)), pageCount_(pageCount) {}

  int32_t PageCount() const override { return pageCount_; }
  bool RenderPage(int32_t page, int32_t width, Lx::Pdf::PageImage& image, std::string& error) override;
  bool ExportPageJpeg(int32_t, int32_t, int32_t, const std::string&, std::string& error) override {
    error = "Este motor no exporta JPG.";
    return false;
  }
  // Renders `page` at `width` on a worker thread (see OpenPopplerDocumentAsync).
  void StartPrefetch(int32_t page, int32_t width, std::shared_ptr<const CEnvironment> environment,
                     std::shared_future<void> decodeAfter);

 private:
  std::string ImageBase(int32_t page) const;
  bool RunPdftoppm(int32_t page, int32_t width, const CEnvironment* environment) const;
  bool Decode(int32_t page, bool toolOk, Lx::Pdf::PageImage& image, std::string& error) const;

  const std::string path_;
  const int32_t pageCount_;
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

bool PopplerDocument::RunPdftoppm(int32_t page, int32_t width, const CEnvironment* environment) const {
  const std::string command = PdftoppmCommand(path_, page + 1, ClampRenderWidth(width), ImageBase(page));
  return RunShellCommand(command, environment, nullptr) == 0;
}

// Reads and deletes the JPEG of `page` (whatever pdftoppm left).
bool PopplerDocument::Decode(int32_t page, bool toolOk, Lx::Pdf::PageImage& image, std::string& error) const {
  RemoveOnExit cleanup(ImageBase(page) + ".jpg");
  if (!toolOk) {
    error = "pdftoppm no pudo rasterizar la hoja " + Decimal(page + 1) + ".";
    return false;
  }
  Lx::ImageRGBA decoded;
  std::string loaderError;
  if (!Lx::LoadImageFile(ImageBase(page) + ".jpg", decoded, loaderError)) {
    error = "No se pudo leer la imagen generada por pdftoppm" + (loaderError.empty() ? "." : ": " + loaderError);
    return false;
  }
  image.width = decoded.width;
  image.height = decoded.height;
  image.pixels = std::move(decoded.pixels);
  return true;
}

void PopplerDocument::StartPrefetch(int32_t page, int32_t width, std::shared_ptr<const CEnvironment> environment,
                                    std::shared_future<void> decodeAfter) {
  if (page < 0 || page >= pageCount_) return;
  prefetchPage_ = page;
  prefetchWidth_ = width;
  prefetch_ = std::async(std::launch::async, [this, page, width, environment, decodeAfter] {
    const bool toolOk = RunPdftoppm(page, width, environment.get());
    decodeAfter.wait();
    Prefetched done;
    done.ok = Decode(page, toolOk, done.image, done.error);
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
    error = "Pagina fuera de rango (" + Decimal(page + 1) + ").";
    return false;
  }
  if (PrivateTempDirectory().empty()) {
    error = "No se pudo crear la carpeta temporal para la hoja " + Decimal(page + 1) + ".";
    return false;
  }
  return Decode(page, RunPdftoppm(page, width, nullptr), image, error);
}

// Reads no mutable state of the process except through `environment` (null:
// the process's own), so that it may run on a worker thread.
std::unique_ptr<PopplerDocument> OpenDocument(const std::string& path, const CEnvironment* environment,
                                              std::string& error) {
  error.clear();
  if (path.empty() || access(path.c_str(), R_OK) != 0) {
    error = "No se encuentra el archivo PDF.";
    return nullptr;
  }
  const int32_t pages = CountPages(path, environment);
  if (pages <= 0) {
    error = "No se pudo leer el PDF (instale el paquete poppler-utils).";
    return nullptr;
  }
  return std::make_unique<PopplerDocument>(path, pages);
}

}  // namespace

int32_t QueryPageCount(const std::string& path) { return CountPages(path, nullptr); }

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
