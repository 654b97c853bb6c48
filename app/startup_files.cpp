// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup_files.h"

#include <cstdlib>
#include <filesystem>

#include "base/files.h"

#ifndef SELLORA_DATA_FROM_BIN
// Used only when the build does not define the macro itself.
#define SELLORA_DATA_FROM_BIN "../share/sellora"
#endif

std::string FindSampleDocument(const std::string& programDir, const char* overrideDir,
                               const std::string& dataFromBin,
                               const std::function<bool(const std::string&)>& exists) {
  // An empty value counts as unset. Otherwise this folder decides alone, and a missing guide there
  // does not fall through to the other places.
  if (overrideDir != nullptr && *overrideDir != '\0') {
    const std::string path = std::string(overrideDir) + "/" + kSampleName;
    return exists(path) ? path : std::string();
  }
  // "bin/../share/sellora" read as "share/sellora", as users would write it.
  const std::string installed =
      std::filesystem::path(programDir + "/" + dataFromBin + "/" + kSampleName).lexically_normal();
  // Order matters: the first hit wins. With the program in /opt/app/bin, the second candidate
  // reads /opt/app/share/sellora/Sellora.pdf; the normalising is done on the text alone, without
  // resolving links.
  for (const std::string& path : {programDir + "/" + kSampleName, installed, std::string(kSampleName)}) {
    if (exists(path)) return path;
  }
  return {};
}

std::string SampleDocumentPath() {
  return FindSampleDocument(ExecutableDirectory(), std::getenv(kDataDirVariable), SELLORA_DATA_FROM_BIN,
                            FileExists);
}
