// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/document_check.h"

#include "base/wipe.h"

#include <chrono>
#include <ctime>

CDocumentCheck::~CDocumentCheck() {
  if (pending_.valid()) pending_.wait();
  for (std::future<FileReport>& check : dropped_) check.wait();
}

void CDocumentCheck::Start(const std::string& path, const std::string& password) {
  // A future of std::async waits in its destructor: only finished ones go.
  std::erase_if(dropped_, [](const std::future<FileReport>& check) {
    return check.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  if (pending_.valid()) dropped_.push_back(std::move(pending_));
  pending_ = std::async(std::launch::async, [path, secret = std::string(password)]() mutable {
    struct WipeAtEnd {
      std::string& secret;
      ~WipeAtEnd() { Wipe(secret); }
    } wipe{secret};
    // The trust anchors are read for each document, so that a certificate
    // added to the user's folder counts at the next opening.
    const TrustStore store = LoadTrustStore({});
    return VerifyPdfFile(path, store, static_cast<int64_t>(std::time(nullptr)), secret);
  });
}

const FileReport& CDocumentCheck::Wait() {
  if (pending_.valid()) last_ = pending_.get();
  return last_;
}

bool CDocumentCheck::TakeResult(FileReport& report) {
  if (!pending_.valid() || pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return false;
  last_ = pending_.get();
  report = last_;
  return true;
}
