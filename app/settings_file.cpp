// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "app/texts.h"
#include "base/decimal.h"

namespace {

// Reads, edits and saves a small text file of key=value settings. Load parses the file into
// lines_, keeping comments and blank lines as entries with an empty key, and Save writes them back
// in the same order. Get, Set and Remove work on lines_ in memory, so a change reaches the disk
// only with Save. Load takes over its result only when the whole file was valid; otherwise lines_
// stays empty and Get gives its fallbacks.
constexpr size_t kMaxFileBytes = 64 * 1024;
constexpr const char* kFolder = "/sellora";
constexpr const char* kFileName = "/ajustes";

// Strict check, used for the file on loading and for each value in Set. For E2 82 AC, extra is 2
// and cp goes 2, 0x82, 0x20AC, which passes.
bool ValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte, at i + extra, must lie inside the text; a sequence cut off at
    // the end is refused.
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = cp << 6 | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    static constexpr uint32_t kMinOf[] = {0, 0x80, 0x800, 0x10000};
    // kMinOf holds the smallest value that needs that many extra bytes: C0 AF would give 0x2F,
    // below 0x80, and is refused.
    if (cp < kMinOf[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// Strips '\r' at the end as well, so files with Windows line ends read the same.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// mkdir -p with mode 0700 for the folders it creates.
bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return false;
  // Starts at 1 so that the leading '/' is not taken for a folder. "/a/b" makes "/a" and then
  // "/a/b".
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  // EEXIST is also what mkdir reports for a plain file of that name, so the result is checked to
  // be a folder.
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// write may take only part of the data or be interrupted, so it is repeated with the rest until
// nothing is left.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string CSettingsFile::DefaultPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over, as the XDG rules ask, and HOME is tried next. With
  // neither usable the path is empty, which Load treats as missing and Save refuses.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + kFolder + kFileName;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config" + kFolder + kFileName;
  return {};
}

bool CSettingsFile::IsValidKey(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  for (const char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// A key is split at '.', '_' and '-'; any part naming a secret refuses it.
bool CSettingsFile::NamesSecret(std::string_view key) {
  static constexpr std::string_view kSecretWords[] = {"pin",   "password", "contrasena",
                                                      "clave", "secreto",  "key"};
  // Whole parts are compared: "card.pin" is refused, "pinned" is not. A separator at the end
  // leaves start equal to the size, which substr still allows and which gives an empty part.
  size_t start = 0;
  while (start <= key.size()) {
    size_t end = key.find_first_of("._-", start);
    if (end == std::string_view::npos) end = key.size();
    const std::string_view part = key.substr(start, end - start);
    for (std::string_view word : kSecretWords) {
      if (part == word) return true;
    }
    start = end + 1;
  }
  return false;
}

SettingsLoad CSettingsFile::Load() {
  // Emptied first, so a failed load leaves no settings from an earlier one.
  lines_.clear();
  note_.clear();
  // O_NONBLOCK keeps open from waiting if the path is a FIFO with no writer; the check on the file
  // type below then turns it away.
  const int fd = path_.empty() ? -1 : open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    // A file or folder that does not exist is the normal first start and leaves no note; other
    // errors, such as denied access, do.
    if (!path_.empty() && errno != ENOENT && errno != ENOTDIR) {
      note_ = app_text::SettingsUnreadable(path_, std::strerror(errno));
    }
    return SettingsLoad::Missing;
  }
  std::string text;
  bool tooBig = false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    tooBig = true;  // not a plain file: treated as damaged
  } else {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
      if (n < 0) continue;
      text.append(buffer, static_cast<size_t>(n));
      // Checked after each block, so an oversized file is given up early instead of being read
      // whole.
      if (text.size() > kMaxFileBytes) {
        tooBig = true;
        break;
      }
    }
  }
  close(fd);
  bool damaged = tooBig || text.find('\0') != std::string::npos || !ValidUtf8(text);
  std::vector<Line> lines;
  std::string_view rest = text;
  // Lines are gathered in a local list, and one bad line makes the whole file count as damaged.
  while (!damaged && !rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view raw = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') {
      // The raw line is kept, spaces included, so that Save returns comments as they were.
      lines.push_back({{}, std::string(raw)});
      continue;
    }
    const size_t eq = line.find('=');
    const std::string_view key = eq == std::string_view::npos ? line : Trim(line.substr(0, eq));
    if (eq == std::string_view::npos || !IsValidKey(key)) {
      damaged = true;
      break;
    }
    // Split at the first '=', so a value may contain more of them.
    lines.push_back({std::string(key), std::string(Trim(line.substr(eq + 1)))});
  }
  if (damaged) {
    note_ = app_text::SettingsDamaged(path_);
    return SettingsLoad::Damaged;
  }
  lines_ = std::move(lines);
  return SettingsLoad::Loaded;
}

