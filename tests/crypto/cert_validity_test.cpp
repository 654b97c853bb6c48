// SPDX-License-Identifier: GPL-3.0-or-later
// Certificates outside their validity period are refused with the day in the
// user's terms.
#include "crypto/cert_validity.h"

#include <gtest/gtest.h>

namespace {

TEST(ValidityProblem, RefusesOutsideThePeriodAndNamesTheDay) {
  CertInfo cert;
  cert.subjectName = "Ana Pérez";
  cert.notBefore = 1767225600;  // 2026-01-01 00:00:00 UTC
  cert.notAfter = 1798761599;   // 2026-12-31 23:59:59 UTC
  EXPECT_EQ(ValidityProblem(cert, 1781827200), "");
  // Both bounds belong to the period: its first and its last second still give the empty string,
  // which means no problem.
  EXPECT_EQ(ValidityProblem(cert, cert.notBefore), "");
  EXPECT_EQ(ValidityProblem(cert, cert.notAfter), "");
  // One second later it is already 01/01/2027 in UTC, but the message names the day of notAfter,
  // not the day of the check.
  EXPECT_EQ(ValidityProblem(cert, cert.notAfter + 1), "el certificado de Ana Pérez caducó el 31/12/2026.");
  EXPECT_EQ(ValidityProblem(cert, cert.notBefore - 1),
            "el certificado de Ana Pérez no es válido hasta el 01/01/2026.");
}

TEST(ValidityProblem, AnUnknownBoundDoesNotRefuseAndTheDnStandsInForAMissingName) {
  CertInfo cert;
  cert.subjectDn = "C=ES, O=Pruebas";
  EXPECT_EQ(ValidityProblem(cert, 1781827200), "");
  // 86400 is one day after the epoch, hence 02/01/1970; notBefore stays unset.
  cert.notAfter = 86400;
  EXPECT_EQ(ValidityProblem(cert, 1781827200), "el certificado de C=ES, O=Pruebas caducó el 02/01/1970.");
}

}  // namespace
