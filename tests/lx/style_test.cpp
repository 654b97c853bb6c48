// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <clocale>

#include "lx/file_dialog.h"
#include "lx/style.h"
#include "tests/support/require.h"

namespace Lx {
namespace {

struct ColorCase {
  const char* text;
  Color expected;
};

class ParseColorTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ParseColorTest, Parses) {
  EXPECT_EQ(ParseColor(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseColorTest,
    ::testing::Values(ColorCase{"#1e3e74", {30, 62, 116, 255}}, ColorCase{"#FFF8", {255, 255, 255, 136}},
                      ColorCase{"#abc", {170, 187, 204, 255}}, ColorCase{"#12", {0, 0, 0, 255}},
                      ColorCase{"#12345", {0, 0, 0, 255}}, ColorCase{"#123456789", {18, 52, 86, 120}},
                      ColorCase{"#zz0000", {0, 0, 0, 255}}, ColorCase{"rgba(9,89,204,1)", {9, 89, 204, 255}},
                      ColorCase{"rgba(0,0,0,0.5)", {0, 0, 0, 127}},
                      ColorCase{"rgb(10, 20, 30)", {10, 20, 30, 255}},
                      ColorCase{"rgb(0,0,0,0.5)", {0, 0, 0, 0}},
                      ColorCase{"rgba(300, -1, 20, 2)", {44, 255, 20, 2}},
                      ColorCase{"foo(1,2)", {1, 2, 0, 255}}, ColorCase{"  LightGrey ", {211, 211, 211, 255}},
                      ColorCase{"transparent", {0, 0, 0, 0}}, ColorCase{"magenta", {255, 0, 255, 255}},
                      ColorCase{")(", {0, 0, 0, 255}}, ColorCase{"", {0, 0, 0, 255}},
                      ColorCase{"nonsense", {0, 0, 0, 255}}));

TEST(ParseStyleTest, SkipsMalformedDeclarations) {
  const Style s = ParseStyle("a:1;;b: 2 ; c");
  EXPECT_EQ(s.Count(), 2u);
  EXPECT_EQ(s.GetInt("a", 0), 1);
  EXPECT_EQ(s.GetInt("b", 0), 2);
  EXPECT_FALSE(s.Has("c"));
  EXPECT_EQ(ParseStyle(" : 1; x: ;").Count(), 0u);
}

TEST(ParseStyleTest, DecidesKinds) {
  const Style s = ParseStyle(
      "border-color: lightgrey; font-family: 'Sans Serif'; font-size: 12.5; flag: yes; "
      "on: true; q: '; my-color-x: 10; Color: red; n: -3; weird: 1.2.3; x: +4");
  EXPECT_EQ(s.GetColor("border-color", {}), (Color{211, 211, 211, 255}));
  EXPECT_EQ(s.GetString("font-family", ""), "Sans Serif");
  EXPECT_EQ(s.Find("font-size")->kind, StyleKind::Float);
  EXPECT_EQ(s.GetInt("font-size", 14), 14) << "the integer reader ignores floats";
  EXPECT_FLOAT_EQ(s.GetFloat("font-size", 0), 12.5f);
  EXPECT_EQ(s.GetString("flag", ""), "yes");
  EXPECT_FALSE(s.GetBool("flag", false)) << "yes is a string, not a bool";
  EXPECT_TRUE(s.GetBool("on", false));
  EXPECT_EQ(s.GetString("q", ""), "'");
  EXPECT_EQ(s.Find("my-color-x")->kind, StyleKind::Color) << "a name containing color";
  EXPECT_EQ(s.Find("Color")->kind, StyleKind::Color) << "the value red is a colour word";
  EXPECT_EQ(s.GetInt("n", 0), -3);
  EXPECT_EQ(s.GetString("weird", ""), "1.2.3");
  EXPECT_EQ(s.GetInt("x", 0), 4);
  EXPECT_FLOAT_EQ(s.GetFloat("n", 0), -3.0f) << "the float reader accepts integers";
}

TEST(ParseStyleTest, LaterDeclarationsWinAndNamesAreCaseSensitive) {
  const Style s = ParseStyle("font-size: 10; font-size: 11; Font-Size: 20");
  EXPECT_EQ(s.GetInt("font-size", 0), 11);
  EXPECT_EQ(s.GetInt("Font-Size", 0), 20);
}

TEST(ParseStyleTest, StringValuesReadAsColours) {
  Style s;
  s.Set("c", StyleValue::OfString("#010203"));
  EXPECT_EQ(s.GetColor("c", {}), (Color{1, 2, 3, 255}));
  s.Set("c", StyleValue::OfInt(5));
  EXPECT_EQ(s.GetColor("c", {7, 7, 7, 7}), (Color{7, 7, 7, 7}));
}

TEST(ParseStyleTest, NumbersIgnoreTheUserLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  SELLORA_REQUIRE(std::setlocale(LC_NUMERIC, "es_ES.UTF-8") != nullptr, "es_ES.UTF-8 locale not installed");
  const Style s = ParseStyle("border-width: 1.5; c: rgba(0,0,0,0.5)");
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_FLOAT_EQ(s.GetFloat("border-width", 0), 1.5f);
  EXPECT_EQ(s.GetColor("c", {}).a, 127);
}

TEST(ParseBoolTest, OnlyThreeSpellingsAreTrue) {
  for (const char* t : {"true", "1", "yes"}) EXPECT_TRUE(ParseBool(t)) << t;
  for (const char* t : {"True", "on", "", "0", "yes "}) EXPECT_FALSE(ParseBool(t)) << t;
}

TEST(StyleSetTest, DefaultSetLooks) {
  const StyleSet& set = DefaultStyleSet();
  EXPECT_EQ(&set, &DefaultStyleSet());
  EXPECT_EQ(set[VisualState::Normal].GetColor("background-color", {}), (Color{240, 240, 242, 255}));
  EXPECT_EQ(set[VisualState::Focused].GetColor("background-color", {}), (Color{240, 240, 242, 255}));
  EXPECT_EQ(set[VisualState::Hover].GetColor("background-color", {}), (Color{229, 233, 240, 255}));
  for (VisualState st :
       {VisualState::Pressed, VisualState::Checked, VisualState::CheckedHover, VisualState::CheckedPressed}) {
    EXPECT_EQ(set[st].GetColor("background-color", {}), (Color{9, 89, 204, 255}));
    EXPECT_TRUE(set[st].GetBool("font-weight-bold", false));
  }
  EXPECT_EQ(set[VisualState::Disabled].GetColor("color", {}), (Color{150, 155, 165, 255}));
  EXPECT_EQ(set[VisualState::Normal].GetInt("font-size", 0), 13);
  EXPECT_FLOAT_EQ(set[VisualState::Normal].GetFloat("border-radius", 0), 6.0f);
  EXPECT_EQ(set[VisualState::Normal].GetString("font-family", ""), "sans-serif");
}

TEST(MakeButtonStyleTest, WritesHexColoursBoldAndSize) {
  EXPECT_EQ(MakeButtonStyle(16, 32, 58, 255, 255, 255, 16, 32, 58, true, 12),
            "background-color:#10203a; color:#ffffff; border-color:#10203a; border-width:1; "
            "border-radius:6; font-weight-bold:true; font-size:12;");
  EXPECT_EQ(MakeButtonStyle(0, 1, 2, 3, 4, 5, 6, 7, 8, false, 9),
            "background-color:#000102; color:#030405; border-color:#060708; border-width:1; "
            "border-radius:6; font-size:9;");
  // What it writes parses back into the same values.
  const Style s = ParseStyle(MakeButtonStyle(1, 2, 3, 4, 5, 6, 7, 8, 9, true, 15));
  EXPECT_EQ(s.GetColor("color", {}), (Color{4, 5, 6, 255}));
  EXPECT_EQ(s.GetInt("font-size", 0), 15);
  EXPECT_TRUE(s.GetBool("font-weight-bold", false));
}

TEST(FileDialogFilterTest, ExtensionsAndName) {
  EXPECT_EQ(FilterExtensions("*.pdf; *.PDF"), (std::vector<std::string>{"pdf", "PDF"}));
  EXPECT_EQ(FilterName({"pdf", "PDF"}), "Ficheros *.pdf, *.PDF");
  EXPECT_EQ(FilterName(FilterExtensions("*.pdf")), "Ficheros *.pdf");
  EXPECT_TRUE(FilterExtensions("*").empty());
  EXPECT_TRUE(FilterExtensions(" ;, .*").empty());
  EXPECT_EQ(FilterExtensions("*.tar.gz,png"), (std::vector<std::string>{"targz", "png"}));
  // The chooser's patterns match any case (ESCANEO.PDF is a PDF too).
  EXPECT_EQ(CaseInsensitivePattern("pdf"), "*.[pP][dD][fF]");
  EXPECT_EQ(CaseInsensitivePattern("P7s"), "*.[pP]7[sS]");
  EXPECT_EQ(CaseInsensitivePattern("a?"), "*.[aA][?]");
}

}  // namespace
}  // namespace Lx
