// SPDX-License-Identifier: GPL-3.0-or-later
#include "token/pkcs11_tokens.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "base/library_loader.h"
#include "base/wipe.h"
#include "crypto/digest.h"
#include "crypto/ecdsa.h"
#include "crypto/hex.h"
#include "crypto/sha256.h"
#include "token/texts.h"

// Last: its compatibility names are macros (value, count, reserved, ...).
#include <p11-kit/p11-kit.h>

namespace {

// Lists the certificates on PKCS#11 tokens and NSS databases and signs with their private keys. A
// source is loaded as one module object, which owns the initialisation; listing reads its tokens
// into plain copies, so the module can be dropped afterwards. Signing keeps its module alive,
// finds the token again by label and serial number, opens a session, logs in if the token wants
// it, then looks up the key by its ID. The mechanism list read while opening decides what each
// signature sends to the token. Sessions must be closed before their module is finalised, and a
// login has to come after opening.
constexpr size_t kPssSalt = 32;  // RFC 4056 3.1, SHA-256

// PKCS#11 info fields have a fixed width and are padded with blanks, without a terminating zero,
// so the length must come from the caller. A 32-byte label holding "Card" and 28 blanks becomes
// "Card"; blanks at the front or inside stay.
std::string Trimmed(const unsigned char* text, size_t length) {
  std::string out(reinterpret_cast<const char*>(text), length);
  while (!out.empty() && (out.back() == ' ' || out.back() == '\0')) out.pop_back();
  return out;
}

// Writes the low 32 bits as eight hex digits, highest first: CKR_PIN_INCORRECT (0xA0) gives
// "0x000000A0". That is 10 characters and the terminator, well within the buffer.
std::string Code(CK_RV rv) {
  char text[24];
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  for (int shift = 28; shift >= 0; shift -= 4) hex.push_back(digits[(rv >> shift) & 0xF]);
  std::snprintf(text, sizeof text, "0x%s", hex.c_str());
  return text;
}

// A token may set several of these flags together, so the gravest is tested first: count-low along
// with final-try yields FinalTry.
PinState StateOf(CK_FLAGS flags) {
  if (flags & CKF_USER_PIN_LOCKED) return PinState::Locked;
  if (flags & CKF_USER_PIN_FINAL_TRY) return PinState::FinalTry;
  if (flags & CKF_USER_PIN_COUNT_LOW) return PinState::CountLow;
  return PinState::Ok;
}

// NSS's parameter syntax quotes with '' and escapes with a backslash.
std::string NssQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // The backslash goes in front of the character it protects: o'b becomes 'o\'b'. Without it a
    // quote in a folder name would end the value early and the rest would be read as further
    // parameters.
    if (c == '\'' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "'";
}

// One module, loaded and initialised; finalised and released with it.
class Module {
 public:
  Module() = default;
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  // A null table means that nothing was loaded or that loading failed, so there is nothing to end.
  // The two load paths need different endings: p11-kit counts the users of a module it manages,
  // while softoken was initialised directly and is finalised directly.
  ~Module() {
    if (functions_ == nullptr) return;
    if (managed_) {
      p11_kit_module_finalize(functions_);
      p11_kit_module_release(functions_);
    } else {
      functions_->C_Finalize(nullptr);
    }
  }

  // A module file, through p11-kit (which also shares one initialisation
  // with the registered modules of this process).
  bool LoadPath(const std::string& path, std::string& error) {
    functions_ = p11_kit_module_load(path.c_str(), 0);
    if (functions_ == nullptr) {
      error = token_text::ModuleNotLoaded(path, p11_kit_message() ? p11_kit_message() : "");
      return false;
    }
    if (p11_kit_module_initialize(functions_) != CKR_OK) {
      error = token_text::ModuleNotLoaded(path, p11_kit_message() ? p11_kit_message() : "");
      // Initialisation failed, so the module is released without being finalised; clearing the
      // pointer keeps the destructor from doing either again.
      p11_kit_module_release(functions_);
      functions_ = nullptr;
      return false;
    }
    // Set only after initialisation has succeeded; from here on the destructor goes through
    // p11-kit.
    managed_ = true;
    path_ = path;
    return true;
  }

