// SPDX-License-Identifier: GPL-3.0-or-later
// Page lists as typed in the dialog: indices are sorted, distinct and in
// range; what is wrong with a list is one sentence.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/sign/page_list.h"
#include "pdf/sign/stamp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t pageCount = 1 + data[0] % 64;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<size_t> pages = ParsePageList(text, pageCount);
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i] >= pageCount) __builtin_trap();
    if (i > 0 && pages[i] <= pages[i - 1]) __builtin_trap();
  }
  const std::string problem = PageListProblem(text, pageCount);
  if (!problem.empty() && problem.back() != '.') __builtin_trap();
  return 0;
}
