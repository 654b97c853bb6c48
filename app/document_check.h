// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Verifies the open document's signatures on a worker thread, so that
// opening a document never waits for it; the window polls for the result.
#include <future>
#include <string>
#include <vector>

#include "pdf/verify/verify_pdf.h"

class CDocumentCheck {
 public:
  CDocumentCheck() = default;
  CDocumentCheck(const CDocumentCheck&) = delete;
  CDocumentCheck& operator=(const CDocumentCheck&) = delete;
  // Waits for a check still running (it only reads the file).
  ~CDocumentCheck();

  // Starts checking `path`; a check still running for an earlier path is
  // left to finish and its result is dropped.
  // A protected document opens with `password` (the worker keeps a copy,
  // wiped when it ends).
  void Start(const std::string& path, const std::string& password = {});
  // True, once, when the latest check has finished; `report` receives it.
  bool TakeResult(FileReport& report);
  // Waits for the latest check and returns its result (Last() when none runs).
  const FileReport& Wait();
  bool Running() const { return pending_.valid(); }
  // The last result taken (empty until then).
  const FileReport& Last() const { return last_; }

 private:
  std::future<FileReport> pending_;
  std::vector<std::future<FileReport>> dropped_;  // superseded, left to finish
  FileReport last_;
};
