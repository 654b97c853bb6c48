// SPDX-License-Identifier: GPL-3.0-or-later
// The stamp's page list as the user types it: accepted lists, and the one
// sentence that says what is wrong with the others.
#include "pdf/sign/page_list.h"

#include <gtest/gtest.h>

namespace {

// Calls PageListProblem with a typed list and a page count and compares the sentence it returns,
// where an empty string means the list is accepted. Spaces, a repeated page and one trailing comma
// are allowed.
TEST(PageListProblem, AcceptsListsAndRangesWithinTheDocument) {
  for (const char* text : {"1", "1, 3, 5-8", "300", " 2 ,4- 6 ", "1-300", "7,7", "1,"}) {
    EXPECT_EQ(PageListProblem(text, 300), "") << text;
  }
}

TEST(PageListProblem, NamesTheMissingPageOrShowsTheForm) {
  const std::string form = "Escriba páginas como 1, 3, 5-8.";
  // A well-formed list is answered with the first page that doesn't exist: in 2-999 that is 999,
  // since 2 is there, but in 5-8 of 3 pages it is 5. An empty item, an open or a backward range
  // gets the form instead. The long numbers exceed 64 bits and still have to be quoted in full,
  // without their leading zeros.
  const struct {
    const char* text;
    size_t pages;
    std::string problem;
  } cases[] = {
      {"999", 300, "La página 999 no existe: el documento tiene 300 páginas."},
      {"2-999", 300, "La página 999 no existe: el documento tiene 300 páginas."},
      {"0", 300, "La página 0 no existe: las páginas se cuentan desde 1."},
      {"0-3", 300, "La página 0 no existe: las páginas se cuentan desde 1."},
      {"2-99", 12, "La página 99 no existe: el documento tiene 12 páginas."},
      {"13", 12, "La página 13 no existe: el documento tiene 12 páginas."},
      {"1, 3, 5-8", 3, "La página 5 no existe: el documento tiene 3 páginas."},
      {"2", 1, "La página 2 no existe: el documento tiene 1 página."},
      {"", 300, form},
      {"  ", 300, form},
      {"abc", 300, form},
      {"3-1", 300, form},
      {"1,,2", 300, form},
      {"5-", 300, form},
      {"-5", 300, form},
      {"1;2", 300, form},
      {"99999999999999999999999", 300,
       "La página 99999999999999999999999 no existe: el documento tiene 300 páginas."},
      {"2-0099999999999999999999", 300,
       "La página 99999999999999999999 no existe: el documento tiene 300 páginas."},
  };
  for (const auto& c : cases) EXPECT_EQ(PageListProblem(c.text, c.pages), c.problem) << c.text;
}

}  // namespace
