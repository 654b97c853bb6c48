// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/pcsc_binding.h"

#include "card/texts.h"
#include "crypto/hex.h"

namespace {

// Sizes of the fixed buffers handed to pcsc-lite.
constexpr DWORD kReaderNameBufferSize = 512;
// An ATR has at most 33 bytes by ISO/IEC 7816-3, so this holds a complete one.
constexpr DWORD kAtrBufferSize = 36;
constexpr DWORD kResponseBufferSize = 65536;

constexpr DWORD kShareShared = SCARD_SHARE_SHARED;                            // 2
constexpr DWORD kPreferredProtocols = SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1;  // 3
constexpr DWORD kLeaveCard = SCARD_LEAVE_CARD;                                // 0

// A variable and not a constant, so that ResetPcscBindingForTest can put another loader in its
// place before the next Load.
LibraryLoader g_loader = SystemLibraryLoader();
PcscBinding g_binding;

// pcsc-lite's LONG is wider than 32 bits on LP64; codes are compared as
// their low 32 bits.
int32_t Code32(LONG code) { return static_cast<int32_t>(static_cast<uint32_t>(code & 0xFFFFFFFF)); }

// `complete` is only ever cleared here, so one missing symbol marks the whole binding while the
// remaining ones are still looked up.
template <typename Fn>
void Bind(Fn& entry, const char* name, bool& complete) {
  if (!BindSymbol(g_loader, g_binding.library, name, entry)) complete = false;
}

void Load() {
  if (g_binding.loadAttempted) return;
  // Set before the attempt, so a failed load is remembered too: a library installed later is not
  // noticed until the binding is reset.
  g_binding.loadAttempted = true;
  g_binding.library = OpenFirstLibrary(g_loader, kPcscLibraryCandidates);
  if (g_binding.library == nullptr) {
    g_binding.loadError = card_text::kNoPcscLibrary;
    return;
  }
  bool complete = true;
  Bind(g_binding.establishContext, "SCardEstablishContext", complete);
  Bind(g_binding.releaseContext, "SCardReleaseContext", complete);
  Bind(g_binding.listReaders, "SCardListReaders", complete);
  Bind(g_binding.connect, "SCardConnect", complete);
  Bind(g_binding.disconnect, "SCardDisconnect", complete);
  Bind(g_binding.transmit, "SCardTransmit", complete);
  Bind(g_binding.status, "SCardStatus", complete);
  // The entries that were found stay in the table. Each wrapper tests just the pointer it is about
  // to call, whereas PcscAvailable goes by loadError.
  if (!complete) g_binding.loadError = card_text::kPcscIncomplete;
}

}  // namespace

const PcscBinding& Pcsc() {
  Load();
  return g_binding;
}

void ResetPcscBindingForTest(const LibraryLoader& loader) {
  g_loader = loader;
  g_binding = PcscBinding{};
}

// Speaks of the library and its entry points only; the service behind it may still be stopped,
// which shows when a context is established.
bool PcscAvailable() { return Pcsc().library != nullptr && Pcsc().loadError.empty(); }
std::string PcscLoadError() { return Pcsc().loadError; }
std::string PcscServiceHint() { return card_text::kPcscServiceHint; }

int32_t PcscEstablishContext(DWORD scope, SCARDCONTEXT& context) {
  context = 0;
  const PcscBinding& b = Pcsc();
  if (b.establishContext == nullptr) return kScardENoService;
  int32_t code = Code32(b.establishContext(scope, nullptr, nullptr, &context));
  // The code returned is then that of the user scope, and the first failure is not reported. The
  // handle is cleared before the retry and after a failure, so no value from a failed call gets
  // out.
  if (code != kScardSuccess && scope == SCARD_SCOPE_SYSTEM) {
    context = 0;
    code = Code32(b.establishContext(SCARD_SCOPE_USER, nullptr, nullptr, &context));
  }
  if (code != kScardSuccess) context = 0;
  return code;
}

int32_t PcscReleaseContext(SCARDCONTEXT context) {
  // 0 stands for no context, the value PcscEstablishContext leaves on failure, so cleaning up
  // after a failure is a success without a call.
  if (context == 0) return kScardSuccess;
  const PcscBinding& b = Pcsc();
  if (b.releaseContext == nullptr) return kScardENoService;
  return Code32(b.releaseContext(context));
}

