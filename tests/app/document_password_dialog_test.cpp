// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/document_password_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lx/app.h"
#include "lx/edit.h"
#include "lx/label.h"
#include "tests/fakes/lx_fake_backend.h"

namespace {

using ::testing::Contains;

// Client coordinates of the accept button, tied to the dialog's layout: if the button moves, the
// click misses and "mala" never reaches the check.
constexpr Lx::Point kAccept{244, 197};
constexpr const char* kWrong = "la contraseña del documento no es correcta.";

struct DocumentPasswordDialogTest : ::testing::Test {
  Lx::LxApp app{0, nullptr, Lx::Fake::MakePlatform()};
  // Filled through the `this` captured in Open(), so a dialog from there must not outlive the
  // fixture.
  std::vector<std::string> tried;  // what the window's check was given

  std::unique_ptr<CDocumentPasswordDialog> Open() {
    auto dlg = std::make_unique<CDocumentPasswordDialog>(
        nullptr, DefaultPalette(), "contrato.pdf", [this](const std::string& password) {
          // The check's contract: an empty string accepts the password, any other text is the
          // reason shown to the user.
          tried.push_back(password);
          return password == "abre" ? std::string() : std::string(kWrong);
        });
    EXPECT_TRUE(dlg->Create());
    return dlg;
  }
};

// A masked field; an empty or wrong password keeps the dialog open with the
// reason and the field focused; the right one closes it.
TEST_F(DocumentPasswordDialogTest, AsksUntilThePasswordOpensTheDocument) {
  auto dlg = Open();
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  EXPECT_EQ(impl.title, "Contraseña del documento");
  EXPECT_EQ(dlg->Focus(), dlg->PasswordEdit());
  EXPECT_TRUE(dlg->PasswordEdit()->password);
  EXPECT_THAT(impl.Paint().Texts(), Contains("Fichero: contrato.pdf"));

  // Enter on an empty field is answered by the dialog itself, without calling the check.
  impl.PressKey(Lx::Key::Enter);
  EXPECT_FALSE(dlg->Done());
  EXPECT_EQ(dlg->MessageLabel()->Text(), "Escriba la contraseña del documento.");
  EXPECT_TRUE(tried.empty());

  impl.TypeText("mala");
  impl.Click(kAccept);
  EXPECT_FALSE(dlg->Done());
  EXPECT_EQ(dlg->MessageLabel()->Text(), kWrong);
  // Password() gives only an accepted password, so a rejected attempt leaves it empty.
  EXPECT_EQ(dlg->Password(), "");
  EXPECT_EQ(dlg->Focus(), dlg->PasswordEdit());
  for (const auto& text : impl.Paint().Texts()) EXPECT_EQ(text.find("mala"), std::string::npos) << text;

  // Clears whatever the rejected attempt left, so that the check receives exactly "abre".
  dlg->PasswordEdit()->ClearText();
  impl.TypeText("abre");
  impl.PressKey(Lx::Key::Enter);
  EXPECT_TRUE(dlg->Done());
  EXPECT_EQ(dlg->Password(), "abre");
  EXPECT_EQ(tried, (std::vector<std::string>{"mala", "abre"}));
}

TEST_F(DocumentPasswordDialogTest, EscapeCancelsWithoutAPassword) {
  // This check accepts anything, so the empty result below comes from cancelling, not from a
  // rejection.
  CDocumentPasswordDialog dlg(nullptr, DefaultPalette(), "x.pdf", [](const std::string&) { return ""; });
  // Queued before DoModal(), which does not return until the dialog ends; typing first shows that
  // Escape discards the text.
  Lx::FakeAppBackend::Get().QueueModal([](Lx::CDialog& d) {
    auto& w = Lx::FakeWindowImpl::Of(d);
    w.TypeText("abre");
    w.PressKey(Lx::Key::Escape);
  });
  EXPECT_EQ(dlg.DoModal(), Lx::kDialogCancelled);
  EXPECT_EQ(dlg.Password(), "");
}

}  // namespace
