// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of a verification report: the command line's blocks and JSON, and
// the window's bar and dialog use the same words.
#include <ctime>
#include <initializer_list>
#include <set>
#include <utility>

#include "base/json.h"
#include "base/moment_text.h"
#include "pdf/sign/pdf_strings.h"
#include "pdf/verify/pdf_signatures.h"
#include "pdf/verify/texts.h"
#include "pdf/verify/verify_pdf.h"

// Text from a certificate or a document, for a terminal or a list: control
// characters, invalid bytes and bidirectional controls (which could make a
// line read otherwise than it is) are shown as escapes, never raw.
std::string DisplayText(const std::string& text) {
  // Works through the text one UTF-8 sequence at a time. A sound sequence is copied whole or
  // written as an escape, and a broken one costs a single byte. Line feeds are escaped too, so a
  // value can't start a new line in the report.
  static const char* kHex = "0123456789abcdef";
  std::string out;
  auto byte = [&out](unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  };
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the sequence length: 110 means two bytes, 1110 three, 11110
    // four. A stray continuation byte such as 0x80, or 0xF8 and above, gives 0 and is treated as
    // invalid.
    const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = length > 0 && i + length <= text.size();
    for (size_t k = 1; ok && k < length; ++k) ok = (static_cast<unsigned char>(text[i + k]) >> 6) == 2;
    // Only the lead byte is consumed, because the bytes after it may be good text. In C3 28 the
    // second byte is no continuation, so the output is "\xc3" and then "(", read afresh on the
    // next turn.
    if (!ok) {
      byte(c);
      ++i;
      continue;
    }
    // The mask strips the length bits from the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. E2 80 AE then gives 2, 0x80 and finally 0x202E, a bidirectional override.
    uint32_t code = length == 1 ? c : c & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    // The line and paragraph separators U+2028 and U+2029 are grouped with the direction controls,
    // since they too can change how a line is laid out.
    const bool bidi = code == 0x061C || code == 0x200E || code == 0x200F ||
                      (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
                      code == 0x2028 || code == 0x2029;
    if (code < 0x20 || code == 0x7F) {
      byte(static_cast<unsigned char>(code));
    } else if ((code >= 0x80 && code <= 0x9F) || bidi) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 15];
    } else {
      out.append(text, i, length);
    }
    i += length;
  }
  return out;
}

namespace {

std::string Join(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  // The separator depends on what has been written so far, not on the item's position, so empty
  // items at the front leave no separator behind.
  for (const std::string& item : items) out += (out.empty() ? "" : separator) + item;
  return out;
}

std::string YesNo(bool value, const char* yes, const char* no) { return value ? yes : no; }

// Levels other than 1 to 3 give an empty string. SignatureText asks only when the level is not 0.
const char* DocMdpText(int level) {
  switch (level) {
    case 1: return verify_text::kDocMdpNoChanges;
    case 2: return verify_text::kDocMdpForms;
    case 3: return verify_text::kDocMdpFormsAnnotations;
  }
  return "";
}

std::string IsoUtc(int64_t seconds) {
  // 0 stands for "no time known" throughout the report, so the JSON shows an empty string instead
  // of a date in 1970.
  if (seconds == 0) return "";
  const CivilTime t = CivilOf(seconds);
  const auto two = [](int value) { return FormatPadded(static_cast<uint64_t>(value), 2); };
  return FormatPadded(static_cast<uint64_t>(t.year), 4) + "-" + two(t.month) + "-" + two(t.day) + "T" +
         two(t.hour) + ":" + two(t.minute) + ":" + two(t.second) + "Z";
}

// Whole numbers go through the integer formatter, the rest through the real one: 595.0 is written
// as 595, while 0.5 truncates to 0, differs from itself and stays a real.
std::string Number(double value) {
  const double rounded = static_cast<double>(static_cast<int64_t>(value));
  return rounded == value ? FormatInteger(static_cast<int64_t>(value)) : FormatReal(value);
}

std::string RectText(const std::vector<double>& rect) {
  std::string out;
  for (double n : rect) {
    if (!out.empty()) out += ' ';
    out += Number(n);
  }
  return out;
}

// --- JSON -------------------------------------------------------------------

std::string J(const std::string& text) { return JsonString(text); }
// A bare string literal would land in this overload, because a pointer converts to bool before it
// converts to std::string, and the JSON would say true. That is why callers wrap const char* texts
// in std::string(...).
std::string J(bool value) { return value ? "true" : "false"; }
// A plain int is ambiguous between this overload and the bool one, hence the int64_t{...} around
// int fields at the call sites.
std::string J(int64_t value) { return FormatInteger(value); }

// Each item is quoted and escaped by J, so the items are plain text, not JSON. An empty list gives
// "[]".
std::string JList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + J(items[i]);
  return out + "]";
}

