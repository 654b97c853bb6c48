// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/verify/certificate_check.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/files.h"
#include "crypto/der.h"
#include "crypto/digest.h"
#include "crypto/pem.h"
#include "crypto/public_key.h"
#include "crypto/signature_check.h"
#include "pdf/verify/texts.h"

namespace {

// The identifier bytes add up as 0x80 for the context class, 0x20 for a constructed element and
// the field's number, so [0] gives 0xA0 and [3] gives 0xA3.
constexpr uint8_t kTagVersion = 0xA0;
constexpr uint8_t kTagExtensions = 0xA3;
constexpr uint8_t kOidSubjectKeyId[] = {0x55, 0x1D, 0x0E};  // RFC 5280 4.2.1.2
// Counts steps from a certificate to its issuer, not certificates: a path can hold the signer plus
// ten more.
constexpr int kMaxChainLength = 10;
constexpr uint64_t kMaxCertificateFile = 1 << 20;  // a certificate file is a few kilobytes

// The tag is compared after ReadTlv has moved `position`, so a mismatch cannot be retried with
// another tag. Optional fields therefore use ReadTlv directly and look at the tag afterwards.
bool Read(const uint8_t* data, size_t length, size_t& position, DerTlv& out, uint8_t tag) {
  return position < length && ReadTlv(data, length, position, out) && out.tag == tag;
}

// `start` and `end` are offsets into the buffer the element was read from, so `base` must be that
// same buffer, usually the parent's content.
Bytes Whole(const DerTlv& element, const uint8_t* base) {
  return Bytes(base + element.start, base + element.end);
}

Bytes ContentOf(const DerTlv& element) {
  return element.length == 0 ? Bytes{} : Bytes(element.content, element.content + element.length);
}

// Every failure here just leaves subjectKeyId empty: a certificate without a usable key identifier
// is still accepted by ReadCertificateParts.
void ReadSubjectKeyId(const DerTlv& extensions, CertificateParts& out) {
  size_t position = 0;
  DerTlv list;
  if (!Read(extensions.content, extensions.length, position, list, der::kSequence)) return;
  size_t at = 0;
  DerTlv extension;
  while (Read(list.content, list.length, at, extension, der::kSequence)) {
    size_t inner = 0;
    DerTlv oid, value;
    if (!Read(extension.content, extension.length, inner, oid, der::kOid)) continue;
    if (oid.length != 3 || !std::equal(oid.content, oid.content + 3, kOidSubjectKeyId)) continue;
    if (!ReadTlv(extension.content, extension.length, inner, value)) return;
    // An optional BOOLEAN (critical) may stand between the OID and the value. If the element after
    // the OID is not the OCTET STRING, the one after that has to be.
    if (value.tag != der::kOctetString &&
        !(ReadTlv(extension.content, extension.length, inner, value) && value.tag == der::kOctetString))
      return;
    // The extension's value is itself DER inside the OCTET STRING, so a second one is unwrapped:
    // 04 16 04 14 followed by 20 bytes yields those 20 bytes.
    size_t keyAt = 0;
    DerTlv key;
    if (Read(value.content, value.length, keyAt, key, der::kOctetString)) out.subjectKeyId = ContentOf(key);
    return;
  }
}

// stat follows symbolic links, so a link to a folder counts as a folder. A path that cannot be
// examined gives false.
bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder that is missing or cannot be opened gives an empty list, not an error. Names come in
// readdir's order, unsorted, and subfolders are among them, so callers filter.
std::vector<std::string> FilesOf(const std::string& folder) {
  std::vector<std::string> files;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return files;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // Also drops "." and "..", which would lead back to the folder itself and its parent.
    if (name.empty() || name[0] == '.') continue;
    files.push_back(folder + "/" + name);
  }
  closedir(dir);
  return files;
}

}  // namespace

