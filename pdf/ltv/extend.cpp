// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/ltv/extend.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "base/ascii.h"
#include "base/decimal.h"
#include "base/moment_text.h"
#include "base/temp_files.h"
#include "base/wipe.h"
#include "pdf/ltv/texts.h"
#include "pdf/sign/dss_update.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/verify/ber_definite.h"
#include "pdf/verify/certificate_check.h"
#include "pdf/verify/cms_reader.h"
#include "pdf/verify/pdf_signatures.h"
#include "pdf/verify/texts.h"
#include "tsp/texts.h"

namespace {

// The certificates of one CMS (a signature or a time-stamp token) and the one
// of its signer.
bool ReadCms(const Bytes& encoded, SignedDataInfo& info, Bytes& signer, std::string& error) {
  Bytes der;
  // A CMS may come in BER with indefinite lengths; it is rewritten with definite ones before
  // ReadSignedData parses it.
  if (!BerToDefinite(encoded.data(), encoded.size(), der) ||
      !ReadSignedData(der.data(), der.size(), info, error)) {
    if (error.empty()) error = verify_text::kNotCms;
    return false;
  }
  for (const Bytes& certificate : info.certificates) {
    CertificateParts parts;
    // A certificate that cannot be read is passed over: it matters only if it is the signer's, and
    // then `signer` stays empty.
    if (!ReadCertificateParts(certificate, parts)) continue;
    // A CMS names its signer by subject key identifier or by issuer and serial number; the key
    // identifier decides when there is one.
    if (!info.signerKeyId.empty() ? parts.subjectKeyId == info.signerKeyId
                                  : parts.issuer == info.signerIssuer && parts.serial == info.signerSerial) {
      signer = certificate;
      return true;
    }
  }
  return true;  // no signer certificate: the caller says so
}

// What one signature brings to the update: `key` names its VRI entry, `leaves` holds the signer's
// certificate and then that of the time-stamp's signer, if found, and `pool` holds the
// certificates that came inside the CMS and its token.
struct SignatureToExtend {
  std::string field;
  std::string key;
  bool documentTimestamp = false;
  std::vector<Bytes> leaves;
  std::vector<Bytes> pool;
};

// Fails as a whole when one signature cannot be read or lacks its signer's certificate; `out` may
// then hold the signatures before it. A document without signatures is a failure too.
bool ReadSignatures(const std::string& path, const std::string& password, std::vector<SignatureToExtend>& out,
                    ExistingDss& existing, std::string& error) {
  SourcePdf pdf;
  if (!LoadSourcePdf(path, pdf, error, password)) return false;
  existing = ReadExistingDss(pdf);
  for (const PdfSignatureField& field : FindSignatureFields(pdf, *pdf.file)) {
    // A field still to be signed has no contents and is no signature to extend.
    if (!field.contentsRead || field.contents.empty()) continue;
    SignatureToExtend signature;
    signature.field = field.fieldName;
    signature.key = VriKey(field.contents);
    signature.documentTimestamp = field.subFilter == "ETSI.RFC3161" || field.type == "DocTimeStamp";
    SignedDataInfo cms;
    Bytes signer;
    std::string problem;
    if (!ReadCms(field.contents, cms, signer, problem)) {
      error = ltv_text::Unreadable(field.fieldName, problem);
      return false;
    }
    if (signer.empty()) {
      error = ltv_text::NoSigner(field.fieldName);
      return false;
    }
    signature.leaves.push_back(signer);
    signature.pool = cms.certificates;
    if (!cms.timeStampToken.empty()) {
      SignedDataInfo token;
      Bytes tsa;
      // A time-stamp token that cannot be read, or lacks its signer's certificate, is no failure:
      // the signature goes on with its own certificates alone.
      if (ReadCms(cms.timeStampToken, token, tsa, problem) && !tsa.empty()) {
        signature.leaves.push_back(tsa);
        signature.pool.insert(signature.pool.end(), token.certificates.begin(), token.certificates.end());
      }
    }
    out.push_back(std::move(signature));
  }
  if (out.empty()) {
    error = ltv_text::kNoSignatures;
    return false;
  }
  return true;
}

// Keeps the order of first sight and drops repeats, so an issuer shared by two signatures is
// stored once.
void AddAll(std::vector<Bytes>& to, const std::vector<Bytes>& from) {
  for (const Bytes& item : from) {
    if (std::find(to.begin(), to.end(), item) == to.end()) to.push_back(item);
  }
}

// Clears the whole result first, so that nothing of an earlier step stands beside the error.
bool Fail(SignResult& result, std::string message) {
  result = SignResult{};
  result.error = std::move(message);
  return false;
}

// Removes the intermediate copy on every path.
struct TemporaryCopy {
  // Empty when no temporary file could be made, which ExtendPdf checks before writing.
  std::string path = TempPath(".pdf");
  ~TemporaryCopy() {
    if (!path.empty()) unlink(path.c_str());
  }
};

}  // namespace

// `level` keeps its value when the text names no level.
bool ParseSignatureLevel(std::string_view text, SignatureLevel& level) {
  const std::string lower = ToLowerAscii(std::string(text));
  if (lower == "b-b")
    level = SignatureLevel::BB;
  else if (lower == "b-t")
    level = SignatureLevel::BT;
  else if (lower == "b-lt")
    level = SignatureLevel::BLT;
  else if (lower == "b-lta")
    level = SignatureLevel::BLTA;
  else
    return false;
  return true;
}

