// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which kind of protection an encrypted PDF has, so that its refusal can say
// what to do: a file with only an owner password opens without a password
// (its user password is empty), the others need one.
//
// The empty user password is tried as ISO 32000-1 7.6.3.4 (Algorithms 2, 4
// and 5, revisions 2 to 4) and ISO 32000-2 7.6.4.4 (Algorithm 2.B, revision
// 6; revision 5 as its extension level 3 defines) describe; nothing is
// decrypted.
#include <string_view>

enum class Protection {
  Password,   // a password is needed to open the file (or the scheme is unknown)
  OwnerOnly,  // it opens without one
};

// `encrypt` is the body of the /Encrypt dictionary, `trailer` the body of the
// trailer that names it (for its /ID).
Protection ClassifyProtection(std::string_view encrypt, std::string_view trailer);
