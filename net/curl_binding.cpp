// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/curl_binding.h"

#include <mutex>

namespace {

std::mutex g_mutex;
LibraryLoader g_loader = SystemLibraryLoader();
CurlBinding g_binding;
bool g_loadAttempted = false;

template <typename Fn>
void Bind(Fn& entry, const char* name, bool& complete) {
  if (!BindSymbol(g_loader, g_binding.library, name, entry)) complete = false;
}

void Load() {
  g_binding.library = OpenFirstLibrary(g_loader, kCurlLibraryCandidates);
  if (g_binding.library == nullptr) return;
  bool complete = true;
  Bind(g_binding.globalInit, "curl_global_init", complete);
  Bind(g_binding.easyInit, "curl_easy_init", complete);
  Bind(g_binding.easySetopt, "curl_easy_setopt", complete);
  Bind(g_binding.easyPerform, "curl_easy_perform", complete);
  Bind(g_binding.easyGetinfo, "curl_easy_getinfo", complete);
  Bind(g_binding.easyCleanup, "curl_easy_cleanup", complete);
  Bind(g_binding.easyStrerror, "curl_easy_strerror", complete);
  Bind(g_binding.slistAppend, "curl_slist_append", complete);
  Bind(g_binding.slistFreeAll, "curl_slist_free_all", complete);
  // curl_global_init is not thread-safe: it runs here, under the lock, once.
  g_binding.complete = complete && g_binding.globalInit(kCurlGlobalDefault) == curle::kOk;
}

}  // namespace

const CurlBinding& Curl() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_loadAttempted) {
    // Set before loading, so that a failed load counts as the attempt and is not repeated by each
    // request.
    g_loadAttempted = true;
    Load();
  }
  return g_binding;
}

void ResetCurlBindingForTest(const LibraryLoader& loader) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_loader = loader;
  g_binding = CurlBinding{};
  g_loadAttempted = false;
}
