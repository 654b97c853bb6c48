// Placeholder bodies until the real implementations land.
#include "crypto/base64.h"
#include "crypto/bigint.h"
#include "crypto/der.h"
#include "crypto/hex.h"
#include "crypto/pem.h"
#include "crypto/rsa.h"
#include "crypto/sha256.h"
#include "crypto/util.h"
#include "crypto/wipe.h"
#include "crypto/x509.h"

// Satisfies the declared digest, big-number, certificate and file helpers with bodies that do no
// real work. Signature checks, parsers, decoders and file writers report failure, digests have a
// fixed length, and most text and list results are empty. The functions neither call each other
// nor keep state between calls, so their order does not matter. Base64Decode and ReadTlv leave
// their outputs as they were, so a caller must test the result before reading them.
std::string HexEncode(const uint8_t*, size_t) { return {}; }
std::string HexEncode(const Bytes&) { return {}; }
Bytes HexDecode(const std::string&) { return {}; }
bool Base64Decode(const std::string&, Bytes&) { return false; }
std::vector<Bytes> PemBlocks(const std::string&, const std::string&) { return {}; }
// The length matches a real SHA-256 digest, so code that copies 32 bytes stays in range; the
// content does not depend on the message.
Bytes Sha256(const uint8_t*, size_t) { return Bytes(32); }
Bytes Sha256(const Bytes&) { return Bytes(32); }
void Sha256Init(Sha256Context& c) { c = {}; }
void Sha256Update(Sha256Context&, const uint8_t*, size_t) {}
Bytes Sha256Finish(Sha256Context&) { return Bytes(32); }
bool Sha256ShaExtensionsAvailable() { return false; }
Sha256Path Sha256ActivePath() { return Sha256Path::Portable; }
void Sha256Compress(Sha256Path, uint32_t*, const uint8_t*, size_t) {}
BigUint BigFromBytes(const uint8_t*, size_t) { return {}; }
// The size follows `n`, so a caller asking for 256 bytes gets 256.
Bytes BigToBytes(const BigUint&, size_t n) { return Bytes(n); }
int BigCompare(const BigUint&, const BigUint&) { return 0; }
BigUint BigMultiply(const BigUint&, const BigUint&) { return {}; }
void BigReduce(BigUint&, const BigUint&) {}
BigUint BigModPow(const BigUint&, const BigUint&, const BigUint&) { return {}; }
// Every signature is refused, a correct one included.
bool RsaVerifySha256(const Bytes&, const Bytes&, const Bytes&, const uint8_t*, size_t) { return false; }
bool RsaVerifySha256(const Bytes&, const Bytes&, const Bytes&, const Bytes&) { return false; }
// `pos` does not advance, but a loop of the form while (ReadTlv(...)) still ends, because its
// first test fails.
bool ReadTlv(const uint8_t*, size_t, size_t&, DerTlv&) { return false; }
std::vector<NameAttribute> ParseName(const uint8_t*, size_t) { return {}; }
std::string JoinName(const std::vector<NameAttribute>&) { return {}; }
std::string CommonName(const std::vector<NameAttribute>&) { return {}; }
int64_t ParseTime(const DerTlv&) { return 0; }
// The reset leaves `valid` false and `der` empty even when the caller reuses a filled CertInfo.
bool ParseCertificate(const uint8_t*, size_t, CertInfo& o) { o = {}; return false; }
bool ParseCertificate(const Bytes&, CertInfo& o) { o = {}; return false; }
bool FindCertificate(const Bytes&, CertInfo& o) { o = {}; return false; }
bool ExtractRsaPublicKey(const Bytes&, Bytes& m, Bytes& e) { m.clear(); e.clear(); return false; }
bool IsExpired(const CertInfo&) { return false; }
// Same text as the declared result for an unknown expiry.
std::string FormatExpiry(const CertInfo&) { return "--/--/-------- --:--:--"; }
std::string CertRoleLabel(const CertInfo&, const std::string&) { return {}; }
bool FileExists(const std::string&) { return false; }
std::string ExecutableDirectory() { return "."; }
std::string ExecutableDirectoryOf(const std::string&) { return "."; }
std::string TempBaseDirectory() { return "/tmp"; }
std::string PrivateTempDirectory() { return {}; }
std::string TempPath(const std::string&) { return {}; }
bool WriteSecretFile(const std::string&, const uint8_t*, size_t) { return false; }
bool WriteSecretFile(const std::string&, const std::string&) { return false; }
bool WriteSecretFile(const std::string&, const Bytes&) { return false; }
std::string ShellQuote(const std::string&) { return "''"; }
std::string ToLowerAscii(const std::string& t) { return t; }
void WipeMemory(void*, size_t) {}
void Wipe(std::string& s) { s.clear(); }
void Wipe(Bytes& b) { b.clear(); }