const char* SignatureLevelName(SignatureLevel level) {
  switch (level) {
    case SignatureLevel::BB: return "B-B";
    case SignatureLevel::BT: return "B-T";
    case SignatureLevel::BLT: return "B-LT";
    case SignatureLevel::BLTA: return "B-LTA";
  }
  return "";
}

// Gathers first and writes afterwards: the validation data of every wanted signature is in hand
// before the first write, so a responder that fails leaves no output. B-LT is written straight to
// the output; B-LTA goes to a temporary copy, from which SignPdf makes the time-stamped output.
SignResult& ExtendPdf(SignResult& result, const std::string& sourcePath,
                      const std::vector<std::string>& outputCandidates, const ExtendSettings& settings) {
  result = SignResult{};
  const bool archive = settings.level == SignatureLevel::BLTA;
  if (archive && settings.tsa.url.empty()) {
    Fail(result, ltv_text::kNeedsTsa);
    return result;
  }
  std::vector<SignatureToExtend> signatures;
  ExistingDss existing;
  std::string error;
  if (!ReadSignatures(sourcePath, settings.documentPassword, signatures, existing, error)) {
    Fail(result, error);
    return result;
  }
  // What the DSS lacks: the signatures without a VRI entry, and always the
  // newest document time-stamp (what a renewal must preserve). When nothing
  // is missing, everything is fetched again.
  size_t newestStamp = signatures.size();
  // The last one in the order of `signatures` wins; signatures.size(), an index none of them has,
  // means there is no document time-stamp.
  for (size_t i = 0; i < signatures.size(); ++i) {
    if (signatures[i].documentTimestamp) newestStamp = i;
  }
  std::vector<size_t> wanted;
  for (size_t i = 0; i < signatures.size(); ++i) {
    const bool known = std::find(existing.vriKeys.begin(), existing.vriKeys.end(), signatures[i].key) !=
                       existing.vriKeys.end();
    // With signatures 0 and 1 and a document time-stamp 2, all with VRI entries, only 2 is wanted.
    if (!known || i == newestStamp) wanted.push_back(i);
  }
  // Reached when every signature has its VRI entry and there is no document time-stamp.
  if (wanted.empty()) {
    for (size_t i = 0; i < signatures.size(); ++i) wanted.push_back(i);
  }
  // Read once, so that all signatures are judged at the same moment.
  const int64_t now = settings.now != 0 ? settings.now : static_cast<int64_t>(std::time(nullptr));
  DssContent content;
  std::string warnings;
  for (size_t index : wanted) {
    const SignatureToExtend& signature = signatures[index];
    ValidationSet set;
    if (!CollectValidationData(signature.leaves, signature.pool, settings.revocation, now, set, error)) {
      Fail(result, error);
      return result;
    }
    for (const std::string& revoked : set.revoked) {
      if (settings.refuseRevoked) {
        Fail(result, ltv_text::RevokedRefused(revoked));
        return result;
      }
      warnings += (warnings.empty() ? "" : " ") + ltv_text::RevokedWarning(revoked);
    }
    AddAll(content.certificates, set.certificates);
    AddAll(content.ocsps, set.ocsps);
    AddAll(content.crls, set.crls);
    // The lists above hold each item once for the whole document, while a VRI entry names
    // everything its own signature needs, shared or not.
    content.vri.push_back({signature.key, set.certificates, set.ocsps, set.crls});
  }
  const mode_t mode = settings.mode;
  if (!archive) {
    AppendValidationData(result, sourcePath, outputCandidates, content, mode, settings.documentPassword);
  } else {
    // Has to live until SignPdf has read it; leaving this block removes the file.
    TemporaryCopy copy;
    if (copy.path.empty()) {
      Fail(result, ltv_text::kNoTemporary);
      return result;
    }
    // On failure `result` already carries the error and is returned as it is.
    if (!AppendValidationData(result, sourcePath, {copy.path}, content, mode, settings.documentPassword)
             .isSigned)
      return result;
    SignOptions options;
    const TsaSettings& tsa = settings.tsa;
    // `text` serves both ways: the error on failure, the note about the time-stamp on success.
    // `tsa` is held by reference, which is enough because SignPdf is called while `settings` is
    // alive.
    options.documentTimestamp = [&tsa](const Bytes& digest, Bytes& token, std::string& text) {
      TimeStampToken stamp;
      if (!RequestTimeStampForDigest(tsa, digest, stamp, text)) return false;
      token = std::move(stamp.der);
      text = tsp_text::Stamped(stamp.tsaName, MomentText(stamp.genTime));
      return true;
    };
    SignRequest request;
    request.sourcePath = copy.path;
    request.outputCandidates = outputCandidates;
    request.options = options;
    request.documentPassword = settings.documentPassword;
    result = SignPdf(request);
    // Clears this request's own copy of the password; the one in `settings` stays with the caller.
    Wipe(request.documentPassword);
  }
  if (result.isSigned) {
    // The count is of the signatures whose data this run collected, which may be fewer than the
    // document has.
    const std::string note =
        ltv_text::Extended(SignatureLevelName(settings.level), Decimal(static_cast<uint64_t>(wanted.size())));
    result.info = note + (result.timestamp.empty() ? "" : " " + result.timestamp);
    result.warning = warnings;
  }
  return result;
}
