// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/verify/verify_pdf.h"

#include <algorithm>
#include <memory>
#include <span>
#include <utility>

#include "base/wipe.h"
#include "crypto/digest.h"
#include "crypto/public_key.h"
#include "crypto/sha256.h"
#include "crypto/signature_check.h"
#include "pdf/sign/dss_update.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/source_file.h"
#include "pdf/verify/ber_definite.h"
#include "pdf/verify/cms_reader.h"
#include "pdf/verify/file_scan.h"
#include "pdf/verify/later_changes.h"
#include "pdf/verify/pdf_signatures.h"
#include "pdf/verify/texts.h"
#include "revocation/cert_fields.h"
#include "revocation/texts.h"
#include "tsp/timestamp_token.h"

namespace {

// Checks the /ByteRange against the file and the /Contents string: it starts
// at 0 and the gap is exactly the string, inside the file.
bool CheckByteRange(const PdfSignatureField& field, uint64_t fileSize, std::string& problem) {
  // A false result puts `problem` in the report and ends Run with a broken verdict before any byte
  // is hashed. The size test must come first, as the four numbers are indexed right after it.
  if (!field.byteRangeRead || field.byteRange.size() != 4) {
    problem = verify_text::kByteRangeNotFour;
    return false;
  }
  const int64_t a = field.byteRange[0], b = field.byteRange[1], c = field.byteRange[2],
                d = field.byteRange[3];
  if (a != 0) {
    problem = verify_text::kByteRangeNotAtZero;
    return false;
  }
  // The order of the tests keeps the arithmetic in range: c is known to be no greater than
  // fileSize before it is subtracted from it, and the sum c + d is never formed. In a file of 1000
  // bytes, [0 400 600 400] passes because 400 <= 1000 - 600, while a last number of 401 fails.
  if (b <= 0 || c < b || d < 0 || static_cast<uint64_t>(c) > fileSize ||
      static_cast<uint64_t>(d) > fileSize - static_cast<uint64_t>(c)) {
    problem = verify_text::kByteRangeOutside;
    return false;
  }
  // With [0 400 600 400] the /Contents string must start at byte 400 and end at 600. A wider gap
  // would leave other bytes of the file unsigned.
  if (!field.contentsRead || static_cast<uint64_t>(b) != field.contentsStart ||
      static_cast<uint64_t>(c) != field.contentsEnd) {
    problem = verify_text::kByteRangeGap;
    return false;
  }
  return true;
}

// Matches by subject key identifier when the CMS names its signer that way, else by issuer and
// serial together. `certificates` and `parts` must run in parallel. The result points into
// `certificates`, which must not grow afterwards; null when nothing matches.
const CertInfo* FindSigner(const SignedDataInfo& cms, const std::vector<CertInfo>& certificates,
                           const std::vector<CertificateParts>& parts) {
  for (size_t i = 0; i < certificates.size(); ++i) {
    if (!cms.signerKeyId.empty() ? parts[i].subjectKeyId == cms.signerKeyId
                                 : parts[i].issuer == cms.signerIssuer && parts[i].serial == cms.signerSerial)
      return &certificates[i];
  }
  return nullptr;
}

// SHA-256 of byte ranges of one file, for all its signatures: each range
// starts at 0, and a later signature's first span contains an earlier one's,
// so the running state over the leading bytes is kept and only carried
// forward. Signatures in file order then hash the file about once in all,
// not once each.
class RangeHasher {
 public:
  explicit RangeHasher(const SourceFile& file) : file_(file), prefix_(HashKind::Sha256) {}

  // SHA-256 of [0, firstLength) and then [secondStart, secondStart + secondLength),
  // both inside the file; empty when the file cannot be read there.
  Bytes Sha256Of(uint64_t firstLength, uint64_t secondStart, uint64_t secondLength) {
    // Carrying on works only forwards. A shorter first span than last time, or a prefix whose
    // reading failed, means starting again from byte 0.
    if (firstLength < hashed_ || !readable_) {
      prefix_ = RunningDigest(HashKind::Sha256);
      hashed_ = 0;
      readable_ = true;
    }
    // Adds only what is new: after a first span of 400 bytes, one of 900 reads bytes 400 to 899
    // here.
    readable_ = prefix_.Add(file_, hashed_, firstLength - hashed_);
    hashed_ = firstLength;
    // The second span and Finish go to a copy, so the prefix can still be extended for the next
    // signature.
    RunningDigest context = prefix_;
    if (!readable_ || !context.Add(file_, secondStart, secondLength)) return {};
    return context.Finish();
  }