// `out` is cleared first and then filled as the fields are read, so after a false return it may be
// partly filled and must not be used.
bool ReadCertificateParts(const Bytes& der, CertificateParts& out) {
  out = CertificateParts{};
  const uint8_t* data = der.data();
  size_t position = 0;
  DerTlv certificate, tbs, algorithm, oid, signature, element;
  if (der.empty() || !Read(data, der.size(), position, certificate, der::kSequence)) return false;
  size_t at = 0;
  const uint8_t* body = certificate.content;
  const size_t bodyLength = static_cast<size_t>(certificate.length);
  if (!Read(body, bodyLength, at, tbs, der::kSequence) ||
      !Read(body, bodyLength, at, algorithm, der::kSequence) ||
      !Read(body, bodyLength, at, signature, der::kBitString) || signature.length < 1)
    return false;
  size_t oidAt = 0;
  if (!Read(algorithm.content, algorithm.length, oidAt, oid, der::kOid)) return false;
  out.tbs = Whole(tbs, body);
  out.signatureAlgorithm = ContentOf(oid);
  out.signatureAlgorithmElement = Whole(algorithm, body);
  // Relies on the length check above: the first content byte holds the count of unused bits and is
  // skipped, so 257 content bytes give a 256-byte signature.
  out.signature.assign(signature.content + 1, signature.content + signature.length);
  // TBSCertificate: [0] version, serial, signature, issuer, validity, subject, spki, ...
  size_t field = 0;
  const size_t tbsLength = static_cast<size_t>(tbs.length);
  if (!ReadTlv(tbs.content, tbsLength, field, element)) return false;
  // The version is left out of v1 certificates, which start with the serial. One element is read,
  // and only if it is the version is the next one read in its place.
  if (element.tag == kTagVersion && !ReadTlv(tbs.content, tbsLength, field, element)) return false;
  if (element.tag != der::kInteger) return false;
  out.serial = ContentOf(element);
  DerTlv sigAlg, issuer, validity, subject, keyInfo;
  // The || chain reads the fields strictly in order. sigAlg, validity and keyInfo are not stored;
  // reading them moves `field` on to the next one.
  if (!Read(tbs.content, tbsLength, field, sigAlg, der::kSequence) ||
      !Read(tbs.content, tbsLength, field, issuer, der::kSequence) ||
      !Read(tbs.content, tbsLength, field, validity, der::kSequence) ||
      !Read(tbs.content, tbsLength, field, subject, der::kSequence) ||
      !Read(tbs.content, tbsLength, field, keyInfo, der::kSequence))
    return false;
  out.issuer = Whole(issuer, tbs.content);
  out.subject = Whole(subject, tbs.content);
  // What remains is optional: the unique identifiers are passed over by their tag, and only [3] is
  // opened.
  while (field < tbsLength && ReadTlv(tbs.content, tbsLength, field, element)) {
    if (element.tag == kTagExtensions) ReadSubjectKeyId(element, out);
  }
  return true;
}

// Hashes the issuer-signed part with the hash the certificate's own algorithm names, then verifies
// it with the key from issuerDer. Unsupported also covers an unreadable algorithm or issuer key.
// Names, validity and the CA flag are not looked at here; BuildChain handles those.
CertSignatureCheck CheckCertificateSignature(const CertificateParts& certificate, const Bytes& issuerDer) {
  SignatureAlgorithm algorithm;
  PublicKey key;
  if (!ReadSignatureAlgorithm(certificate.signatureAlgorithmElement.data(),
                              certificate.signatureAlgorithmElement.size(), algorithm) ||
      algorithm.hash == HashKind::Unknown || !ExtractPublicKey(issuerDer, key))
    return CertSignatureCheck::Unsupported;
  const Bytes digest = DigestOf(algorithm.hash, certificate.tbs.data(), certificate.tbs.size());
  switch (VerifyDigestSignature(key, algorithm, algorithm.hash, digest, certificate.signature)) {
    case SignatureOutcome::Valid: return CertSignatureCheck::Valid;
    case SignatureOutcome::Invalid: return CertSignatureCheck::Invalid;
    case SignatureOutcome::Unsupported: break;
  }
  return CertSignatureCheck::Unsupported;
}

