// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/library_loader.h"

#include <dlfcn.h>

namespace {

void* OpenLibrary(const char* name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }
void* FindSymbol(void* library, const char* name) { return dlsym(library, name); }

}  // namespace

LibraryLoader SystemLibraryLoader() { return {OpenLibrary, FindSymbol}; }

void* OpenFirstLibrary(const LibraryLoader& loader, std::span<const char* const> names) {
  for (const char* name : names) {
    if (void* library = loader.open(name)) return library;
  }
  return nullptr;
}