// {"key": value, ...} with the values already in JSON.
std::string JObject(std::initializer_list<std::pair<const char*, std::string>> fields) {
  // A length above 1 means that something already follows the opening brace, which decides whether
  // a comma is due. SignatureJson uses the same test for its own object and arrays.
  std::string out = "{";
  for (const auto& [key, value] : fields)
    out += (out.size() > 1 ? ", " : "") + JsonString(key) + ": " + value;
  return out + "}";
}

// "no comprobada", "no revocado" or "revocado".
const char* RevocationKey(const SignatureReport& s) {
  // These are the short words for the JSON; RevocationText builds the full sentence for the text
  // report from the same state.
  switch (s.revocation) {
    case SignatureReport::Revocation::NotChecked: return verify_text::kNotChecked;
    case SignatureReport::Revocation::Good: return verify_text::kRevocationKeyGood;
    case SignatureReport::Revocation::Revoked: return verify_text::kRevocationKeyRevoked;
  }
  return "";
}

// The source is worked out up front but used only in the Good and Revoked cases; a certificate
// that was not checked has only a problem to tell, if even that.
std::string RevocationText(const SignatureReport& s) {
  using namespace verify_text;
  const std::string source = verify_text::RevocationSource(s.revocationFromCrl, s.revocationProducer);
  switch (s.revocation) {
    case SignatureReport::Revocation::NotChecked:
      return s.revocationProblem.empty() ? std::string(kRevocationNotChecked)
                                         : RevocationNotCheckedBecause(s.revocationProblem);
    case SignatureReport::Revocation::Good:
      return RevocationGood(source, ReportMoment(s.revocationCheckedAt));
    case SignatureReport::Revocation::Revoked:
      // A revoked certificate does not by itself make the signature's verdict Revoked. The
      // verdict, not a comparison of times here, chooses between the two wordings, so this
      // sentence can't contradict the heading.
      return s.verdict == Verdict::Revoked ? RevocationBefore(ReportMoment(s.revokedAt), source)
                                           : RevocationLater(ReportMoment(s.revokedAt), source);
  }
  return "";
}

