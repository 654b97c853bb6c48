// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The signed copy's file. It is written without a name in the output folder
// (O_TMPFILE), checked there, and only then linked under the first of its
// candidate names that is free. A process that dies on the way, even by
// SIGKILL, leaves nothing behind; a name is claimed by the link itself, so
// runs racing for the same names each get their own, and an entry that exists
// in any form (file, folder, dangling link) is passed over, never followed or
// replaced.
//
// File systems without O_TMPFILE get a named temporary beside the output
// instead; its name is registered so that SIGINT, SIGTERM and SIGHUP remove it.
#include <sys/types.h>

#include <string>
#include <vector>

class OutputFile {
 public:
  // `candidates`: the names to try, in order; one name for an exact output.
  explicit OutputFile(std::vector<std::string> candidates);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the file in the folder of the first candidate with the permission
  // bits `mode` (the umask still applies). False when no candidate is free
  // now or the folder takes no new file; `error` then says which.
  bool Open(mode_t mode, std::string& error);
  int fd() const { return fd_; }

  // Closes the file and gives it the first free candidate, returned in
  // `path`. False when every candidate was taken meanwhile (`error` says so)
  // or the link failed; the file is gone then.
  bool Commit(std::string& path, std::string& error);

 private:
  bool OpenUnnamed(const std::string& folder, mode_t mode);
  bool OpenNamed(const std::string& folder, mode_t mode);
  bool LinkAs(const std::string& name);

  std::vector<std::string> candidates_;
  std::string temp_;  // the named fallback's path, empty for an unnamed file
  int fd_ = -1;
};

// The permission bits of a copy of a file with mode `sourceMode`: its
// read/write bits, never execute or special bits (the umask applies later).
mode_t CopyPermissions(mode_t sourceMode);