  // NSS's softoken on one database folder, read-only: C_Initialize takes the
  // configuration string, which p11-kit cannot pass.
  bool LoadNss(const std::string& folder, std::string& error) {
    const LibraryLoader loader = SystemLibraryLoader();
    static const char* const kNames[] = {"libsoftokn3.so", "nss/libsoftokn3.so"};
    void* library = OpenFirstLibrary(loader, kNames);
    CK_C_GetFunctionList getList = nullptr;
    // The conditions run left to right and stop at the first failure: the library is opened before
    // its symbol is bound, and the symbol is bound before it is called. One message covers all of
    // these failures.
    if (library == nullptr || !BindSymbol(loader, library, "C_GetFunctionList", getList) ||
        getList(&functions_) != CKR_OK || functions_ == nullptr) {
      functions_ = nullptr;
      error = token_text::kNoSoftoken;
      return false;
    }
    // The "sql:" prefix selects the database format kept in cert9.db, the file that HasCertDb
    // looks for. The folder is quoted together with its prefix, so blanks in it do not split the
    // parameter.
    const std::string config = "configdir=" + NssQuoted("sql:" + folder) +
                               " certPrefix='' keyPrefix='' secmod='secmod.db' flags='readOnly,noModDB'";
    CK_C_INITIALIZE_ARGS args{};
    // Lets the module use the system's own locks, since no mutex callbacks are supplied.
    args.flags = CKF_OS_LOCKING_OK;
    // softoken reads its parameters through the reserved pointer. The string is a local that lives
    // until C_Initialize has returned.
    args.pReserved = const_cast<char*>(config.c_str());
    const CK_RV rv = functions_->C_Initialize(&args);
    if (rv != CKR_OK) {
      // C_Finalize must not follow a failed C_Initialize, so the destructor has to find a null
      // table.
      functions_ = nullptr;
      error = token_text::StoreNotOpened(folder, Code(rv));
      return false;
    }
    nssFolder_ = folder;
    return true;
  }

  CK_FUNCTION_LIST* Functions() const { return functions_; }
  const std::string& Path() const { return path_; }
  const std::string& NssFolder() const { return nssFolder_; }

