// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Settings that outlive the process: a small text file of "key=value" lines
// in $XDG_CONFIG_HOME/sellora/ajustes (~/.config/sellora/ajustes when the
// variable is unset or not absolute).
//
//   CSettingsFile settings(CSettingsFile::DefaultPath());
//   if (settings.Load() == SettingsLoad::Damaged) ShowNote(settings.Note());
//   const std::string folder = settings.Get("ultima.carpeta");
//   settings.Set("zoom", "ancho");
//   std::string error;
//   if (!settings.Save(error)) ShowNote(error);
//
// Lines this version does not know (other keys, comments) are written back
// as they were read, so older and newer versions can share one file. Saving
// replaces the file atomically (a private temporary file in the same folder,
// flushed, then renamed over it), so a crash never leaves half a file.
// Secrets are never stored: keys naming a password, a PIN or a key are
// refused (card certificate paths are not settings either).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class SettingsLoad { Loaded, Missing, Damaged };

class CSettingsFile {
 public:
  explicit CSettingsFile(std::string path) : path_(std::move(path)) {}

  // Empty when neither $XDG_CONFIG_HOME nor $HOME gives an absolute folder.
  static std::string DefaultPath();

  // Reads the file, replacing what was set before. A missing file gives no
  // settings; a damaged one (a line that is neither empty, a comment nor
  // key=value, a NUL byte, invalid UTF-8, more than 64 KiB) is ignored
  // whole, Note() says so, and the next Save replaces it.
  SettingsLoad Load();
  // What the last Load or Save had to report to the user, or empty.
  const std::string& Note() const { return note_; }

  // The value of `key`, or `fallback` when it is not set.
  std::string Get(std::string_view key, std::string_view fallback = {}) const;
  // The value as a decimal within min ... max, else `fallback`.
  int32_t GetInt(std::string_view key, int32_t fallback, int32_t min, int32_t max) const;
  // False (nothing changes) for an invalid key (letters a-z, digits, '.',
  // '_' and '-'), a key naming a secret, or a value holding a line break or
  // a NUL byte.
  bool Set(std::string_view key, std::string_view value);
  bool SetInt(std::string_view key, int32_t value);
  void Remove(std::string_view key);

  // Writes all lines, creating the folder (mode 0700) when needed; the file
  // is readable by its owner only. False and a message on failure.
  bool Save(std::string& error);

  const std::string& Path() const { return path_; }
  static bool IsValidKey(std::string_view key);
  static bool NamesSecret(std::string_view key);

 private:
  // One line of the file: a setting (key not empty) or anything else kept verbatim.
  struct Line {
    std::string key;
    std::string text;  // the value, or the whole line when key is empty
  };
  std::string path_;
  std::vector<Line> lines_;
  std::string note_;
};