int32_t PcscConnect(SCARDCONTEXT context, const std::string& reader, SCARDHANDLE& card, DWORD& protocol) {
  card = 0;
  protocol = 0;
  const PcscBinding& b = Pcsc();
  if (b.connect == nullptr) return kScardENoService;
  const int32_t code =
      Code32(b.connect(context, reader.c_str(), kShareShared, kPreferredProtocols, &card, &protocol));
  // Callers take a handle of 0 for no card, as PcscDisconnect and PcscCardTransport::Connected do,
  // so nothing a failed call wrote may remain.
  if (code != kScardSuccess) {
    card = 0;
    protocol = 0;
  }
  return code;
}

int32_t PcscDisconnect(SCARDHANDLE card) {
  if (card == 0) return kScardSuccess;
  const PcscBinding& b = Pcsc();
  if (b.disconnect == nullptr) return kScardENoService;
  return Code32(b.disconnect(card, kLeaveCard));
}

int32_t PcscStatus(SCARDHANDLE card, std::string& atrHex, DWORD& protocol) {
  atrHex.clear();
  protocol = 0;
  const PcscBinding& b = Pcsc();
  if (b.status == nullptr) return kScardENoService;
  char readerName[kReaderNameBufferSize] = {};
  DWORD readerLength = kReaderNameBufferSize;
  DWORD state = 0;
  unsigned char atr[kAtrBufferSize] = {};
  DWORD atrLength = kAtrBufferSize;
  const int32_t code = Code32(b.status(card, readerName, &readerLength, &state, &protocol, atr, &atrLength));
  if (code != kScardSuccess) return code;
  if (atrLength == 0) return kScardSuccess;
  // The length comes from the library; the cap keeps HexEncode inside `atr`.
  if (atrLength > kAtrBufferSize) atrLength = kAtrBufferSize;
  atrHex = HexEncode(atr, atrLength);
  return kScardSuccess;
}

int32_t PcscTransmit(SCARDHANDLE card, DWORD protocol, const Bytes& command, Bytes& response) {
  response.clear();
  // There is nothing to send, so the card is not touched and the caller gets an error with an
  // empty response.
  if (command.empty()) return kScardENoService;
  const PcscBinding& b = Pcsc();
  if (b.transmit == nullptr) return kScardENoService;
  // Must name the protocol that PcscConnect reported, since T=0 and T=1 carry a command
  // differently.
  SCARD_IO_REQUEST sendHeader{protocol, sizeof(SCARD_IO_REQUEST)};
  // 64 KiB are taken from the heap and not the stack, afresh for each exchange.
  std::vector<unsigned char> buffer(kResponseBufferSize);
  DWORD received = kResponseBufferSize;
  const int32_t code =
      Code32(b.transmit(card, &sendHeader, command.data(), static_cast<DWORD>(command.size()), nullptr,
                        buffer.data(), &received));
  if (code != kScardSuccess) return code;
  // Caps the reported length at the buffer, so that the copy below cannot run past its end.
  if (received > kResponseBufferSize) received = kResponseBufferSize;
  response.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(received));
  return kScardSuccess;
}

std::vector<std::string> SplitMultiString(const char* text, size_t length) {
  std::vector<std::string> names;
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    // The end is tested first, so text[length] is never read, and a last name without a NUL is
    // still taken. "A\0B\0\0" with length 5 gives A and B: the pieces that start at 4 and 5 are
    // empty and dropped.
    if (i == length || text[i] == '\0') {
      if (i > start) names.emplace_back(text + start, i - start);
      start = i + 1;
    }
  }
  return names;
}

int32_t PcscListReaderNames(SCARDCONTEXT context, std::vector<std::string>& names) {
  names.clear();
  const PcscBinding& b = Pcsc();
  if (b.listReaders == nullptr) return kScardENoService;
  DWORD length = 0;
  // The first call passes no buffer and only asks for the size; the second fills a buffer of that
  // size.
  int32_t code = Code32(b.listReaders(context, nullptr, nullptr, &length));
  if (code != kScardSuccess) return code;
  if (length == 0) return kScardSuccess;
  std::vector<char> buffer(length);
  code = Code32(b.listReaders(context, nullptr, buffer.data(), &length));
  // A reader plugged in between the two calls can make the list outgrow the buffer; the call then
  // fails, and its code is returned with `names` empty.
  if (code != kScardSuccess) return code;
  if (length == 0) return kScardSuccess;
  if (length < buffer.size()) buffer.resize(length);
  names = SplitMultiString(buffer.data(), buffer.size());
  return kScardSuccess;
}