std::string CSettingsFile::Get(std::string_view key, std::string_view fallback) const {
  for (const Line& line : lines_) {
    // The first of several equal keys wins. Lines with an empty key are comments and never match.
    if (!line.key.empty() && line.key == key) return line.text;
  }
  return std::string(fallback);
}

int32_t CSettingsFile::GetInt(std::string_view key, int32_t fallback, int32_t min, int32_t max) const {
  const std::string text = Get(key);
  int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number within min and max: "12px" gives the fallback, not 12.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < min || value > max) {
    return fallback;
  }
  return value;
}

bool CSettingsFile::Set(std::string_view key, std::string_view value) {
  if (!IsValidKey(key) || NamesSecret(key)) return false;
  // The explicit length 3 keeps the '\0' in the set. A line break would split the entry when
  // saved, and a NUL would make the next Load call the file damaged.
  if (value.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos || !ValidUtf8(value))
    return false;
  // Trimmed as Load does it, so the value is the same before and after a save.
  const std::string_view trimmed = Trim(value);
  for (Line& line : lines_) {
    if (line.key == key) {
      line.text = std::string(trimmed);
      return true;
    }
  }
  lines_.push_back({std::string(key), std::string(trimmed)});
  return true;
}

bool CSettingsFile::SetInt(std::string_view key, int32_t value) { return Set(key, Decimal(value)); }

void CSettingsFile::Remove(std::string_view key) {
  // Removes every line with the key, so that a duplicate further down does not come into force.
  std::erase_if(lines_, [&](const Line& line) { return !line.key.empty() && line.key == key; });
}

// Writes a temporary file and renames it over the old one, so a reader finds either the old
// settings or the new, never half a file.
bool CSettingsFile::Save(std::string& error) {
  error.clear();
  const size_t slash = path_.find_last_of('/');
  // The path needs a folder part; a bare name or a file directly under "/" is refused.
  if (path_.empty() || slash == std::string::npos || slash == 0) {
    error = app_text::kNoSettingsFolder;
    return false;
  }
  const std::string folder = path_.substr(0, slash);
  if (!MakeFolders(folder)) {
    error = app_text::SettingsFolderFailed(folder, std::strerror(errno));
    return false;
  }
  std::string text;
  for (const Line& line : lines_) text += (line.key.empty() ? line.text : line.key + "=" + line.text) + "\n";
  // In the same folder as the target, because rename cannot cross file systems.
  std::string temp = path_ + ".XXXXXX";
  const int fd = mkstemp(temp.data());  // mode 0600
  if (fd < 0) {
    error = app_text::SettingsNotSaved(folder, std::strerror(errno));
    return false;
  }
  // Flushed before the rename, so the final name does not come to stand for data that is not yet
  // on the disk.
  const bool written = WriteAll(fd, text) && fsync(fd) == 0;
  // Kept now, since close may change errno.
  const int saved = errno;
  const bool closed = close(fd) == 0;
  if (!written || !closed || rename(temp.c_str(), path_.c_str()) != 0) {
    // Taken before unlink, which may set errno itself.
    const int why = written && closed ? errno : saved;
    unlink(temp.c_str());
    error = app_text::SettingsNotSaved(path_, std::strerror(why));
    return false;
  }
  // The rename itself reaches the disk with the folder's entry.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failure here is not reported: the new file is already in place.
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  note_.clear();
  return true;
}