// Every field is written for every signature, with an empty string, false, 0 or an empty list
// where there is nothing to tell, so readers of the JSON find the same shape each time.
// SignatureText leaves such lines out instead.
std::string SignatureJson(const SignatureReport& s) {
  std::string o = "{";
  // The key is put between quotes without escaping, so it must be plain text without quotes or
  // backslashes. The value must already be JSON: text that skipped J would break the document.
  auto add = [&o](const char* key, const std::string& value) {
    if (o.size() > 1) o += ", ";
    o += "\"" + std::string(key) + "\": " + value;
  };
  add("numero", J(int64_t{s.number}));
  add("campo", J(s.fieldName));
  add("subfiltro", J(s.subFilter));
  add("sello_de_tiempo_del_documento", J(s.documentTimeStamp));
  add("veredicto", J(std::string(VerdictKey(s.verdict))));
  add("veredicto_texto", J(std::string(VerdictText(s.verdict))));
  add("motivo", J(s.verdictReason));
  add("firmante", "{\"nombre\": " + J(s.signerName) + ", \"dn\": " + J(s.signerDn) +
                      ", \"numero_de_serie\": " + J(s.signerSerial) + ", \"emisor\": " + J(s.issuerName) +
                      ", \"emisor_dn\": " + J(s.issuerDn) + "}");
  add("fecha", J(s.dateText));
  add("fecha_utc", J(IsoUtc(s.signingTime)));
  add("sello_de_tiempo_utc", J(IsoUtc(s.timeStampTime)));
  // The time stamp token inside a signature is reported apart from "sello_de_tiempo_utc", and its
  // time and server are given even when "valido" is false, with "problema" beside them.
  add("sello_de_tiempo", JObject({{"presente", J(s.hasTimeStampToken)},
                                  {"valido", J(s.timeStampValid)},
                                  {"hora_utc", J(IsoUtc(s.timeStampTokenTime))},
                                  {"servidor", J(s.timeStampAuthority)},
                                  {"problema", J(s.timeStampProblem)}}));
  add("razon", J(s.reason));
  add("lugar", J(s.location));
  add("integridad",
      "{\"rango_de_bytes\": " + J(s.byteRangeOk) + ", \"resumen\": " + J(s.digestOk) +
          ", \"firma\": " + J(s.signatureOk) + ", \"atributo_certificado\": " + J(s.certificateAttributeOk) +
          ", \"algoritmo_resumen\": " + J(s.digestAlgorithm) + ", \"resumen_debil\": " + J(s.weakDigest) +
          ", \"problema\": " + J(s.integrityProblem) + "}");
  add("cobertura", "{\"documento_completo\": " + J(s.coversWholeFile) + ", \"revision\": " +
                       J(int64_t{s.revision}) + ", \"revisiones\": " + J(int64_t{s.revisions}) +
                       ", \"cambios_posteriores\": " + JList(s.laterChanges) +
                       ", \"cambios_permitidos\": " + J(s.laterChangesAllowed) + "}");
  // "fuente" has to look at the state first: revocationFromCrl is only a flag, and without that
  // test an unchecked certificate with the flag unset would be reported as answered by OCSP.
  add("certificado",
      "{\"encontrado\": " + J(s.certificateFound) + ", \"valido_al_firmar\": " + J(s.validAtSigningTime) +
          ", \"valido_hoy\": " + J(s.validNow) + ", \"uso_de_clave\": " + J(s.keyUsageOk) +
          ", \"de_confianza\": " + J(s.trusted) + ", \"problema\": " + J(s.trustProblem) +
          ", \"cadena\": " + JList(s.chain) + ", \"revocacion\": " + J(std::string(RevocationKey(s))) +
          ", \"revocacion_datos\": " +
          JObject({{"fuente", J(std::string(s.revocation == SignatureReport::Revocation::NotChecked ? ""
                                            : s.revocationFromCrl                                   ? "CRL"
                                                                  : "OCSP"))},
                   {"emisor", J(s.revocationProducer)},
                   {"comprobado_utc", J(IsoUtc(s.revocationCheckedAt))},
                   {"revocado_utc", J(IsoUtc(s.revokedAt))},
                   {"en_linea", J(s.revocationOnline)},
                   {"problema", J(s.revocationProblem)}}) +
          "}");
  add("nivel", J(s.level));
  // The array stays open while the loop runs and gets its closing bracket where it is added below.
  // With no visible changes the result is "[]".
  std::string visible = "[";
  for (const VisibleChange& v : s.visibleChanges) {
    // The rectangle is a JSON array of numbers, unlike the space-separated form RectText makes for
    // people. For 10 and 20 the loop leaves "[10, 20", and the bracket is added with the field.
    std::string rect = "[";
    for (double n : v.rect) {
      if (rect.size() > 1) rect += ", ";
      rect += Number(n);
    }
    visible +=
        (visible.size() > 1 ? ", " : "") + JObject({{"que", J(std::string(ChangeKindInfo(v.kind).text))},
                                                    {"pagina", J(int64_t{v.page})},
                                                    {"tipo", J(v.subtype)},
                                                    {"rectangulo", rect + "]"},
                                                    {"texto", J(v.text)}});
  }
  add("cambios_visibles", visible + "]");
  // A level of 0 is written as it is; the text report takes the same 0 as a reason to leave the
  // certification line out.
  add("docmdp", "{\"nivel\": " + J(int64_t{s.docMdpPermission}) + ", \"roto\": " + J(s.docMdpBroken) + "}");
  return o + "}";
}

std::string Count(size_t n) { return FormatInteger(static_cast<int64_t>(n)); }

// "  Etiqueta: valor" and its line end.
std::string Line(const char* label, const std::string& value) {
  // Values are escaped here, so callers hand over raw text from the document or certificate.
  // Labels are the program's own words and go out unchanged. Anything printed without this
  // function has to call DisplayText itself.
  return "  " + std::string(label) + ": " + DisplayText(value) + "\n";
}

}  // namespace

// The bar calls MomentText directly instead, because it leaves out the date altogether when there
// is none.
std::string ReportMoment(int64_t seconds) {
  return seconds == 0 ? verify_text::kUnknownDate : MomentText(seconds);
}

