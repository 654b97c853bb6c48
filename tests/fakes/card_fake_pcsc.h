// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stand-in for the pcsc-lite library behind the binding's loader seam:
// the same candidate list is walked, and the seven entry points answer from
// this state. The card in the reader is any CardTransport.
#include <set>
#include <string>
#include <vector>

#include "card/card_channel.h"
#include "card/pcsc_binding.h"

struct FakePcscState {
  bool libraryPresent = true;
  std::set<std::string> missingSymbols;
  std::vector<std::string> librariesTried;
  std::vector<DWORD> scopesTried;
  LONG establishSystem = SCARD_S_SUCCESS;
  LONG establishUser = SCARD_S_SUCCESS;
  std::string readers;  // multi-string, NULs included
  LONG listResult = SCARD_S_SUCCESS;
  LONG connectResult = SCARD_S_SUCCESS;
  std::string connectedReader;
  Bytes atr;
  CardTransport* card = nullptr;
  int openContexts = 0;
  int openCards = 0;
};

// Installs the fake (fresh state) and returns its state.
FakePcscState& InstallFakePcsc();
FakePcscState& FakePcsc();
// Back to dlopen of the real library.
void RestoreRealPcsc();
// Two reader names as a PC/SC multi-string.
std::string MultiString(const std::vector<std::string>& names);
