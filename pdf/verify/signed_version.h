// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a signature signed, as a file of its own: the document's bytes up to
// the end of the signature's byte range, which is the revision the signer saw
// (later updates left out).
#include <cstdint>
#include <string>

// Writes the first `end` bytes of `document` to `output`, a new file (an
// existing name is never replaced or followed) with the document's
// permission bits. False, with nothing left behind, when `document` is
// shorter or changed while being read, or `output` cannot be made.
bool WriteSignedVersion(const std::string& document, uint64_t end, const std::string& output);