std::string SignatureText(const SignatureReport& s) {
  using namespace verify_text;
  const std::string number = FormatInteger(s.number);
  // The heading does not pass through Line, so the field name, which the document chooses, is
  // escaped here.
  std::string out = (s.fieldName.empty()
                         ? SignatureHeading(number, VerdictText(s.verdict))
                         : SignatureHeadingField(number, DisplayText(s.fieldName), VerdictText(s.verdict))) +
                    "\n";
  out += Line(kLabelReason, s.verdictReason);
  // Without a certificate there is nobody to name, so the line is dropped. An issuer without a
  // name is shown by its full distinguished name.
  if (s.certificateFound) {
    out += Line(kLabelSigner,
                Signer(s.signerName, s.signerSerial, s.issuerName.empty() ? s.issuerDn : s.issuerName));
  }
  // Only a document time stamp with a known time shows two moments on this line; the token inside
  // an ordinary signature gets a line of its own below.
  out += Line(kLabelDate, s.documentTimeStamp && s.timeStampTime != 0
                              ? DateWithTimeStamp(ReportMoment(s.signingTime), ReportMoment(s.timeStampTime))
                              : ReportMoment(s.signingTime));
  // Time and server are added whether or not the token is valid, so a failed stamp still shows
  // what it claims, behind the words saying that it failed.
  if (s.hasTimeStampToken) {
    std::string stamp =
        s.timeStampValid ? std::string(kTimeStampValid) : TimeStampInvalid(s.timeStampProblem);
    if (s.timeStampTokenTime != 0) stamp += "; " + ReportMoment(s.timeStampTokenTime);
    if (!s.timeStampAuthority.empty()) stamp += "; " + TimeStampServer(s.timeStampAuthority);
    out += Line(kLabelTimeStamp, stamp);
  }
  if (!s.reason.empty()) out += Line(kLabelSignersReason, s.reason);
  if (!s.location.empty()) out += Line(kLabelPlace, s.location);
  const std::string type = s.subFilter.empty() ? std::string(kUnknownType) : s.subFilter;
  // The signature type is always shown, with the digest only if known. The weakness mark hangs on
  // its own flag, not on the digest's name.
  out += Line(kLabelType, (s.digestAlgorithm.empty() ? type : TypeWithDigest(type, s.digestAlgorithm)) +
                              (s.weakDigest ? kWeak : ""));
  if (!s.level.empty()) out += Line(kLabelLevel, s.level);
  // What a signature covers can be told only from a sound byte range. Covering the whole document
  // is tested first, and then the later changes are not listed; otherwise laterChangesAllowed
  // picks the wording and both wordings list them.
  if (s.byteRangeOk) {
    const std::string changes = Join(s.laterChanges, ", ");
    out += Line(kLabelCoverage,
                s.coversWholeFile ? std::string(kWholeDocument)
                : s.laterChangesAllowed
                    ? verify_text::Revision(FormatInteger(s.revision), FormatInteger(s.revisions), changes)
                    : RevisionNotAllowed(FormatInteger(s.revision), FormatInteger(s.revisions), changes));
  }
  for (const VisibleChange& v : s.visibleChanges) {
    out += Line(kLabelVisible, ShownOnPage(ChangeKindInfo(v.kind).text, FormatInteger(v.page), v.subtype,
                                           RectText(v.rect), v.text));
  }
  // The certificate's state is told only when the signature itself checks out against it; with a
  // failed signature these facts would lend weight to a signer who is not proven.
  if (s.certificateFound && s.signatureOk) {
    // The same flag, validAtSigningTime, is worded in two ways: with a valid time stamp the moment
    // is the stamped one, without it the one the signature states.
    const std::string validity = s.timeStampValid
                                     ? YesNo(s.validAtSigningTime, kValidAtTimeStamp, kInvalidAtTimeStamp)
                                     : YesNo(s.validAtSigningTime, kValidWhenSigned, kInvalidWhenSigned);
    const std::string facts = validity + "; " + YesNo(s.validNow, kValidToday, kInvalidToday) + "; " +
                              YesNo(s.keyUsageOk, kKeyUsageRight, kKeyUsageWrong) + "; " +
                              YesNo(s.trusted, kTrusted, kUntrusted);
    // The arrow between the chain's names survives the escaping in Line: it is U+2190, valid UTF-8
    // and not among the direction controls.
    out += Line(kLabelCertificate, CertificateState(facts, Join(s.chain, " ← "), RevocationText(s)));
  }
  if (s.docMdpPermission != 0) {
    out += Line(kLabelCertification, std::string(DocMdpText(s.docMdpPermission)) + "; " +
                                         YesNo(s.docMdpBroken, kCertificationBroken, kCertificationKept));
  }
  return out;
}

