// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/signal_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

constexpr size_t kMaxPath = 4096;
constexpr int kSlots = 16;

// A slot's text is written before `ready` is set and read only while it is.
// A forked child inherits the table but removes only what it registered.
struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<bool> ready{false};
  pid_t owner = 0;
  char path[kMaxPath] = {};
};

Slot g_slots[kSlots];
Slot g_folder;

struct LinuxDirent64 {
  uint64_t inode;
  int64_t offset;
  unsigned short length;
  unsigned char type;
  char name[];
};

bool IsDotEntry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Every entry of the folder, then the folder; getdents64 and unlinkat are
// plain system calls, safe inside a handler (opendir/readdir are not).
void RemoveFolder(const char* folder) {
  // O_NOFOLLOW makes the open fail if a symbolic link stands in the folder's place, so the entries
  // behind it are not touched.
  const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir >= 0) {
    alignas(8) char buffer[4096];
    for (;;) {
      const long got = syscall(SYS_getdents64, dir, buffer, sizeof buffer);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
        if (!IsDotEntry(entry->name)) {
          // A subdirectory fails the first call and is removed by the second only if it is empty;
          // there is no recursion.
          if (unlinkat(dir, entry->name, 0) != 0) unlinkat(dir, entry->name, AT_REMOVEDIR);
        }
        at += entry->length;
      }
    }
    close(dir);
  }
  rmdir(folder);
}

bool Mine(const Slot& slot) { return slot.ready.load(std::memory_order_acquire) && slot.owner == getpid(); }

void Cleanup() {
  for (Slot& slot : g_slots) {
    if (Mine(slot)) unlink(slot.path);
  }
  if (Mine(g_folder)) RemoveFolder(g_folder.path);
}

void OnSignal(int signal) {
  Cleanup();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  // The signal is blocked while its handler runs, so this one stays pending and ends the process
  // once OnSignal returns.
  raise(signal);
}

bool CopyInto(Slot& slot, const std::string& text) {
  // At most 4095 characters fit beside the terminator. An embedded NUL would cut the path short
  // and make the cleanup delete another name.
  if (text.empty() || text.size() >= kMaxPath || text.find('\0') != std::string::npos) return false;
  // g_folder can be set again while in use; withdrawing it first makes a signal during the copy
  // skip it.
  slot.ready.store(false, std::memory_order_release);
  slot.owner = getpid();
  std::memcpy(slot.path, text.c_str(), text.size() + 1);
  slot.ready.store(true, std::memory_order_release);
  return true;
}

}  // namespace

void InstallSignalCleanup() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction current {};
      if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = OnSignal;
      sigfillset(&action.sa_mask);  // one cleanup at a time
      sigaction(signal, &action, nullptr);
    }
  });
}

void SetSignalCleanupFolder(const std::string& folder) {
  if (folder.empty()) {
    g_folder.ready.store(false, std::memory_order_release);
    return;
  }
  CopyInto(g_folder, folder);
}

bool RegisterSignalCleanupPath(const std::string& path) {
  for (Slot& slot : g_slots) {
    bool expected = false;
    if (!slot.taken.compare_exchange_strong(expected, true)) continue;
    if (CopyInto(slot, path)) return true;
    // The slot is given back without trying another, since refused text would be refused there
    // too.
    slot.taken.store(false);
    return false;
  }
  return false;
}

void UnregisterSignalCleanupPath(const std::string& path) {
  for (Slot& slot : g_slots) {
    // A path registered twice holds two slots, and one call frees only the first.
    if (Mine(slot) && path == slot.path) {
      // ready is cleared before taken: in the other order a new holder could publish its path and
      // have it withdrawn here.
      slot.ready.store(false, std::memory_order_release);
      slot.taken.store(false);
      return;
    }
  }
}

void RunSignalCleanupForTest() { Cleanup(); }