 private:
  CK_FUNCTION_LIST* functions_ = nullptr;
  bool managed_ = false;
  std::string path_, nssFolder_;
};

// Asks first for the count and then for the slots themselves; CK_TRUE leaves out empty readers. If
// a token appears between the calls and the buffer is too small, the second call fails and the
// result is empty; if one leaves, the vector shrinks to the new count.
std::vector<CK_SLOT_ID> SlotsWithToken(CK_FUNCTION_LIST* f) {
  CK_ULONG n = 0;
  if (f->C_GetSlotList(CK_TRUE, nullptr, &n) != CKR_OK || n == 0) return {};
  std::vector<CK_SLOT_ID> slots(n);
  if (f->C_GetSlotList(CK_TRUE, slots.data(), &n) != CKR_OK) return {};
  slots.resize(n);
  return slots;
}

// Reads the length first, then the value into a buffer of that size. An empty result stands alike
// for an attribute that is absent, withheld, empty or failed to read, so callers can't tell these
// apart.
Bytes Attribute(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                CK_ATTRIBUTE_TYPE type) {
  CK_ATTRIBUTE attribute{type, nullptr, 0};
  if (f->C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK ||
      attribute.ulValueLen == CK_UNAVAILABLE_INFORMATION || attribute.ulValueLen == 0)
    return {};
  Bytes out(attribute.ulValueLen);
  attribute.pValue = out.data();
  if (f->C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK) return {};
  // The second call reports the length actually written, which may be smaller than the one
  // announced.
  out.resize(attribute.ulValueLen);
  return out;
}

// Collects the handles and ends the search before returning. A session allows one search at a
// time, so callers can start another, or read attributes, as soon as they have the result.
std::vector<CK_OBJECT_HANDLE> FindObjects(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE session,
                                          CK_ATTRIBUTE* pattern, CK_ULONG patternLength) {
  std::vector<CK_OBJECT_HANDLE> found;
  if (f->C_FindObjectsInit(session, pattern, patternLength) != CKR_OK) return found;
  CK_OBJECT_HANDLE batch[32];
  CK_ULONG got = 0;
  while (f->C_FindObjects(session, batch, 32, &got) == CKR_OK && got > 0) {
    found.insert(found.end(), batch, batch + got);
    // The test follows the insertion: with full batches of 32, 128 batches make 4096 and go on,
    // and the 129th makes 4128 and stops.
    if (found.size() > 4096) break;  // a token listing more objects than this is not a key store
  }
  // Also reached when C_FindObjects fails, so that the session is free for the next search;
  // handles found until then are kept.
  f->C_FindObjectsFinal(session);
  return found;
}

// Same two calls as for the slots. An empty list makes every Offers test false, and Sign then
// reports that no mechanism fits.
std::vector<CK_MECHANISM_TYPE> Mechanisms(CK_FUNCTION_LIST* f, CK_SLOT_ID slot) {
  CK_ULONG n = 0;
  if (f->C_GetMechanismList(slot, nullptr, &n) != CKR_OK || n == 0) return {};
  std::vector<CK_MECHANISM_TYPE> list(n);
  if (f->C_GetMechanismList(slot, list.data(), &n) != CKR_OK) return {};
  list.resize(n);
  return list;
}

bool Offers(const std::vector<CK_MECHANISM_TYPE>& list, CK_MECHANISM_TYPE mechanism) {
  return std::find(list.begin(), list.end(), mechanism) != list.end();
}

// Appends one listing for each token that can be read and opened, even if it has no usable
// certificate. A token whose information or session can't be had is passed over without a message.
void ListModule(const Module& module, std::vector<TokenListing>& out) {
  CK_FUNCTION_LIST* f = module.Functions();
  for (CK_SLOT_ID slot : SlotsWithToken(f)) {
    CK_TOKEN_INFO info{};
    if (f->C_GetTokenInfo(slot, &info) != CKR_OK) continue;
    TokenListing listing;
    listing.token.module = module.Path();
    listing.token.nssDirectory = module.NssFolder();
    listing.token.tokenLabel = Trimmed(info.label, sizeof info.label);
    listing.token.tokenSerial = Trimmed(info.serialNumber, sizeof info.serialNumber);
    listing.loginRequired = (info.flags & CKF_LOGIN_REQUIRED) != 0;
    listing.protectedPath = (info.flags & CKF_PROTECTED_AUTHENTICATION_PATH) != 0;
    listing.pin = StateOf(info.flags);
    const std::vector<CK_MECHANISM_TYPE> mechanisms = Mechanisms(f, slot);
    // Needs both halves: no PKCS#1 v1.5 mechanism and at least one PSS mechanism. A token with
    // only ECDSA therefore gives false.
    listing.rsaPssOnly =
        !Offers(mechanisms, CKM_RSA_PKCS) && !Offers(mechanisms, CKM_SHA256_RSA_PKCS) &&
        (Offers(mechanisms, CKM_RSA_PKCS_PSS) || Offers(mechanisms, CKM_SHA256_RSA_PKCS_PSS));
    CK_SESSION_HANDLE session = 0;
    // A session without CKF_RW_SESSION is read-only; PKCS#11 requires the serial flag on every
    // session.
    if (f->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session) != CKR_OK) continue;
    CK_OBJECT_CLASS keyClass = CKO_PRIVATE_KEY;
    CK_ATTRIBUTE keyPattern[] = {{CKA_CLASS, &keyClass, sizeof keyClass}};
    // Gathers the IDs of the private keys visible without a login. A key without an ID adds an
    // empty entry, which no certificate matches because those without an ID are skipped below, but
    // which still makes the set non-empty.
    std::set<Bytes> keyIds;
    for (CK_OBJECT_HANDLE key : FindObjects(f, session, keyPattern, 1))
      keyIds.insert(Attribute(f, session, key, CKA_ID));
    CK_OBJECT_CLASS certificateClass = CKO_CERTIFICATE;
    CK_CERTIFICATE_TYPE x509 = CKC_X_509;
    CK_ATTRIBUTE certificatePattern[] = {{CKA_CLASS, &certificateClass, sizeof certificateClass},
                                         {CKA_CERTIFICATE_TYPE, &x509, sizeof x509}};
    for (CK_OBJECT_HANDLE object : FindObjects(f, session, certificatePattern, 2)) {
      TokenCertificate certificate;
      certificate.place = listing.token;
      certificate.place.keyId = Attribute(f, session, object, CKA_ID);
      if (certificate.place.keyId.empty()) continue;
      // Private keys stay hidden until the login on most tokens: then the
      // certificate's CKA_ID is taken at its word, and signing says so when
      // no key answers to it.
      certificate.keyConfirmed = keyIds.count(certificate.place.keyId) != 0;
      // An unmatched certificate stays only if the token wants a login and showed no private key
      // at all. With keys 01 and 02 visible, a certificate with ID 03, such as an issuer's, is
      // dropped; with none visible before the login, it is kept as unconfirmed.
      if (!certificate.keyConfirmed && !(listing.loginRequired && keyIds.empty())) continue;
      certificate.der = Attribute(f, session, object, CKA_VALUE);
      const Bytes label = Attribute(f, session, object, CKA_LABEL);
      certificate.label.assign(label.begin(), label.end());
      if (!certificate.der.empty()) listing.certificates.push_back(std::move(certificate));
    }
    f->C_CloseSession(session);
    out.push_back(std::move(listing));
  }
}

