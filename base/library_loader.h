// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening a shared library at run time, so that the program starts and works
// without it (libcurl, pcsc-lite). Tests hand a loader of their own.
#include <span>

// How a binding opens a library and finds a symbol.
struct LibraryLoader {
  void* (*open)(const char* name);
  void* (*symbol)(void* library, const char* name);
};

// dlopen (every symbol resolved at once, kept local) and dlsym.
LibraryLoader SystemLibraryLoader();

// The first of `names` that opens, or null.
void* OpenFirstLibrary(const LibraryLoader& loader, std::span<const char* const> names);

// Sets `entry` to the symbol `name` of `library`; false (and `entry` null)
// when the library lacks it.
template <typename Fn>
bool BindSymbol(const LibraryLoader& loader, void* library, const char* name, Fn& entry) {
  entry = reinterpret_cast<Fn>(loader.symbol(library, name));
  return entry != nullptr;
}