// A duplicate and an unreadable certificate both return false, so the counts given by AddBytes and
// AddPath cover new anchors only.
bool TrustStore::AddDer(const Bytes& der) {
  if (Contains(der)) return false;
  TrustAnchor anchor;
  if (!ParseCertificate(der, anchor.info) || !ReadCertificateParts(anchor.info.der, anchor.parts))
    return false;
  anchors_.push_back(std::move(anchor));
  return true;
}

// Identity means equal bytes of the whole certificate: a renewed one with the same name and key is
// a different anchor.
bool TrustStore::Contains(const Bytes& der) const {
  for (const TrustAnchor& anchor : anchors_) {
    if (anchor.info.der == der) return true;
  }
  return false;
}

size_t TrustStore::AddBytes(const Bytes& bytes) {
  size_t added = 0;
  // A leading SEQUENCE tag marks DER, and the whole buffer is then one certificate. The empty test
  // must come first because bytes[0] is read.
  if (!bytes.empty() && bytes[0] == der::kSequence) return AddDer(bytes) ? 1 : 0;
  const std::string text(bytes.begin(), bytes.end());
  for (const Bytes& der : PemBlocks(text, "CERTIFICATE")) added += AddDer(der) ? 1 : 0;
  return added;
}

size_t TrustStore::AddPath(const std::string& path) {
  if (IsDirectory(path)) {
    size_t added = 0;
    for (const std::string& file : FilesOf(path)) {
      // Skipping subfolders keeps the recursion to one level: the inner call gets a file.
      if (!IsDirectory(file)) added += AddPath(file);
    }
    return added;
  }
  struct stat info;
  // The checks come before the read, so devices and pipes are never opened and large files never
  // loaded. A file of exactly 1,048,576 bytes still passes.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<uint64_t>(info.st_size) > kMaxCertificateFile)
    return 0;
  Bytes bytes;
  return ReadWholeFile(path, bytes) ? AddBytes(bytes) : 0;
}

// A relative XDG_CONFIG_HOME is passed over: "/cfg" is used, while "cfg" falls through to HOME.
std::string UserTrustFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/sellora/confianza";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/sellora/confianza";
  return "";
}

// Sources that are missing or unreadable add nothing and raise no error. A certificate found in
// several of them is stored once, through AddDer.
TrustStore LoadTrustStore(const std::vector<std::string>& extra, bool withSystemStore) {
  TrustStore store;
  if (withSystemStore) {
    // PEM files only: the folder also holds hash links to the same files and
    // the bundle, which add nothing but time.
    for (const std::string& file : FilesOf("/etc/ssl/certs")) {
      // The size test keeps size() - 4 from wrapping around below zero.
      if (file.size() > 4 && file.compare(file.size() - 4, 4, ".pem") == 0) store.AddPath(file);
    }
  }
  const std::string user = UserTrustFolder();
  if (!user.empty()) store.AddPath(user);
  for (const std::string& path : extra) store.AddPath(path);
  return store;
}

// Both bounds are inclusive and a bound of 0 or less counts as unknown. With 100 and 200, the
// times 100 and 200 pass and 201 fails.
bool ValidAt(const CertInfo& info, int64_t time) {
  if (info.notBefore > 0 && time < info.notBefore) return false;
  if (info.notAfter > 0 && time > info.notAfter) return false;
  return true;
}

namespace {

// Borrowed pointers into the store's anchors or BuildChain's pool vectors; neither may change
// while a Candidate is in use.
struct Candidate {
  const CertInfo* info;
  const CertificateParts* parts;
};

// Certificates whose subject is `issuerName`, anchors first.
std::vector<Candidate> IssuersOf(const Bytes& issuerName, const std::vector<CertInfo>& poolInfo,
                                 const std::vector<CertificateParts>& poolParts, const TrustStore& store) {
  // The name only selects candidates; BuildChain decides by signature. Anchors go first so that a
  // trusted issuer is tried before a pool certificate of the same name.
  std::vector<Candidate> found;
  for (const TrustAnchor& anchor : store.Anchors()) {
    if (anchor.parts.subject == issuerName) found.push_back({&anchor.info, &anchor.parts});
  }
  for (size_t i = 0; i < poolInfo.size(); ++i) {
    if (poolParts[i].subject == issuerName) found.push_back({&poolInfo[i], &poolParts[i]});
  }
  return found;
}

}  // namespace

