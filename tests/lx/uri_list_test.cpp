// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/uri_list.h"

#include <gtest/gtest.h>

namespace {

TEST(UriList, LocalFileUrisBecomePaths) {
  const std::pair<const char*, const char*> cases[] = {
      {"file:///home/ana/Contrato%20firmado.pdf", "/home/ana/Contrato firmado.pdf"},
      {"file://localhost/tmp/a.pdf", "/tmp/a.pdf"},
      {"FILE:///tmp/%C3%B1and%c3%BA.pdf", "/tmp/ñandú.pdf"},
      {"file://otra-maquina/tmp/a.pdf", ""},  // not a local file
      {"https://example.org/a.pdf", ""},
      {"/tmp/a.pdf", ""},
      {"file:///tmp/%2", ""},        // cut escape
      {"file:///tmp/%zz.pdf", ""},   // not hexadecimal
      {"file:///tmp/a%00.pdf", ""},  // a NUL would cut the path short
      {"file://", ""},
  };
  for (auto [uri, path] : cases) EXPECT_EQ(Lx::FilePathFromUri(uri), path) << uri;
}

TEST(UriList, ListKeepsOrderAndSkipsWhatIsNotLocal) {
  const std::string list =
      "# dropped from a file manager\r\n"
      "file:///tmp/uno.pdf\r\n"
      "http://example.org/dos.pdf\r\n"
      "\r\n"
      "file:///tmp/tres%20y%20cuatro.PDF";
  EXPECT_EQ(Lx::FilePathsFromUriList(list),
            (std::vector<std::string>{"/tmp/uno.pdf", "/tmp/tres y cuatro.PDF"}));
  EXPECT_TRUE(Lx::FilePathsFromUriList("").empty());
}

}  // namespace