 private:
  const SourceFile& file_;
  RunningDigest prefix_;
  // How many leading bytes of the file `prefix_` has taken in.
  uint64_t hashed_ = 0;
  bool readable_ = true;
};

// The message the signer's key signed, and the digest it binds.
struct SignedMessage {
  HashKind hash = HashKind::Unknown;
  Bytes digestInfo;  // of the signed attributes (or of the content when there are none)
};

// Checks one signature and builds its report. The report and the findings below gather as the
// steps run, so each object serves a single Run. It keeps references to what it is given, all of
// which must outlive it; the hasher and the finder are shared between signatures to save reading
// the file again.
class SignatureVerifier {
 public:
  SignatureVerifier(const SourcePdf& pdf, RangeHasher& hasher, LaterChangesFinder& finder,
                    const std::vector<uint64_t>& revisionEnds, const TrustStore& store, int64_t now,
                    const ExistingDss& dss, const VerifyOptions& options)
      : pdf_(pdf),
        file_(*pdf.file),
        hasher_(hasher),
        finder_(finder),
        revisionEnds_(revisionEnds),
        store_(store),
        now_(now),
        dss_(dss),
        options_(options) {}

  // Copies what the field says, then goes through byte range, coverage, CMS, integrity and
  // certificate in that order. Each step relies on the one before, and a failure goes straight to
  // Finish, which turns whatever has been gathered into a verdict.
  SignatureReport Run(const PdfSignatureField& field, int number) {
    SignatureReport& r = report_;
    r.number = number;
    r.fieldName = field.fieldName;
    r.subFilter = field.subFilter;
    // Decides which path Integrity takes: a document time-stamp is checked through its TSTInfo and
    // is not searched for a signature time-stamp of its own.
    r.documentTimeStamp = field.subFilter == "ETSI.RFC3161" || field.type == "DocTimeStamp";
    r.reason = field.reason;
    r.location = field.location;
    r.dateText = field.dateText;
    r.signingTime = field.signingTime;
    r.docMdpPermission = field.docMdpPermission;
    // SetLevels looks this key up later among the /VRI entries of the DSS.
    r.vriKey = VriKey(field.contents);
    if (!CheckByteRange(field, pdf_.size(), r.integrityProblem)) return Finish();
    r.byteRangeOk = true;
    Coverage(field);
    std::string error;
    Bytes cms;
    if (!BerToDefinite(field.contents.data(), field.contents.size(), cms) ||
        !ReadSignedData(cms.data(), cms.size(), cms_, error)) {
      // `error` is still empty when the conversion to definite lengths failed, because the CMS
      // reader was not called then.
      if (error.empty()) error = verify_text::kNotCms;
      r.integrityProblem = error;
      return Finish();
    }
    if (!Integrity(field)) return Finish();
    Certificate();
    return Finish();
  }

 private:
  void Coverage(const PdfSignatureField& field) {
    SignatureReport& r = report_;
    // The sum cannot overflow: CheckByteRange has already held it within the file size.
    const uint64_t end = static_cast<uint64_t>(field.byteRange[2] + field.byteRange[3]);
    r.coversWholeFile = end == pdf_.size();
    r.signedEnd = end;
    r.revisions = static_cast<int>(revisionEnds_.size());
    // Counts the revision ends at or before `end`, which needs them in ascending order. With ends
    // {500, 1000}, a range ending at 500 is revision 1 of 2, and one ending at 1000 is revision 2.
    r.revision = static_cast<int>(std::upper_bound(revisionEnds_.begin(), revisionEnds_.end(), end) -
                                  revisionEnds_.begin());
    // With nothing after the signed bytes there is nothing to compare, and the report's fields
    // about later changes keep their initial values.
    if (r.coversWholeFile) return;
    LaterChanges changes = finder_.After(end);
    if (!EndsRevision(file_, end)) {
      changes.kinds.insert(changes.kinds.begin(), ChangeKind::RangeNotRevision);
      // The kinds are kept in the order of their enumeration, so the one just inserted has to be
      // moved to its place before the names are made from the list.
      std::stable_sort(changes.kinds.begin(), changes.kinds.end());
    }
    r.laterChangeKinds = changes.kinds;
    r.laterChanges = ChangeNames(changes);
    r.visibleChanges = std::move(changes.visible);
    const int level = field.docMdpPermission;
    // The flags gather over the list: one forbidden kind is enough to clear laterChangesAllowed,
    // and one visible kind to set pageChanged. The certification counts as broken only if there is
    // one (level other than 0) and the kind is marked `approval`.
    for (ChangeKind kind : r.laterChangeKinds) {
      const bool allowed = ChangeAllowed(kind, level);
      r.laterChangesAllowed = r.laterChangesAllowed && allowed;
      r.docMdpBroken = r.docMdpBroken || (level != 0 && !allowed && ChangeKindInfo(kind).approval);
      r.pageChanged = r.pageChanged || ChangeKindInfo(kind).visible;
    }
    if (r.laterChanges.empty()) r.laterChanges.push_back(verify_text::kNothingRelevant);
  }

