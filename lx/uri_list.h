// SPDX-License-Identifier: GPL-3.0-or-later
// Local file paths from URIs, as dropped files (text/uri-list) and
// desktop launchers hand them over.
#pragma once

#include <string>
#include <vector>

namespace Lx {

// "file:///a%20b.pdf" and "file://localhost/a%20b.pdf" give "/a b.pdf";
// anything else (other schemes, other hosts, a bad escape, an escaped NUL
// or slash-less path) gives an empty text.
std::string FilePathFromUri(const std::string& uri);
// The local paths of a text/uri-list in order: one URI per line (CR LF or
// LF), comment lines starting with "#" and non-local URIs skipped.
std::vector<std::string> FilePathsFromUriList(const std::string& list);

}  // namespace Lx
