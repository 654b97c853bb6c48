#include "pdf/view/poppler_document.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "crypto/util.h"
#include "lx/image_file.h"
#include "pdf/view/poppler_commands.h"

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

class PopplerDocument final : public Lx::Pdf::IDocument {
 public:
  PopplerDocument(std::string path, int32_t pageCount) : path_(std::move(path)), pageCount_(pageCount) {}

  int32_t PageCount() const override { return pageCount_; }
  bool RenderPage(int32_t page, int32_t width, Lx::Pdf::PageImage& image, std::string& error) override;
  bool ExportPageJpeg(int32_t, int32_t, int32_t, const std::string&, std::string& error) override {
    error = "Este motor no exporta JPG.";
    return false;
  }

 private:
  std::string path_;
  int32_t pageCount_;
};

bool PopplerDocument::RenderPage(int32_t page, int32_t width, Lx::Pdf::PageImage& image, std::string& error) {
  image = {};
  if (page < 0 || page >= pageCount_) {
    error = "Pagina fuera de rango (" + Decimal(page + 1) + ").";
    return false;
  }
  const int32_t pageNumber = page + 1;
  const std::string directory = PrivateTempDirectory();
  if (directory.empty()) {
    error = "No se pudo crear la carpeta temporal para la hoja " + Decimal(pageNumber) + ".";
    return false;
  }
  const std::string base = PageImageBase(directory, static_cast<long>(getpid()), pageNumber);
  const std::string jpeg = base + ".jpg";
  RemoveOnExit cleanup(jpeg);
  if (std::system(PdftoppmCommand(path_, pageNumber, ClampRenderWidth(width), base).c_str()) != 0) {
    error = "pdftoppm no pudo rasterizar la hoja " + Decimal(pageNumber) + ".";
    return false;
  }
  Lx::ImageRGBA decoded;
  std::string loaderError;
  if (!Lx::LoadImageFile(jpeg, decoded, loaderError)) {
    error = "No se pudo leer la imagen generada por pdftoppm" + (loaderError.empty() ? "." : ": " + loaderError);
    return false;
  }
  image.width = decoded.width;
  image.height = decoded.height;
  image.pixels = std::move(decoded.pixels);
  return true;
}

}  // namespace

int32_t QueryPageCount(const std::string& path) {
  FILE* pipe = popen(PdfinfoCommand(path).c_str(), "r");
  if (pipe == nullptr) return 0;
  std::string output;
  std::array<char, 512> chunk;
  size_t got = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) output.append(chunk.data(), got);
  pclose(pipe);
  return ParsePdfinfoPages(output);
}

std::unique_ptr<Lx::Pdf::IDocument> OpenPopplerDocument(const std::string& path, std::string& error) {
  error.clear();
  if (path.empty() || access(path.c_str(), R_OK) != 0) {
    error = "No se encuentra el archivo PDF.";
    return nullptr;
  }
  const int32_t pages = QueryPageCount(path);
  if (pages <= 0) {
    error = "No se pudo leer el PDF (instale el paquete poppler-utils).";
    return nullptr;
  }
  return std::make_unique<PopplerDocument>(path, pages);
}