  // When the file cannot be read there (it shrank, a read error), the digest
  // is empty and rangeUnreadable_ set: no comparison may then count.
  Bytes RangeDigest(const PdfSignatureField& field, HashKind hash) {
    const uint64_t a = static_cast<uint64_t>(field.byteRange[0]),
                   b = static_cast<uint64_t>(field.byteRange[1]),
                   c = static_cast<uint64_t>(field.byteRange[2]),
                   d = static_cast<uint64_t>(field.byteRange[3]);
    Bytes out;
    // SHA-256 goes through the shared hasher. Any other digest reads both spans from the start for
    // this signature alone.
    if (hash == HashKind::Sha256) {
      out = hasher_.Sha256Of(b, c, d);
    } else {
      RunningDigest digest(hash);
      if (digest.Add(file_, a, b) && digest.Add(file_, c, d)) out = digest.Finish();
    }
    if (out.empty()) rangeUnreadable_ = true;
    return out;
  }

  // Finds which digest the CMS must bind for this kind of signature, compares it with the file,
  // and leaves the signature value itself to SignatureValue. False means integrityProblem has been
  // set.
  bool Integrity(const PdfSignatureField& field) {
    SignatureReport& r = report_;
    // Done before any check can fail, so that the report names the signer even for a broken
    // signature.
    FindSignerCertificate();
    r.digestAlgorithm = HashName(cms_.digest);
    r.weakDigest = cms_.digest == HashKind::Sha1;
    if (cms_.digest == HashKind::Unknown) {
      r.integrityProblem = verify_text::UnsupportedDigest(OidText(cms_.digestOid));
      // Makes Finish say unverifiable instead of broken, since nothing was disproved.
      unsupported_ = true;
      return false;
    }
    // What the signed attributes' messageDigest (or the RSA block) must bind.
    Bytes content;
    if (r.documentTimeStamp) {
      TstInfo tst;
      if (!cms_.hasContent || !IsTstInfo(cms_.contentType) || !ReadTstInfo(cms_.content, tst)) {
        r.integrityProblem = verify_text::kNoTstInfo;
        return false;
      }
      // The file is hashed with the imprint's own algorithm, which may differ from the CMS digest.
      // RangeDigest has to run before rangeUnreadable_ is tested, because it is what sets the
      // flag.
      if (tst.imprintHash == HashKind::Unknown || RangeDigest(field, tst.imprintHash) != tst.imprint ||
          rangeUnreadable_) {
        r.integrityProblem = rangeUnreadable_ ? verify_text::kRangeUnreadable : verify_text::kTimeStampDigest;
        return false;
      }
      r.timeStampTime = tst.genTime;
      // The imprint ties the TSTInfo to the file; from here on the messageDigest has to match the
      // TSTInfo, not the file.
      content = DigestOf(cms_.digest, cms_.content.data(), cms_.content.size());
    } else if (field.subFilter == "adbe.pkcs7.sha1") {
      // Two links again: the content must equal the file's SHA-1, and the CMS digest is then taken
      // over that content.
      if (!cms_.hasContent || Sha1Of(field) != cms_.content || rangeUnreadable_) {
        r.integrityProblem = rangeUnreadable_ ? verify_text::kRangeUnreadable : verify_text::kSha1Digest;
        return false;
      }
      // Weak whatever the CMS digest is, because the link to the file is SHA-1.
      r.weakDigest = true;
      content = DigestOf(cms_.digest, cms_.content.data(), cms_.content.size());
    } else {
      content = RangeDigest(field, cms_.digest);
      if (rangeUnreadable_) {
        r.integrityProblem = verify_text::kRangeUnreadable;
        return false;
      }
    }
    // With signed attributes the key signs the attributes, and messageDigest is what ties them to
    // the content. Without them this comparison is skipped, and SignatureValue checks the key's
    // signature over `content` directly.
    if (cms_.hasSignedAttributes) {
      if (!cms_.hasMessageDigest || cms_.messageDigest != content) {
        r.integrityProblem =
            cms_.hasMessageDigest ? verify_text::kDigestMismatch : verify_text::kNoMessageDigest;
        return false;
      }
    }
    r.digestOk = true;
    return SignatureValue(content);
  }

  Bytes Sha1Of(const PdfSignatureField& field) { return RangeDigest(field, HashKind::Sha1); }

