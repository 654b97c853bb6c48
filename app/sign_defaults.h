// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of the sign command that the window and the command-line signer
// share: the free output name beside the source, the option defaults and the
// status texts.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "crypto/x509.h"
#include "pdf/sign/sign_pdf.h"

// Largest CMS the sign command accepts (so the reservation is 16384 bytes).
inline constexpr uint64_t kSignCommandCmsLimit = kDefaultCmsLimit;
// Last numbered output name tried: base_firmao999.pdf.
inline constexpr int kLastOutputNumber = 999;

// The path without its extension (the part after the last "." when no "/" or
// "\" follows it), or "documento" when that leaves nothing.
std::string OutputBaseFor(const std::string& documentPath);

// The one rule for the signed copy's name, asking nothing of the file system:
// the names it may take, in order. With `chosen` (--salida, "Guardar en…")
// that name alone; otherwise base_firmao.pdf, base_firmao2.pdf ...
// base_firmao999.pdf beside the document. The engine claims the first one free
// when the copy is complete (so runs racing on one source get distinct names).
std::vector<std::string> SignedCopyNames(const std::string& documentPath, const std::string& chosen = {});
// The names of a filled, unsigned copy: base_relleno.pdf, base_relleno2.pdf ...
std::vector<std::string> FilledCopyNames(const std::string& documentPath);

using NameTakenFunction = std::function<bool(const std::string& path)>;
// The first of `names` that `isTaken` does not claim; empty when all are.
std::string FirstFreeName(const std::vector<std::string>& names, const NameTakenFunction& isTaken);
// The same against the file system (PathIsTaken: any entry, a dangling link
// too, takes its name).
std::string FirstFreeName(const std::vector<std::string>& names);

// "No queda ningún nombre libre para la copia firmada (" + base + "_firmao999.pdf).".
std::string NoFreeOutputNameMessage(const std::string& documentPath);

// name = the certificate's subjectName, reason "Firma de documento", and no
// place: a signature states where it was made only when the signer says so.
SignOptions DefaultSignOptions(const CertInfo& cert);

// "Firmado: " + path + "  (" + size + " bytes)", then "  [" + warning + "]"
// when the result carries a warning and "  [" + note + "]" with the
// time-stamp's note ("sello de tiempo de <TSA>: <hora>.").
std::string SignedStatusText(const std::string& outputPath, const SignResult& result);
// The engine's error, or "No se pudo firmar." when it is empty.
std::string FailedStatusText(const SignResult& result);
// "Firmando con " + subjectName + " ...".
std::string SigningStatusText(const CertInfo& cert);
