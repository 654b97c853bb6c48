// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "card/status_words.h"

namespace {

TEST(StatusWordTextTest, Table) {
  // The low hex digit of a 63xx word is the number of attempts left, with or without the C: 63C0
  // gives 0 and 6312 gives 2. The type is wider than 16 bits so that -1, no answer at all, cannot
  // be mistaken for a status word.
  const std::pair<int32_t, const char*> cases[] = {
      {0x63C0, "quedan 0 intento(s) (código 63C0)"},
      {0x6312, "quedan 2 intento(s) (código 6312)"},
      {0x6983, "PIN bloqueado (6983)"},
      {0x9000, "correcto (9000)"},
      {-1, "sin respuesta (se agotó el tiempo de espera)"},
      {0x6A84, "código 6A84"},
  };
  for (const auto& [sw, text] : cases) EXPECT_EQ(StatusWordText(sw), text);
}

TEST(VerifyResultTextTest, Table) {
  const std::pair<int32_t, const char*> cases[] = {
      {0x63C3, "PIN incorrecto: quedan 3 intento(s)."},
      {0x6984, "PIN bloqueado: hay que desbloquearlo con el código PUK/clave de desbloqueo."},
      {0x6982, "La tarjeta exige canal seguro (CAN) antes de usar la clave (código 6982)."},
      {0x6A80, "La tarjeta no admite ese PIN (longitud o formato); código 6A80"},
      {-1, "La tarjeta dejó de responder (se agotó el tiempo de espera)."},
      {0x6A88, "Verificación de PIN rechazada: referencia de datos no encontrada (6A88)"},
  };
  for (const auto& [sw, text] : cases) EXPECT_EQ(VerifyResultText(sw), text);
}

TEST(CardProblemTest, OnlyTheFirstProblemStaysAndTakingEmptiesIt) {
  ClearCardProblem();
  // Of the three words only 6982 is kept: 6A82 is ignored and 6D00 arrives when the place is
  // already taken.
  NoteCardProblem(0x6A82);  // not a problem worth telling
  NoteCardProblem(0x6982);
  NoteCardProblem(0x6D00);
  // A noted problem wins over the argument, even over 9000. Taking it empties the note, so the
  // calls below describe their own argument, and 9000 then gives an empty text.
  EXPECT_EQ(TakeCardProblem(0x9000),
            "la tarjeta exige canal seguro (PACE/CAN); introduzca el DNIe con su PIN/CAN; código 6982");
  EXPECT_EQ(TakeCardProblem(-1),
            "la tarjeta dejó de responder (se agotó el tiempo de espera); mantenga el DNIe en el lector.");
  EXPECT_EQ(TakeCardProblem(0x9000), "");
  EXPECT_EQ(TakeCardProblem(0x6E00), "la tarjeta no admite esta orden; código 6E00");
  EXPECT_EQ(TakeCardProblem(0x6A86), "la tarjeta rechazó la orden; código 6A86");
}

}  // namespace