  // The signer's certificate and names, known even when the digest fails.
  void FindSignerCertificate() {
    SignatureReport& r = report_;
    for (const Bytes& der : cms_.certificates) {
      CertInfo info;
      CertificateParts parts;
      // Both vectors grow together or not at all, so index i means the same certificate in each. A
      // certificate that cannot be read is skipped, and matters only if it was the signer's.
      if (ParseCertificate(der, info) && ReadCertificateParts(info.der, parts)) {
        certificates_.push_back(std::move(info));
        parts_.push_back(std::move(parts));
      }
    }
    // Taken after the loop has ended, since signer_ points into certificates_ and another
    // push_back could move its elements.
    signer_ = FindSigner(cms_, certificates_, parts_);
    if (signer_ == nullptr) return;
    r.certificateFound = true;
    r.signerName = signer_->subjectName;
    r.signerDn = signer_->subjectDn;
    r.signerSerial = signer_->serialHex;
    r.issuerName = signer_->issuerName;
    r.issuerDn = signer_->issuerDn;
  }

  // Checks the signature value with the signer's public key, then the attribute naming the
  // certificate. Past the test for null here, Certificate can use signer_ freely, because Run
  // reaches it only when this succeeds.
  bool SignatureValue(const Bytes& contentDigest) {
    SignatureReport& r = report_;
    if (signer_ == nullptr) {
      r.integrityProblem = verify_text::kSignerNotInCms;
      return false;
    }
    SignatureAlgorithm algorithm;
    if (!ReadSignatureAlgorithm(cms_.signatureAlgorithmElement.data(), cms_.signatureAlgorithmElement.size(),
                                algorithm)) {
      r.integrityProblem = verify_text::UnsupportedAlgorithm(OidText(cms_.signatureAlgorithm));
      unsupported_ = true;
      return false;
    }
    PublicKey key;
    if (!ExtractPublicKey(signer_->der, key)) {
      r.integrityProblem = verify_text::kKeyUnsupported;
      unsupported_ = true;
      return false;
    }
    // The digest the key signed is that of the signed attributes when there are any, else that of
    // the content as Integrity worked it out.
    const Bytes signed_ = cms_.hasSignedAttributes ? DigestOf(cms_.digest, cms_.signedAttributes.data(),
                                                              cms_.signedAttributes.size())
                                                   : contentDigest;
    switch (VerifyDigestSignature(key, algorithm, cms_.digest, signed_, cms_.signature)) {
      case SignatureOutcome::Valid: break;
      case SignatureOutcome::Invalid:
        r.integrityProblem = verify_text::SignatureMismatch(
            algorithm.scheme == SignatureScheme::RsaPkcs1 ? "RSA" : SignatureSchemeName(algorithm.scheme));
        return false;
      case SignatureOutcome::Unsupported:
        r.integrityProblem = verify_text::UnsupportedAlgorithm(SignatureSchemeName(algorithm.scheme));
        unsupported_ = true;
        return false;
    }
    r.signatureOk = true;
    return CertificateAttribute();
  }

  // An absent attribute passes, and hasCertificateAttribute lets the report tell that apart from
  // one that was checked.
  bool CertificateAttribute() {
    SignatureReport& r = report_;
    const EssCertId& ess = cms_.essCertId;
    r.hasCertificateAttribute = ess.present;
    if (!ess.present) {
      r.certificateAttributeOk = true;
      return true;
    }
    const bool hashOk = ess.hash != HashKind::Unknown &&
                        DigestOf(ess.hash, signer_->der.data(), signer_->der.size()) == ess.certHash;
    // The serial is optional and is tested only when present. The subtraction gives the signer's
    // index, which finds the same certificate in parts_.
    const bool serialOk = ess.serial.empty() ||
                          ess.serial == parts_[static_cast<size_t>(signer_ - certificates_.data())].serial;
    if (!hashOk || !serialOk) {
      r.integrityProblem = verify_text::kSigningCertificateMismatch;
      return false;
    }
    r.certificateAttributeOk = true;
    return true;
  }

