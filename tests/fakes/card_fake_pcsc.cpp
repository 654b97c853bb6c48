// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fakes/card_fake_pcsc.h"

#include <cstring>

namespace {

FakePcscState g_state;
int g_handleTag;  // its address stands for the library handle

LONG FakeEstablish(DWORD scope, LPCVOID, LPCVOID, LPSCARDCONTEXT context) {
  g_state.scopesTried.push_back(scope);
  const LONG rv = scope == SCARD_SCOPE_SYSTEM ? g_state.establishSystem : g_state.establishUser;
  // The handle is written on success only and is numbered by attempts, not successes: if the
  // system scope fails and the user scope then succeeds, the context is 0x1002.
  if (rv == SCARD_S_SUCCESS) {
    *context = 0x1000 + static_cast<LONG>(g_state.scopesTried.size());
    ++g_state.openContexts;
  }
  return rv;
}

LONG FakeRelease(SCARDCONTEXT) {
  --g_state.openContexts;
  return SCARD_S_SUCCESS;
}

LONG FakeList(SCARDCONTEXT, LPCSTR, LPSTR buffer, LPDWORD length) {
  if (g_state.listResult != SCARD_S_SUCCESS) return g_state.listResult;
  // A null buffer is the size query of the two-call pattern; the length counts bytes, including
  // the NULs inside the multi-string.
  if (buffer == nullptr) {
    *length = static_cast<DWORD>(g_state.readers.size());
    return SCARD_S_SUCCESS;
  }
  std::memcpy(buffer, g_state.readers.data(), g_state.readers.size());
  *length = static_cast<DWORD>(g_state.readers.size());
  return SCARD_S_SUCCESS;
}

LONG FakeConnect(SCARDCONTEXT, LPCSTR reader, DWORD, DWORD, LPSCARDHANDLE card, LPDWORD protocol) {
  if (g_state.connectResult != SCARD_S_SUCCESS) return g_state.connectResult;
  g_state.connectedReader = reader;
  *card = 0x2000;
  *protocol = SCARD_PROTOCOL_T1;
  ++g_state.openCards;
  return SCARD_S_SUCCESS;
}

LONG FakeDisconnect(SCARDHANDLE, DWORD) {
  --g_state.openCards;
  return SCARD_S_SUCCESS;
}

LONG FakeTransmit(SCARDHANDLE, const SCARD_IO_REQUEST*, LPCBYTE send, DWORD sendLength, SCARD_IO_REQUEST*,
                  LPBYTE receive, LPDWORD receiveLength) {
  if (g_state.card == nullptr) return static_cast<LONG>(SCARD_W_REMOVED_CARD);
  Bytes response;
  const int32_t rv = g_state.card->Transmit(Bytes(send, send + sendLength), response);
  if (rv != 0) return rv;
  if (!response.empty()) std::memcpy(receive, response.data(), response.size());
  *receiveLength = static_cast<DWORD>(response.size());
  return SCARD_S_SUCCESS;
}

LONG FakeStatus(SCARDHANDLE, LPSTR, LPDWORD, LPDWORD, LPDWORD protocol, LPBYTE atr, LPDWORD atrLength) {
  *protocol = SCARD_PROTOCOL_T1;
  if (!g_state.atr.empty()) std::memcpy(atr, g_state.atr.data(), g_state.atr.size());
  *atrLength = static_cast<DWORD>(g_state.atr.size());
  return SCARD_S_SUCCESS;
}

void* FakeOpen(const char* name) {
  g_state.librariesTried.push_back(name);
  return g_state.libraryPresent ? &g_handleTag : nullptr;
}

void* FakeSymbol(void*, const char* name) {
  const std::string symbol = name;
  // Tested before the table, so a test can hide an entry point that is implemented here.
  if (g_state.missingSymbols.count(symbol) != 0) return nullptr;
  if (symbol == "SCardEstablishContext") return reinterpret_cast<void*>(&FakeEstablish);
  if (symbol == "SCardReleaseContext") return reinterpret_cast<void*>(&FakeRelease);
  if (symbol == "SCardListReaders") return reinterpret_cast<void*>(&FakeList);
  if (symbol == "SCardConnect") return reinterpret_cast<void*>(&FakeConnect);
  if (symbol == "SCardDisconnect") return reinterpret_cast<void*>(&FakeDisconnect);
  if (symbol == "SCardTransmit") return reinterpret_cast<void*>(&FakeTransmit);
  if (symbol == "SCardStatus") return reinterpret_cast<void*>(&FakeStatus);
  return nullptr;
}

}  // namespace

FakePcscState& InstallFakePcsc() {
  // Assigned in place, so references from earlier calls stay valid and see the fresh state.
  g_state = FakePcscState{};
  ResetPcscBindingForTest({FakeOpen, FakeSymbol});
  return g_state;
}

FakePcscState& FakePcsc() { return g_state; }

void RestoreRealPcsc() { ResetPcscBindingForTest(SystemLibraryLoader()); }

// Each name gets a NUL and one more ends the list: {"A", "BC"} becomes A, NUL, B, C, NUL, NUL, six
// bytes. An empty list gives a single NUL.
std::string MultiString(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    text += name;
    text.push_back('\0');
  }
  text.push_back('\0');
  return text;
}