// stat follows symbolic links, so a link to a folder counts as one; a path that can't be read
// counts as none.
bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool HasCertDb(const std::string& folder) {
  struct stat info {};
  return stat((folder + "/cert9.db").c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// Ok leaves the switch and gets the empty text, so the result is never null and can be put into a
// message as it is.
const char* PinStateText(PinState state) {
  switch (state) {
    case PinState::Locked: return token_text::kPinLocked;
    case PinState::FinalTry: return token_text::kFinalTry;
    case PinState::CountLow: return token_text::kCountLow;
    case PinState::Ok: break;
  }
  return "";
}

namespace {

// Loads each source in turn and hands it to `visit` (loaded), which returns
// true to stop there and keep the module in `kept`.
void VisitSources(const TokenSources& sources, std::vector<std::string>& problems,
                  const std::function<bool(Module&)>& visit, std::unique_ptr<Module>* kept) {
  // Keeps the first mention of a source. The "nss:" prefix separates a folder from a module file
  // with the same path. Paths are compared as text, so two spellings of one file count as two
  // sources.
  std::set<std::string> seen;
  // What the user names comes before what the system registers.
  std::vector<std::string> paths = sources.modules;
  if (sources.registered) {
    // These modules are loaded here just to learn their file names, and are not initialised. Each
    // is loaded again by path when its turn comes.
    if (CK_FUNCTION_LIST** registered = p11_kit_modules_load(nullptr, 0)) {
      for (CK_FUNCTION_LIST** m = registered; *m != nullptr; ++m) {
        if (char* file = p11_kit_module_get_filename(*m)) {
          paths.push_back(file);
          // p11-kit allocates the name for the caller, who must free it; the vector holds its own
          // copy.
          std::free(file);
        }
      }
      p11_kit_modules_release(registered);
    }
  }
  std::vector<std::pair<std::string, bool>> all;  // path or folder, is NSS
  for (const std::string& path : paths) all.emplace_back(path, false);
  for (const std::string& folder : sources.nssFolders) all.emplace_back(folder, true);
  for (const auto& [where, nss] : all) {
    if (!seen.insert((nss ? "nss:" : "") + where).second) continue;
    // Unless it is moved to `kept`, the module dies at the end of this turn, which finalises it
    // before the next source is loaded.
    auto module = std::make_unique<Module>();
    std::string error;
    if (!(nss ? module->LoadNss(where, error) : module->LoadPath(where, error))) {
      // A source that fails to load doesn't stop the others.
      problems.push_back(error);
      continue;
    }
    if (visit(*module)) {
      // Handing over ownership keeps the initialisation alive for the caller; with a null `kept`
      // the module ends on return.
      if (kept != nullptr) *kept = std::move(module);
      return;
    }
  }
}

}  // namespace

std::vector<TokenListing> ListTokens(const TokenSources& sources, std::vector<std::string>& problems) {
  std::vector<TokenListing> out;
  VisitSources(
      sources, problems,
      [&out](Module& module) {
        ListModule(module, out);
        // Never stops early, so all sources are visited. The listings hold copies and outlive
        // their modules.
        return false;
      },
      nullptr);
  return out;
}

std::vector<std::string> FindNssFolders() {
  std::vector<std::string> folders;
  const char* home = std::getenv("HOME");
  // Without a home folder there is nowhere to look, and the result is empty.
  if (home == nullptr || *home == '\0') return folders;
  const std::string base = home;
  for (const char* profiles : {"/.mozilla/firefox", "/snap/firefox/common/.mozilla/firefox",
                               "/.var/app/org.mozilla.firefox/.mozilla/firefox"}) {
    const std::string dir = base + profiles;
    DIR* listing = opendir(dir.c_str());
    if (listing == nullptr) continue;
    std::vector<std::string> found;
    while (const dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      // Skips "." and ".." along with hidden entries.
      if (name.empty() || name[0] == '.') continue;
      const std::string folder = dir + "/" + name;
      if (IsDirectory(folder) && HasCertDb(folder)) found.push_back(folder);
    }
    closedir(listing);
    // readdir gives no fixed order. Sorting within each Firefox location keeps the result the same
    // from run to run, while the locations keep their own order.
    std::sort(found.begin(), found.end());
    folders.insert(folders.end(), found.begin(), found.end());
  }
  if (HasCertDb(base + "/.pki/nssdb")) folders.push_back(base + "/.pki/nssdb");
  return folders;
}

struct TokenSigner::State {
  // Starts as an unloaded module so that Open can load into it; OpenMatching replaces it with the
  // one that matched.
  std::unique_ptr<Module> module = std::make_unique<Module>();
  CK_SLOT_ID slot = 0;
  CK_SESSION_HANDLE session = 0;
  bool sessionOpen = false;
  // True only when this object's own C_Login succeeded, which is what entitles the destructor to
  // log out.
  bool loggedIn = false;
  CK_FLAGS flags = 0;
  std::vector<CK_MECHANISM_TYPE> mechanisms;

  // Asks the token afresh because a PIN attempt changes the counter flags. If the query fails, the
  // flags seen when the slot was found are used.
  CK_FLAGS ReadFlags() const {
    CK_TOKEN_INFO info{};
    return module->Functions()->C_GetTokenInfo(slot, &info) == CKR_OK ? info.flags : flags;
  }
};

TokenSigner::TokenSigner() : state_(std::make_unique<State>()) {}

// Logs out and closes the session while the module is still loaded; the state, and the module with
// it, is destroyed after this body. A logout ends the login for all sessions this application has
// on the token, so it is left out when the login was not made here.
TokenSigner::~TokenSigner() {
  if (state_->sessionOpen) {
    CK_FUNCTION_LIST* f = state_->module->Functions();
    if (state_->loggedIn) f->C_Logout(state_->session);
    f->C_CloseSession(state_->session);
  }
}

namespace {

// The slot of the token with this label and serial number.
bool FindSlot(CK_FUNCTION_LIST* f, const TokenKeyPlace& place, CK_SLOT_ID& slot, CK_FLAGS& flags) {
  for (CK_SLOT_ID candidate : SlotsWithToken(f)) {
    CK_TOKEN_INFO info{};
    if (f->C_GetTokenInfo(candidate, &info) != CKR_OK) continue;
    // Both sides were trimmed in the same way, so a place taken from a listing matches its token
    // again. If two tokens share label and serial number, the first slot wins.
    if (Trimmed(info.label, sizeof info.label) != place.tokenLabel ||
        Trimmed(info.serialNumber, sizeof info.serialNumber) != place.tokenSerial)
      continue;
    slot = candidate;
    flags = info.flags;
    return true;
  }
  return false;
}

}  // namespace

// A non-empty NSS folder decides the kind of source, and the module path is then ignored. After a
// failure past loading, the module stays loaded until the signer is destroyed.
bool TokenSigner::Open(const TokenKeyPlace& place, std::string& error) {
  State& s = *state_;
  const bool loaded = place.nssDirectory.empty() ? s.module->LoadPath(place.module, error)
                                                 : s.module->LoadNss(place.nssDirectory, error);
  if (!loaded) return false;
  CK_FUNCTION_LIST* f = s.module->Functions();
  if (!FindSlot(f, place, s.slot, s.flags)) {
    error = token_text::TokenMissing(place.tokenLabel);
    return false;
  }
  s.mechanisms = Mechanisms(f, s.slot);
  const CK_RV rv = f->C_OpenSession(s.slot, CKF_SERIAL_SESSION, nullptr, nullptr, &s.session);
  if (rv != CKR_OK) {
    error = token_text::Failed(token_text::kStepOpen, Code(rv));
    return false;
  }
  // Set only after success, so the destructor never closes a handle that was not opened.
  s.sessionOpen = true;
  return true;
}

bool TokenSigner::OpenMatching(const TokenSources& sources,
                               const std::function<bool(const TokenListing&, const TokenCertificate&)>& match,
                               TokenListing& token, TokenCertificate& found, std::string& error) {
  State& s = *state_;
  std::vector<std::string> problems;
  bool matched = false;
  VisitSources(
      sources, problems,
      [&](Module& module) {
        std::vector<TokenListing> listed;
        ListModule(module, listed);
        for (const TokenListing& listing : listed) {
          for (const TokenCertificate& certificate : listing.certificates) {
            if (!match(listing, certificate)) continue;
            token = listing;
            found = certificate;
            // Assigns and returns true in one step: this ends the visit, and the module moves into
            // the signer's state. `token` and `found` are copies, so they survive the local list.
            return matched = true;
          }
        }
        return false;
      },
      &s.module);
  if (!matched) {
    // Joins the messages with single blanks: "A" and "B" give "A B". If no source failed, `error`
    // stays as the caller passed it.
    for (const std::string& problem : problems) error += (error.empty() ? "" : " ") + problem;
    return false;
  }
  // Must be read after the visit, which has replaced the module. Listing closed its own session,
  // so the slot is looked up again and a new one opened for signing.
  CK_FUNCTION_LIST* f = s.module->Functions();
  if (!FindSlot(f, found.place, s.slot, s.flags)) {
    error = token_text::TokenMissing(found.place.tokenLabel);
    return false;
  }
  s.mechanisms = Mechanisms(f, s.slot);
  const CK_RV rv = f->C_OpenSession(s.slot, CKF_SERIAL_SESSION, nullptr, nullptr, &s.session);
  if (rv != CKR_OK) {
    error = token_text::Failed(token_text::kStepOpen, Code(rv));
    return false;
  }
  s.sessionOpen = true;
  return true;
}

PinState TokenSigner::Pin() const { return StateOf(state_->ReadFlags()); }

// A token that wants a login but has a PIN pad gives false here, though Login must still be
// called.
bool TokenSigner::NeedsPin() const {
  const CK_FLAGS flags = state_->ReadFlags();
  return (flags & CKF_LOGIN_REQUIRED) != 0 && (flags & CKF_PROTECTED_AUTHENTICATION_PATH) == 0;
}

bool TokenSigner::ProtectedPath() const {
  return (state_->ReadFlags() & CKF_PROTECTED_AUTHENTICATION_PATH) != 0;
}

bool TokenSigner::Login(const std::string& pin, std::string& error) {
  State& s = *state_;
  if (s.loggedIn) return true;
  const CK_FLAGS flags = s.ReadFlags();
  // Success without a login: such a token shows and uses its keys without a PIN.
  if ((flags & CKF_LOGIN_REQUIRED) == 0) return true;
  if (StateOf(flags) == PinState::Locked) {
    error = token_text::kPinLocked;
    return false;
  }
  CK_FUNCTION_LIST* f = s.module->Functions();
  CK_RV rv;
  if (flags & CKF_PROTECTED_AUTHENTICATION_PATH) {
    // A null PIN tells the module to collect it through the reader's own entry.
    rv = f->C_Login(s.session, CKU_USER, nullptr, 0);
  } else {
    // Refused before the token is asked, so an empty PIN doesn't use up one of its tries.
    if (pin.empty()) {
      error = token_text::kPinNeeded;
      return false;
    }
    std::string copy = pin;  // C_Login takes a non-const pointer
    rv = f->C_Login(s.session, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(copy.data()), copy.size());
    // Wiped before the result is looked at, so the copy is gone on success and on failure alike.
    Wipe(copy);
  }
  // Already logged in (by another application sharing the module): not ours to end.
  if (rv == CKR_OK || rv == CKR_USER_ALREADY_LOGGED_IN) {
    s.loggedIn = rv == CKR_OK;
    return true;
  }
  switch (rv) {
    case CKR_PIN_INCORRECT:
      // NSS asks a master password, which has no counter.
      error = s.module->NssFolder().empty() ? token_text::WrongPin(PinStateText(Pin()))
                                            : token_text::kWrongMasterPassword;
      break;
    case CKR_PIN_LOCKED: error = token_text::kPinLocked; break;
    case CKR_PIN_LEN_RANGE: error = token_text::kPinRefused; break;
    case CKR_FUNCTION_CANCELED: error = token_text::kPinpadCancelled; break;
    default: error = token_text::Failed(token_text::kStepLogin, Code(rv)); break;
  }
  return false;
}

// Finds the private key by its ID, chooses a mechanism the token offers, and sends either the data
// or its SHA-256 digest, depending on who does the hashing. Needs an open session and, where keys
// are hidden, a login first. An empty result means failure, with the reason in `error`.
Bytes TokenSigner::Sign(const Bytes& keyId, KeyKind kind, bool pss, const Bytes& data, std::string& error) {
  State& s = *state_;
  CK_FUNCTION_LIST* f = s.module->Functions();
  Bytes id = keyId;  // the template takes a non-const pointer
  CK_OBJECT_CLASS keyClass = CKO_PRIVATE_KEY;
  CK_ATTRIBUTE pattern[] = {{CKA_CLASS, &keyClass, sizeof keyClass}, {CKA_ID, id.data(), id.size()}};
  const std::vector<CK_OBJECT_HANDLE> keys = FindObjects(f, s.session, pattern, 2);
  // Also the outcome when a listed certificate was unconfirmed and its key turns out not to be
  // there.
  if (keys.empty()) {
    error = token_text::kKeyMissing;
    return {};
  }
  const Bytes digest = Sha256(data);
  // The digest, the mask function's hash and the salt length must agree with what the verifier
  // expects; the 32-byte salt is as long as a SHA-256 digest.
  CK_RSA_PKCS_PSS_PARAMS pssParams{CKM_SHA256, CKG_MGF1_SHA256, kPssSalt};
  // CKM_RSA_PKCS is the starting value that the last branch below relies on; the other branches
  // overwrite it.
  CK_MECHANISM mechanism{CKM_RSA_PKCS, nullptr, 0};
  Bytes input;
  if (kind == KeyKind::Ec) {
    // Plain ECDSA takes the finished digest; the combined mechanism hashes for itself and must get
    // the data, or the digest would be hashed twice. The RSA branches keep the same distinction.
    if (Offers(s.mechanisms, CKM_ECDSA)) {
      mechanism.mechanism = CKM_ECDSA;
      input = digest;
    } else if (Offers(s.mechanisms, CKM_ECDSA_SHA256)) {
      mechanism.mechanism = CKM_ECDSA_SHA256;
      input = data;
    }
  } else if (pss) {
    // The mechanism only points to the parameters, which therefore have to live until C_SignInit
    // has returned.
    mechanism.pParameter = &pssParams;
    mechanism.ulParameterLen = sizeof pssParams;
    if (Offers(s.mechanisms, CKM_SHA256_RSA_PKCS_PSS)) {
      mechanism.mechanism = CKM_SHA256_RSA_PKCS_PSS;
      input = data;
    } else if (Offers(s.mechanisms, CKM_RSA_PKCS_PSS)) {
      mechanism.mechanism = CKM_RSA_PKCS_PSS;
      input = digest;
    }
  } else if (Offers(s.mechanisms, CKM_SHA256_RSA_PKCS)) {
    mechanism.mechanism = CKM_SHA256_RSA_PKCS;
    input = data;
  } else if (Offers(s.mechanisms, CKM_RSA_PKCS)) {
    // CKM_RSA_PKCS adds the padding but doesn't name the hash, so the digest is wrapped first: for
    // SHA-256 a 19-byte header and 32 bytes of digest, 51 in all.
    input = DigestInfoFor(HashKind::Sha256, digest);
  }
  // Input left empty by the branches above means that none of them found a mechanism on offer.
  if (input.empty()) {
    error = token_text::kNoMechanism;
    return {};
  }
  CK_RV rv = f->C_SignInit(s.session, &mechanism, keys.front());
  CK_ULONG length = 0;
  // With a null buffer C_Sign only reports the length needed and leaves the operation active, so
  // the second call can finish it without another C_SignInit.
  if (rv == CKR_OK) rv = f->C_Sign(s.session, input.data(), input.size(), nullptr, &length);
  Bytes signature(length);
  if (rv == CKR_OK) rv = f->C_Sign(s.session, input.data(), input.size(), signature.data(), &length);
  if (rv != CKR_OK) {
    error = token_text::Failed(token_text::kStepSign, Code(rv));
    return {};
  }
  // The first call may announce an upper bound; the second sets the true length.
  signature.resize(length);
  // PKCS#11 returns an ECDSA signature as r and s side by side, 64 bytes for a P-256 key, whereas
  // certificates and signed messages carry a DER sequence of two integers.
  if (kind == KeyKind::Ec) return EcdsaRawToDer(signature);
  return signature;
}