  // The signature time-stamp (unsigned attribute): its own signature and
  // certificate, its imprint over this signature's value, and the TSA's chain
  // to the same anchors as the signer's. Only a valid token gives a time.
  void TimeStamp() {
    SignatureReport& r = report_;
    if (cms_.timeStampToken.empty()) return;
    r.hasTimeStampToken = true;
    Bytes der;
    TimeStampToken token;
    std::string error;
    if (!BerToDefinite(cms_.timeStampToken.data(), cms_.timeStampToken.size(), der)) {
      r.timeStampProblem = verify_text::kTokenMalformed;
      return;
    }
    const bool read = ReadTimeStampToken(der, token, error);
    // Kept even when the token turns out not to hold, so that the report can show what it claims.
    // The time used for checking is timeStampTime, set only at the end.
    r.timeStampTokenTime = token.genTime;
    r.timeStampAuthority = token.tsaName;
    if (!read) {
      r.timeStampProblem = error;
      return;
    }
    // The imprint covers this signature's value, not the document, and is computed with the
    // algorithm the token names.
    if (DigestOf(token.imprintHash, cms_.signature.data(), cms_.signature.size()) != token.imprint) {
      r.timeStampProblem = verify_text::kTokenOtherImprint;
      return;
    }
    // The chain is judged at the token's own time, so a server certificate that has expired since
    // then can still count.
    const ChainResult chain = BuildChain(token.tsaCertificate, token.certificates, store_, token.genTime);
    if (!chain.trusted) {
      std::string why = chain.problem;
      // TokenServerUntrusted goes inside a sentence that adds its own period: "... no es de
      // confianza (X)." loses its last character here.
      if (!why.empty() && why.back() == '.') why.pop_back();
      r.timeStampProblem = verify_text::TokenServerUntrusted(why);
      return;
    }
    if (!chain.issuersValidAt) {
      r.timeStampProblem = verify_text::kTokenChainNotValid;
      return;
    }
    r.timeStampValid = true;
    r.timeStampTime = token.genTime;
  }

  // Judges the signer's certificate once integrity holds: its dates, key usage, chain and
  // revocation. It records findings only; Finish weighs them.
  void Certificate() {
    SignatureReport& r = report_;
    if (!r.documentTimeStamp) TimeStamp();
    // The best evidence comes first: a time-stamp's time, then the signature dictionary's date,
    // then the CMS's signing time. TimeStamp must have run before this, or its time would be
    // missed. Zero means that there is no time.
    const int64_t at = r.timeStampTime != 0 ? r.timeStampTime
                       : r.signingTime != 0 ? r.signingTime
                                            : cms_.signingTime;
    // Fills in the reported date from the CMS when the dictionary had none, so that Finish and the
    // report see the same claimed time.
    if (r.signingTime == 0) r.signingTime = cms_.signingTime;
    r.validAtSigningTime = at != 0 && ValidAt(*signer_, at);
    r.validNow = ValidAt(*signer_, now_);
    // A certificate without a key usage extension is not restricted by it, so that counts as
    // right.
    r.keyUsageOk = !signer_->hasKeyUsage || signer_->digitalSignature || signer_->nonRepudiation;
    // With no signing time the chain is judged as of now, while validAtSigningTime stays false, so
    // the verdict still cannot be valid.
    const ChainResult chain = BuildChain(*signer_, cms_.certificates, store_, at != 0 ? at : now_);
    r.trusted = chain.trusted;
    r.trustProblem = chain.problem;
    for (const CertInfo& info : chain.path) r.chain.push_back(info.subjectName);
    // An anchor was reached, but an issuer's dates did not cover that moment, so trust is
    // withdrawn with a reason of its own.
    if (chain.trusted && !chain.issuersValidAt) {
      r.trusted = false;
      r.trustProblem = verify_text::kChainNotValidWhenSigned;
    }
    Revocation(chain);
  }

  // The signer's issuer: the chain's next certificate, else one of the CMS's
  // or the DSS's that signed it, else (online only) its caIssuers.
  bool IssuerOf(const CertFields& signer, const ChainResult& chain, CertFields& issuer,
                std::string& problem) {
    if (chain.path.size() >= 2 && ReadCertFields(chain.path[1].der, issuer) && IssuedBy(signer, issuer))
      return true;
    std::vector<CertFields> pool;
    for (const std::vector<Bytes>* list : {&std::as_const(cms_.certificates), &dss_.certificates}) {
      for (const Bytes& der : *list) {
        CertFields fields;
        if (ReadCertFields(der, fields)) pool.push_back(std::move(fields));
      }
    }
    for (const CertFields& candidate : pool) {
      // Skips the signer's own certificate, which is normally in the CMS list too.
      if (candidate.der != signer.der && IssuedBy(signer, candidate)) {
        issuer = candidate;
        return true;
      }
    }
    return options_.online && FetchIssuer(signer, options_.revocation, issuer, problem);
  }