// The order of the tests matters: an unreadable file says nothing about signatures, and a file cut
// short must say so before any count, or "all valid" could be taken to speak for the whole
// document.
std::string SummaryLine(const FileReport& report) {
  using namespace verify_text;
  if (!report.readable) return SummaryUnreadable(report.path, report.error);
  if (report.cutShort) {
    // The summary of what could be read is made by a second call on a copy. Clearing cutShort ends
    // the recursion after one step, and emptying the path keeps a ": " inside a file name from
    // being taken for the end of the prefix removed below.
    FileReport whole = report;
    whole.cutShort = false;
    whole.path.clear();
    std::string rest = SummaryLine(whole);
    rest.erase(0, rest.find(": ") + 2);
    return SummaryCutShort(report.path, report.error, rest);
  }
  if (report.signatures.empty()) return SummaryNoSignatures(report.path);
  size_t valid = 0, visible = 0;
  for (const SignatureReport& s : report.signatures) {
    // Each comparison adds 1 or 0. Both counts together never exceed the number of signatures, as
    // a signature has one verdict, so the subtractions below can't wrap around.
    valid += s.verdict == Verdict::Valid;
    visible += s.verdict == Verdict::VisibleChanges;
  }
  const size_t n = report.signatures.size();
  if (valid == n) return n == 1 ? SummaryOneValid(report.path) : SummaryAllValid(report.path, Count(n));
  if (visible > 0) {
    // Signatures with visible changes are counted apart from the problems: of 4 signatures with 2
    // valid and 1 with visible changes, 1 problem remains. With none left the part is empty.
    const size_t problems = n - valid - visible;
    return SummaryWithVisible(report.path, SignatureCount(Count(n), n == 1),
                              ValidCount(Count(valid), valid == 1), VisibleCount(Count(visible)),
                              problems ? ProblemCount(Count(problems)) : "");
  }
  // Reached only without visible changes, so everything not valid is a problem, an untrusted
  // signer included.
  return SummaryMixed(report.path, SignatureCount(Count(n), n == 1), ValidCount(Count(valid), valid == 1),
                      ProblemCount(Count(n - valid)));
}

// An unreadable file gives the same keys, with the cause in "error". "resumen" holds the sentence
// SummaryLine gives, so both outputs agree.
std::string ReportJson(const FileReport& report) {
  std::string out = "{\"fichero\": " + J(report.path) + ", \"legible\": " + J(report.readable) +
                    ", \"error\": " + J(report.error) + ", \"incompleto\": " + J(report.cutShort) +
                    ", \"todas_validas\": " + J(AllValid(report)) + ", \"firmas\": [";
  for (size_t i = 0; i < report.signatures.size(); ++i)
    out += (i ? ", " : "") + SignatureJson(report.signatures[i]);
  return out + "], \"resumen\": " + J(SummaryLine(report)) + "}";
}