// Climbs from the signer one issuer at a time, keeping the current certificate in `current` and
// `currentParts`, until it meets an anchor, finds no issuer or runs out of steps. The first issuer
// whose signature check succeeds is taken, without going back to try another.
ChainResult BuildChain(const CertInfo& signer, const std::vector<Bytes>& pool, const TrustStore& store,
                       int64_t atTime) {
  ChainResult result;
  std::vector<CertInfo> poolInfo;
  std::vector<CertificateParts> poolParts;
  for (const Bytes& der : pool) {
    CertInfo info;
    CertificateParts parts;
    // Unreadable pool certificates are dropped rather than failing the chain. The two vectors grow
    // together, since IssuersOf pairs them by index.
    if (ParseCertificate(der, info) && ReadCertificateParts(info.der, parts)) {
      poolInfo.push_back(std::move(info));
      poolParts.push_back(std::move(parts));
    }
  }
  CertInfo current = signer;
  CertificateParts currentParts;
  if (!ReadCertificateParts(current.der, currentParts)) {
    result.problem = verify_text::kSignerCertificateUnreadable;
    return result;
  }
  result.path.push_back(current);
  // Stays set across levels, but only influences which problem text is chosen when no issuer is
  // found.
  bool unsupported = false;
  for (int depth = 0; depth < kMaxChainLength; ++depth) {
    // Succeeds in the first round only, when the signer itself is an anchor and the path is just
    // that one certificate. Later rounds start from certificates that were not anchors.
    if (store.Contains(current.der)) {
      result.trusted = true;
      return result;
    }
    const Candidate* next = nullptr;
    bool anchorIssuer = false;
    const std::vector<Candidate> candidates = IssuersOf(currentParts.issuer, poolInfo, poolParts, store);
    for (const Candidate& candidate : candidates) {
      // Without this a self-signed certificate would verify with its own key and be taken as its
      // own issuer, round after round.
      if (candidate.info->der == current.der) continue;
      const CertSignatureCheck check = CheckCertificateSignature(currentParts, candidate.info->der);
      if (check == CertSignatureCheck::Unsupported) unsupported = true;
      if (check != CertSignatureCheck::Valid) continue;
      next = &candidate;
      anchorIssuer = store.Contains(candidate.info->der);
      break;
    }
    if (next == nullptr) {
      // Equal issuer and subject names mean the top was reached without trust. At depth 0 that is
      // the signer itself, otherwise a root that came with the signature.
      if (currentParts.issuer == currentParts.subject) {
        result.problem =
            depth == 0 ? verify_text::kSelfSignedUntrusted : verify_text::UntrustedRoot(current.subjectName);
      } else if (unsupported) {
        result.problem = verify_text::kChainAlgorithm;
      } else {
        result.problem = verify_text::NoTrustedIssuer(current.subjectName, current.issuerName);
      }
      return result;
    }
    // A pool certificate must be a CA, or the holder of an ordinary certificate could issue
    // others. An anchor is exempt because its trust comes from the store.
    if (!anchorIssuer && !next->info->isCa) {
      result.problem = verify_text::IssuerNotCa(next->info->subjectName);
      return result;
    }
    // An issuer outside its validity period is only flagged and the climb goes on, so a result can
    // be trusted with issuersValidAt false. The signer's own period is not judged here.
    if (!ValidAt(*next->info, atTime)) result.issuersValidAt = false;
    current = *next->info;
    currentParts = *next->parts;
    result.path.push_back(current);
    if (anchorIssuer) {
      result.trusted = true;
      return result;
    }
  }
  // Reached after ten steps without an anchor; the path then holds eleven certificates.
  result.problem = verify_text::kChainTooLong;
  return result;
}