  // Looks for evidence inside the document first and goes online only if none is found and the
  // options allow it. Returning early leaves the report's revocation status untouched, which the
  // rest of the code reads as not checked.
  void Revocation(const ChainResult& chain) {
    SignatureReport& r = report_;
    CertFields signer, issuer;
    std::string problem;
    // A self-issued certificate has no separate issuer to vouch for its status, so nothing is
    // looked up.
    if (!ReadCertFields(signer_->der, signer) || signer.SelfIssued()) return;
    const bool haveIssuer = IssuerOf(signer, chain, issuer, problem);
    RevocationEvidence evidence;
    bool found = haveIssuer && FindStoredRevocation(signer, issuer, dss_.ocsps, dss_.crls, evidence);
    if (!found && options_.online) {
      found = haveIssuer && FetchRevocation(signer, issuer, options_.revocation, now_, evidence, problem);
      // SetLevels needs the difference: evidence fetched now is not stored in the document and
      // does not raise its level.
      r.revocationOnline = found;
      if (!found)
        r.revocationProblem = problem.empty() ? revocation_text::NoIssuer(signer.subjectName) : problem;
    }
    // An answer of "unknown" says nothing either way and is treated as no answer.
    if (!found || evidence.status == CertStatus::Unknown) return;
    r.revocation = evidence.status == CertStatus::Revoked ? SignatureReport::Revocation::Revoked
                                                          : SignatureReport::Revocation::Good;
    r.revocationFromCrl = evidence.source == RevocationSource::Crl;
    r.revocationProducer = evidence.producer;
    r.revocationCheckedAt = evidence.thisUpdate;
    r.revokedAt = evidence.revocationTime;
  }

  // Turns the findings into one verdict, the first case that applies winning. The order is by
  // weight: revoked before signing, integrity, forbidden changes, then the certificate's problems,
  // then visible changes. Putting visible changes earlier would hide an untrusted certificate
  // behind a verdict that begins with "válida".
  SignatureReport Finish() {
    SignatureReport& r = report_;
    const int64_t signedAt = r.timeStampTime != 0 ? r.timeStampTime : r.signingTime;
    // Compared with the time-stamp's time when there is one. For a signature made at 1000, a
    // revocation at 1000 or before gives this verdict and one at 1001 does not. With no signing
    // time known, signedAt is 0 and the missing date is reported further down instead.
    if (r.integrityProblem.empty() && r.revocation == SignatureReport::Revocation::Revoked &&
        r.revokedAt <= signedAt) {
      r.verdict = Verdict::Revoked;
      r.verdictReason = verify_text::RevokedBeforeSigning(ReportMoment(r.revokedAt), ReportMoment(signedAt));
      return r;
    }
    if (!r.integrityProblem.empty()) {
      r.verdict = unsupported_ ? Verdict::Unverifiable : Verdict::Broken;
      r.verdictReason = r.integrityProblem;
    } else if (!r.laterChangesAllowed) {
      r.verdict = Verdict::Altered;
      std::string what;
      for (const std::string& name : r.laterChanges) what += (what.empty() ? "" : ", ") + name;
      r.verdictReason = r.docMdpBroken ? verify_text::ChangesBreakCertification(what)
                                       : verify_text::ChangesNotAllowed(what);
    } else if (r.hasTimeStampToken && !r.timeStampValid) {
      // A token that does not hold vouches for nothing: the verdict is no
      // better than without it, and says why.
      r.verdict = Verdict::Untrusted;
      r.verdictReason = verify_text::TimeStampNotValid(r.timeStampProblem);
    } else if (!r.validAtSigningTime) {
      r.verdict = Verdict::Untrusted;
      // Names the source of the time that failed: none at all, a valid time-stamp, or the date the
      // signer claimed.
      r.verdictReason = r.signingTime == 0 && r.timeStampTime == 0 ? verify_text::kNoSigningTime
                        : r.timeStampValid                         ? verify_text::kNotValidAtTimeStamp
                                                                   : verify_text::kNotValidWhenSigned;
    } else if (!r.keyUsageOk) {
      r.verdict = Verdict::Untrusted;
      r.verdictReason = verify_text::kKeyUsageForbids;
    } else if (!r.trusted) {
      r.verdict = Verdict::Untrusted;
      r.verdictReason = r.trustProblem;
    } else if (r.pageChanged) {
      r.verdict = Verdict::VisibleChanges;
      std::string what;
      // Lists just the kinds that show on the page. Other permitted changes, such as added
      // validation data, are left to laterChanges.
      for (ChangeKind kind : r.laterChangeKinds) {
        if (ChangeKindInfo(kind).visible)
          what += (what.empty() ? "" : ", ") + std::string(ChangeKindInfo(kind).text);
      }
      r.verdictReason = verify_text::ChangesShowOnPage(what);
    } else {
      r.verdict = Verdict::Valid;
      r.verdictReason = r.coversWholeFile ? verify_text::kValidWhole : verify_text::kValidWithChanges;
    }
    return r;
  }