BarState SignatureBar(const FileReport& report) {
  BarState bar;
  // No signature in the part that was read doesn't prove there is none in the rest, so the bar
  // warns instead of staying in its default state. This must come before the test for an empty
  // list.
  if (report.readable && report.cutShort && report.signatures.empty()) {
    bar.level = BarLevel::Warning;
    bar.text = verify_text::kBarCutNoSignatures;
    return bar;
  }
  if (!report.readable && report.looksSigned) {
    // Whatever the page shows now, its signatures cannot vouch for it.
    bar.level = BarLevel::Bad;
    bar.text = verify_text::BarUnreadableSigned(report.error);
    return bar;
  }
  // The default state is left for files with nothing to say about signatures: unreadable ones that
  // don't look signed, and readable ones without any.
  if (!report.readable || report.signatures.empty()) return bar;
  const SignatureReport& first = report.signatures.front();
  const SignatureReport* worst = &first;
  // Higher is worse. The ranks are separate from the bar's levels: Unverifiable outranks
  // VisibleChanges, so a file with both gets the Warning level and not Changed.
  auto rank = [](Verdict v) {
    switch (v) {
      case Verdict::Valid: return 0;
      case Verdict::Untrusted: return 1;
      case Verdict::VisibleChanges: return 2;
      case Verdict::Unverifiable: return 3;
      case Verdict::Altered: return 4;
      case Verdict::Broken: return 5;
      case Verdict::Revoked: return 6;
    }
    // A verdict outside the list ranks with the worst, so it can't hide behind a better one.
    return 6;
  };
  for (const SignatureReport& s : report.signatures) {
    // Strictly greater keeps the earliest among equals. Valid, Broken, Altered rank 0, 5, 4, so
    // the second signature decides the bar.
    if (rank(s.verdict) > rank(worst->verdict)) worst = &s;
  }
  const size_t n = report.signatures.size();
  // Name and date come from the first signature even when another one is the worst; the number in
  // `which` then tells which signature the verdict is about.
  bar.text = verify_text::SignedBy(first.signerName.empty() ? verify_text::kUnknownSigner : first.signerName);
  // "y 2 más" counts people: a second signature by the same signer adds none.
  std::set<std::string> others;
  // Names are compared as text, and the set drops repeats: for A, B, A, C, B it holds B and C, so
  // the bar adds 2. All later signers without a name count as one.
  for (const SignatureReport& s : report.signatures)
    if (s.signerName != first.signerName) others.insert(s.signerName);
  if (!others.empty()) bar.text += verify_text::AndMore(Count(others.size()));
  if (first.signingTime != 0) bar.text += verify_text::OnDate(MomentText(first.signingTime));
  // With a single signature its number would tell nothing, so this stays empty.
  const std::string which = n > 1 ? verify_text::WhichSignature(FormatInteger(worst->number)) : "";
  switch (worst->verdict) {
    case Verdict::Valid:
      bar.level = BarLevel::Good;
      bar.text += n > 1 ? verify_text::kBarValidAll : verify_text::kBarValidOne;
      break;
    case Verdict::Untrusted:
      bar.level = BarLevel::Warning;
      bar.text += verify_text::kBarUntrusted + which;
      break;
    case Verdict::Unverifiable:
      bar.level = BarLevel::Warning;
      bar.text += verify_text::kBarUnverifiable + which;
      break;
    case Verdict::VisibleChanges:
      bar.level = BarLevel::Changed;
      bar.text += verify_text::kBarVisibleChanges + which;
      break;
    case Verdict::Altered:
      bar.level = BarLevel::Bad;
      bar.text += verify_text::kBarAltered + which;
      break;
    case Verdict::Broken:
      bar.level = BarLevel::Bad;
      bar.text += verify_text::kBarBroken + which;
      break;
    case Verdict::Revoked:
      bar.level = BarLevel::Bad;
      bar.text += verify_text::kBarRevoked + which;
      break;
  }
  // Runs after the verdict has set the level: Good and Changed become Warning, since the unread
  // part could hold more, while Bad is never softened.
  if (report.cutShort) {
    if (bar.level != BarLevel::Bad) bar.level = BarLevel::Warning;
    bar.text += verify_text::kBarCutShort;
  }
  return bar;
}

namespace {

// Two passes, so that a broken signature wins over an altered one that stands before it: with the
// first altered and the second broken, the second is returned. Other verdicts give nullptr. The
// pointer leads into the report and lives no longer than it does.
const SignatureReport* FirstBad(const FileReport& report) {
  for (const SignatureReport& s : report.signatures) {
    if (s.verdict == Verdict::Broken) return &s;
  }
  for (const SignatureReport& s : report.signatures) {
    if (s.verdict == Verdict::Altered) return &s;
  }
  return nullptr;
}

}  // namespace

// An empty string means there is nothing to warn about. Having a non-null result, the verdict is
// either Broken or Altered, so one test tells them apart.
std::string SigningWarning(const FileReport& report) {
  const SignatureReport* bad = FirstBad(report);
  if (bad == nullptr) return "";
  const std::string number = FormatInteger(bad->number);
  return bad->verdict == Verdict::Broken ? verify_text::BrokenWarning(number, bad->verdictReason)
                                         : verify_text::AlteredWarning(number, bad->verdictReason);
}

// Picks the signature through FirstBad as SigningWarning does, so the question fits the warning,
// and both are empty for the same reports.
std::string SigningQuestion(const FileReport& report) {
  const SignatureReport* bad = FirstBad(report);
  if (bad == nullptr) return "";
  return bad->verdict == Verdict::Broken ? verify_text::kBrokenQuestion : verify_text::kAlteredQuestion;
}
