// SPDX-License-Identifier: GPL-3.0-or-later
// make_manual_pages sellora|sellora-cli TEMPLATE OUTPUT: the build writes the
// manual page of a program from its template and the program's own tables.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "app/manual/manual_page.h"

int main(int argc, char** argv) {
  const std::string program = argc == 4 ? argv[1] : "";
  if (program != "sellora" && program != "sellora-cli") {
    std::fputs("usage: make_manual_pages sellora|sellora-cli TEMPLATE OUTPUT\n", stderr);
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in.is_open()) {
    std::fprintf(stderr, "make_manual_pages: cannot read %s\n", argv[2]);
    return 1;
  }
  const std::string page((std::istreambuf_iterator<char>(in)), {});
  std::string filled, problem;
  if (!FillManualTemplate(page, program == "sellora" ? WindowManualParts() : CliManualParts(), filled,
                          problem)) {
    std::fprintf(stderr, "make_manual_pages: %s: %s\n", argv[2], problem.c_str());
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << filled;
  return out.flush() ? 0 : 1;
}