  const SourcePdf& pdf_;
  const SourceFile& file_;
  RangeHasher& hasher_;
  LaterChangesFinder& finder_;
  const std::vector<uint64_t>& revisionEnds_;
  const TrustStore& store_;
  int64_t now_;
  const ExistingDss& dss_;
  const VerifyOptions& options_;
  SignatureReport report_;
  SignedDataInfo cms_;
  std::vector<CertInfo> certificates_;
  std::vector<CertificateParts> parts_;
  // Points into certificates_; null until FindSignerCertificate finds a match.
  const CertInfo* signer_ = nullptr;
  // Set together with integrityProblem when an algorithm or key is not supported; it changes the
  // verdict from broken to unverifiable.
  bool unsupported_ = false;
  bool rangeUnreadable_ = false;
};

// Objects are resolved, byte ranges hashed and later revisions compared
// through `file`, read where needed, so the file is never held whole.
// Whether the file stops part-way through an incremental update: after the
// last revision the reader could use (its "%%EOF", or its startxref when that
// mark is missing, a habit readers accept) an object begins. Garbage after
// the end, which readers accept too, holds no object header.
bool CutShort(const SourceFile& file, const std::vector<uint64_t>& ends) {
  // With no revision end known, the search covers the whole file.
  uint64_t tail = ends.empty() ? 0 : ends.back();
  const uint64_t startxref = FindBackward(file, tail, file.Size(), "startxref");
  // Moves past the word itself, which is 9 characters long, so that only what follows the last
  // cross-reference pointer is searched.
  if (startxref != kNotFound) tail = startxref + 9;
  for (uint64_t at = FindForward(file, tail, file.Size(), "obj"); at != kNotFound;
       at = FindForward(file, at + 3, file.Size(), "obj")) {
    // "N G obj": digits, space, digits, space just before.
    const uint64_t from = at > tail + 24 ? at - 24 : tail;
    // Reads at most the 24 bytes before "obj", and nothing before `tail`, which is enough for the
    // two numbers of a usual object header.
    const std::string before = ReadSourceText(file, from, static_cast<size_t>(at - from));
    size_t i = before.size();
    auto spaces = [&] {
      const size_t start = i;
      while (i > 0 && IsPdfSpace(static_cast<uint8_t>(before[i - 1]))) --i;
      return i < start;
    };
    auto digits = [&] {
      const size_t start = i;
      while (i > 0 && before[i - 1] >= '0' && before[i - 1] <= '9') --i;
      return i < start;
    };
    // Reads backwards from "obj". For "12 0 obj" it takes the space, "0", the space and "12", and
    // the file is cut short. For "endobj" the first step meets "d" and fails, so the search goes
    // on after that word.
    if (spaces() && digits() && spaces() && digits()) return true;
  }
  return false;
}

// The PAdES level of each signature: B-T with a signature time-stamp; B-LT
// when the DSS speaks for it (its /VRI entry, or revocation data found for
// its certificate); B-LTA when a document time-stamp follows.
void SetLevels(FileReport& report, const std::vector<PdfSignatureField>& fields, const ExistingDss& dss) {
  // `fields` and the signatures must be in the same order and number, as VerifySource makes them,
  // because index i is used for both.
  for (size_t i = 0; i < report.signatures.size(); ++i) {
    SignatureReport& s = report.signatures[i];
    if (s.documentTimeStamp) continue;
    s.level = s.hasTimeStampToken ? "B-T" : "B-B";
    const bool vri = std::find(dss.vriKeys.begin(), dss.vriKeys.end(), s.vriKey) != dss.vriKeys.end();
    // Revocation data counts only if it came from the document itself; a status fetched online
    // does not make the signature long-term.
    if (!vri && !(s.revocation != SignatureReport::Revocation::NotChecked && !s.revocationOnline)) continue;
    s.level = "B-LT";
    for (size_t j = 0; j < report.signatures.size(); ++j) {
      // Position in the file stands for order in time: updates are appended, so a time-stamp whose
      // dictionary lies further on was added later.
      if (report.signatures[j].documentTimeStamp && fields[j].dictionaryOffset > fields[i].dictionaryOffset)
        s.level = "B-LTA";
    }
  }
}

// The common path for files and memory. It finds the revision ends, loads the document, tests for
// a cut, and then verifies each signature field with one hasher and one finder between them.
// `report` arrives with its path already set.
FileReport VerifySource(std::shared_ptr<const SourceFile> file, FileReport report, const TrustStore& store,
                        int64_t now, const VerifyOptions& options) {
  SourcePdf pdf;
  // Found before loading, because the error for a file that cannot be loaded depends on whether it
  // has any end at all.
  const std::vector<uint64_t> ends = RevisionEnds(*file);
  if (!LoadSourcePdfFile(file, report.path, pdf, report.error, options.password)) {
    // A file with no end at all was most likely cut while being copied.
    if (ends.empty() && ReadSourceText(*file, 0, 5) == "%PDF-") report.error = verify_text::kCutBeforeAnyEnd;
    // A plain search for the key in the raw bytes, so that the caller can still tell the user of
    // signatures that cannot be checked. It misses one inside a compressed stream.
    report.looksSigned = FindForward(*file, 0, file->Size(), "/ByteRange") != kNotFound;
    return report;
  }
  report.readable = true;
  // Being cut short does not stop the work: the signatures that can be read are still verified,
  // and AllValid refuses the file as a whole.
  if (CutShort(*pdf.file, ends)) {
    report.cutShort = true;
    report.error = verify_text::kCutShort;
  }
  int number = 0;
  RangeHasher hasher(*pdf.file);
  const std::vector<PdfSignatureField> fields = FindSignatureFields(pdf, *pdf.file);
  FileRevisions revisions;
  revisions.ends = ends;
  // Gives the finder the place of every signature before any of them is verified, later ones
  // included.
  for (const PdfSignatureField& field : fields) revisions.signatures.push_back(field.dictionaryOffset);
  LaterChangesFinder finder(pdf, std::move(revisions));
  const ExistingDss dss = ReadExistingDss(pdf);
  for (const PdfSignatureField& field : fields) {
    report.signatures.push_back(
        SignatureVerifier(pdf, hasher, finder, ends, store, now, dss, options).Run(field, ++number));
  }
  // Has to wait until all reports exist, because a level can depend on a document time-stamp that
  // comes later in the list.
  SetLevels(report, fields, dss);
  return report;
}

}  // namespace

