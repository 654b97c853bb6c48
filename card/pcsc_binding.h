// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Run-time binding to the pcsc-lite client library. The library is opened
// with dlopen on first use, once per process; when it is missing or lacks an
// entry point, every wrapper answers SCARD_E_NO_SERVICE, so the program runs
// without it and the error texts say what to install.
#include <PCSC/winscard.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/library_loader.h"

// PC/SC result codes as signed 32-bit values (pcsc-lite's pcsclite.h).
constexpr int32_t kScardSuccess = 0;
constexpr int32_t kScardENoService = static_cast<int32_t>(0x8010001DU);
constexpr int32_t kScardEServiceStopped = static_cast<int32_t>(0x8010001EU);
constexpr int32_t kScardEUnknownReader = static_cast<int32_t>(0x80100009U);
constexpr int32_t kScardEReaderUnsupported = static_cast<int32_t>(0x8010001AU);
constexpr int32_t kScardWUnresponsiveCard = static_cast<int32_t>(0x80100066U);
constexpr int32_t kScardWUnpoweredCard = static_cast<int32_t>(0x80100067U);
constexpr int32_t kScardWRemovedCard = static_cast<int32_t>(0x80100069U);
constexpr int32_t kScardENoSmartcard = static_cast<int32_t>(0x8010000CU);
constexpr int32_t kScardESharingViolation = static_cast<int32_t>(0x8010000BU);

// The library names tried, in this order; the first that opens is used.
inline constexpr std::array<const char*, 3> kPcscLibraryCandidates = {"libpcsclite.so.1", "libpcsclite.so",
                                                                      "pcsc-lite"};

// The process-wide table of entry points; each null when not found.
struct PcscBinding {
  bool loadAttempted = false;
  void* library = nullptr;
  decltype(&SCardEstablishContext) establishContext = nullptr;
  decltype(&SCardReleaseContext) releaseContext = nullptr;
  decltype(&SCardListReaders) listReaders = nullptr;
  decltype(&SCardConnect) connect = nullptr;
  decltype(&SCardDisconnect) disconnect = nullptr;
  decltype(&SCardTransmit) transmit = nullptr;
  decltype(&SCardStatus) status = nullptr;
  std::string loadError;
};

// The binding, loaded on the first call (every wrapper calls it first).
const PcscBinding& Pcsc();

// Test seam: forgets the binding (without closing anything) and makes the
// next use load it again through `loader`, over the same candidate list.
void ResetPcscBindingForTest(const LibraryLoader& loader);

bool PcscAvailable();
std::string PcscLoadError();
std::string PcscServiceHint();

// Scope SCARD_SCOPE_SYSTEM falls back once to SCARD_SCOPE_USER. On failure
// `context` is 0.
int32_t PcscEstablishContext(DWORD scope, SCARDCONTEXT& context);
int32_t PcscReleaseContext(SCARDCONTEXT context);
// Shared mode, T=0 or T=1. On failure both outputs are 0.
int32_t PcscConnect(SCARDCONTEXT context, const std::string& reader, SCARDHANDLE& card, DWORD& protocol);
// Leaves the card powered and untouched.
int32_t PcscDisconnect(SCARDHANDLE card);
// The card's ATR as upper-case hexadecimal (at most 36 bytes).
int32_t PcscStatus(SCARDHANDLE card, std::string& atrHex, DWORD& protocol);
// One exchange; `response` holds the card's answer including SW1 SW2.
int32_t PcscTransmit(SCARDHANDLE card, DWORD protocol, const Bytes& command, Bytes& response);
// The reader names of the multi-string, in order, empty pieces skipped.
int32_t PcscListReaderNames(SCARDCONTEXT context, std::vector<std::string>& names);
// Splits a PC/SC multi-string (names separated by NUL, ended by two NULs).
std::vector<std::string> SplitMultiString(const char* text, size_t length);
