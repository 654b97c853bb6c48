// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A certificate outside its validity period gives a signature every validator
// rejects; it is refused before anything is signed or a PIN is asked.
#include <cstdint>
#include <string>

#include "crypto/x509.h"

// Empty when `now` (seconds since the epoch) lies within the certificate's
// notBefore..notAfter (an unknown bound does not refuse); otherwise
// "el certificado de <nombre> caducó el dd/mm/aaaa." or
// "el certificado de <nombre> no es válido hasta el dd/mm/aaaa.".
std::string ValidityProblem(const CertInfo& cert, int64_t now);

// "dd/mm/aaaa" of the UTC day of `time`.
std::string DayText(int64_t time);