// A new verdict needs a line here and in VerdictKey; without one it comes out as an empty string.
const char* VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Valid: return verify_text::kVerdictValid;
    case Verdict::Untrusted: return verify_text::kVerdictUntrusted;
    case Verdict::Altered: return verify_text::kVerdictAltered;
    case Verdict::Broken: return verify_text::kVerdictBroken;
    case Verdict::Unverifiable: return verify_text::kVerdictUnverifiable;
    case Verdict::VisibleChanges: return verify_text::kVerdictVisibleChanges;
    case Verdict::Revoked: return verify_text::kVerdictRevoked;
  }
  return "";
}

// Plain ASCII words without spaces or accents, apart from the wording shown to people, so that the
// latter can change without affecting whoever compares these.
const char* VerdictKey(Verdict verdict) {
  switch (verdict) {
    case Verdict::Valid: return "valida";
    case Verdict::Untrusted: return "no_confiable";
    case Verdict::Altered: return "alterada";
    case Verdict::Broken: return "rota";
    case Verdict::Unverifiable: return "no_verificable";
    case Verdict::VisibleChanges: return "valida_con_cambios_visibles";
    case Verdict::Revoked: return "revocada";
  }
  return "";
}

// A file without signatures is not "all valid", nor is one that was cut short, even if each
// signature in it holds. A verdict of visible changes counts as not valid too.
bool AllValid(const FileReport& report) {
  if (!report.readable || report.cutShort || report.signatures.empty()) return false;
  for (const SignatureReport& signature : report.signatures) {
    if (signature.verdict != Verdict::Valid) return false;
  }
  return true;
}

// Puts the password in an options copy of its own and wipes that copy after the check. The
// caller's password is left as it is.
FileReport VerifyPdfFile(const std::string& path, const TrustStore& store, int64_t now,
                         std::string_view password) {
  VerifyOptions options;
  options.password = std::string(password);
  FileReport report = VerifyPdfFile(path, store, now, options);
  Wipe(options.password);
  return report;
}

FileReport VerifyPdfFile(const std::string& path, const TrustStore& store, int64_t now,
                         const VerifyOptions& options) {
  FileReport report;
  report.path = path;
  std::shared_ptr<const SourceFile> file = OpenSourceFile(path);
  // The file could not be opened: the report goes back with `error` set and `readable` not set by
  // this code.
  if (file == nullptr) {
    report.error = verify_text::CannotRead(path);
    return report;
  }
  return VerifySource(std::move(file), std::move(report), store, now, options);
}

// Verifies a document already in memory, taking over its bytes. `path` is used only as the name in
// the report and is not opened. The options are the defaults, so no password can be given this
// way.
FileReport VerifyPdfBytes(Bytes bytes, const std::string& path, const TrustStore& store, int64_t now) {
  FileReport report;
  report.path = path;
  return VerifySource(MemorySourceFile(std::move(bytes)), std::move(report), store, now, VerifyOptions{});
}
