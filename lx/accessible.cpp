// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/accessible.h"

namespace Lx {

// Narrows two indices over the label, then copies what lies between them.
std::string NameFromLabel(const std::string& labelText) {
  size_t end = labelText.size();
  while (end > 0 && (labelText[end - 1] == ' ' || labelText[end - 1] == ':' || labelText[end - 1] == '\n'))
    --end;
  size_t start = 0;
  while (start < end && labelText[start] == ' ') ++start;
  // A label of only blanks and colons stops with both indices at 0, giving an empty name.
  return labelText.substr(start, end - start);
}

}  // namespace Lx
