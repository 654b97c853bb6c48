// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Smart card readers: listing, contact/contactless classification by name,
// the preselected reader, and one open card connection.
#include <string>
#include <vector>

#include "card/pcsc_binding.h"
#include "card/reader_kind.h"
// All readers, listed in a context of its own. An empty list comes with a
// message for the user.
std::vector<std::string> EnumerateReaders(std::string& message);

// An open PC/SC session with one card. Closing (also on destruction)
// disconnects leaving the card powered, then releases the context.
struct CardConnection {
  SCARDCONTEXT context = 0;
  SCARDHANDLE card = 0;
  DWORD protocol = 0;

  CardConnection() = default;
  CardConnection(const CardConnection&) = delete;
  CardConnection& operator=(const CardConnection&) = delete;
  ~CardConnection() { Close(); }
  void Close();
};

// Opens `connection` to the card in `readerName`; empty on success, else the
// message for the user (and the connection holds nothing).
std::string OpenCardConnection(CardConnection& connection, const std::string& readerName);
