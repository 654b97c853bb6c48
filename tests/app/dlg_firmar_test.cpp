// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dlg_firmar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/texts.h"
#include "card/texts.h"
#include "certs/texts.h"
#include "lx/app.h"
#include "lx/button.h"
#include "lx/combo_box.h"
#include "lx/edit.h"
#include "lx/label.h"
#include "lx/list_view.h"
#include "pdf/sign/page_list.h"
#include "pdf/verify/texts.h"
#include "tests/fakes/lx_fake_backend.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// The card's part of the status line. The dialog adds its own text after a bar with two spaces on
// each side.
const char* const kNoReaderStatus = "DNIe: sin lector";

CertRecord Record(CertOrigin origin, std::string subject, std::string issuer, std::string reader = "") {
  CertRecord r;
  r.origin = origin;
  r.readerName = std::move(reader);
  r.cert.subjectName = std::move(subject);
  r.cert.issuerName = std::move(issuer);
  r.cert.valid = true;
  r.hasPrivateKey = true;
  return r;
}

// Discovery under the test's control: answers with `records` and `status`
// and remembers the settings of every call.
struct FakeDiscovery {
  // Handed out by copy, so repeated refreshes get the same list until a test replaces it.
  std::vector<CertRecord> records;
  std::string status = kNoReaderStatus;
  std::vector<SignerSettings> calls;

  // The returned function keeps a pointer to this object, which must therefore stay in place and
  // outlive the dialog. In return, a test can change the answer after the dialog is open.
  DiscoverFunction Function() {
    return [this](const SignerSettings& s, std::string& out) {
      // Stored as a copy, so an entry still shows what was asked then, even after the dialog's
      // settings change.
      calls.push_back(s);
      out = status;
      return records;
    };
  }
};

// The dialog's controls' centres, from its fixed layout.
constexpr Lx::Point kRefresh{76, 319};
constexpr Lx::Point kStampBox{220, 372};
constexpr Lx::Point kPageEdit{500, 372};
constexpr Lx::Point kReason{300, 408};
constexpr Lx::Point kP12Edit{300, 480};
constexpr Lx::Point kBrowse{594, 480};
constexpr Lx::Point kPassword{250, 516};
constexpr Lx::Point kSign{490, 599};
constexpr Lx::Point kCancel{597, 599};
// Item `i` of the open stamp list, which opens below the box (374 + 130 < 585).
Lx::Point StampItem(int i) { return {150, 386 + i * 26 + 10}; }

// The colour the message area's first line is drawn in.
Lx::Color StatusColour(CDlgFirmar& dlg) {
  const std::string text = dlg.StatusLabel()->Text();
  const Lx::RecordingCanvas canvas = Lx::FakeWindowImpl::Of(dlg).Paint();
  const Lx::Rect area = dlg.StatusLabel()->GetRect();
  for (const auto& op : canvas.OfKind(Lx::OpKind::DrawText)) {
    if (!op.text.empty() && text.rfind(op.text.substr(0, 10), 0) == 0 && op.from.y >= area.y &&
        op.from.y < area.y + area.height)
      return op.color;
  }
  return {};
}

struct DlgFirmarTest : ::testing::Test {
  Lx::LxApp app{0, nullptr, Lx::Fake::MakePlatform()};
  FakeDiscovery discovery;
  SignerSettings settings;

  std::unique_ptr<CDlgFirmar> Open() {
    auto dlg = std::make_unique<CDlgFirmar>(nullptr, DefaultPalette(), settings, discovery.Function());
    EXPECT_TRUE(dlg->Create());
    return dlg;
  }
  void TwoCertificates() {
    discovery.records = {Record(CertOrigin::Dnie, "ANA QUISPE", "CA de prueba", "Lector 0"),
                         Record(CertOrigin::Pkcs12, "LUIS PAZ", "Otra CA")};
  }
};

TEST_F(DlgFirmarTest, WindowSettings) {
  auto dlg = Open();
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  EXPECT_EQ(impl.title, "Seleccione el certificado de firma");
  EXPECT_EQ(impl.createSize, (Lx::Size{660, 632}));
  EXPECT_FALSE(impl.resizable);
  EXPECT_EQ(dlg->BackgroundColor(), DefaultPalette()[kPalWindowBackground]);
  EXPECT_EQ(dlg->GetStampMode(), StampMode::FirstPage);
  EXPECT_EQ(dlg->StampCombo()->Selected(), 0);
  EXPECT_FALSE(dlg->PageEdit()->IsEnabled());
  EXPECT_EQ(dlg->List()->ViewMode(), Lx::ListViewMode::Cards);
  EXPECT_EQ(dlg->List()->RowHeight(), 90);
}

TEST_F(DlgFirmarTest, EmptyListKeepsFirmarDisabledAndEnterAsksForACertificate) {
  auto dlg = Open();
  ASSERT_EQ(discovery.calls.size(), 1u);
  EXPECT_TRUE(dlg->List()->Rows().empty());
  EXPECT_EQ(dlg->StatusLabel()->Text(),
            std::string(kNoReaderStatus) + "  |  No hay ningún certificado disponible.");
  EXPECT_FALSE(dlg->SignButton()->IsEnabled());
  EXPECT_EQ(dlg->Focus(), nullptr);

  // No control has the focus, so no edit or button takes Enter. It is treated as an attempt to
  // accept, which without a selection asks for a certificate and leaves the dialog open.
  Lx::FakeWindowImpl::Of(*dlg).PressKey(Lx::Key::Enter);
  EXPECT_EQ(dlg->StatusLabel()->Text(), "Elija un certificado de la lista.");
  EXPECT_FALSE(dlg->Done());
  EXPECT_FALSE(dlg->HasSelection());
}

// With a preview, the dialog is wider and shows the rectangle the engine
// gives for the chosen certificate, stamp and corner, as they change.
TEST_F(DlgFirmarTest, ThePreviewFollowsTheCornerAndTheCertificate) {
  TwoCertificates();
  std::vector<std::string> asked;
  auto dlg = std::make_unique<CDlgFirmar>(nullptr, DefaultPalette(), settings, discovery.Function());
  dlg->SetStampPreview(
      [&asked](const CertRecord& record, const StampPlacement& placement, const SignFormChoices&) {
        asked.push_back(record.cert.subjectName);
        StampPreview preview;
        preview.pageWidth = 595, preview.pageHeight = 842;
        preview.visible = placement.mode != StampMode::Invisible;
        const bool right = placement.position.corner == StampCorner::LowerRight;
        preview.stamp = {right ? 385.0 : 50.0, 12, right ? 545.0 : 210.0, 49};
        return preview;
      });
  ASSERT_TRUE(dlg->Create());
  EXPECT_EQ(Lx::FakeWindowImpl::Of(*dlg).createSize.width, 820);
  CStampPreview* preview = dlg->StampPreviewControl();
  ASSERT_NE(preview, nullptr);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), "ANA QUISPE");  // the selected certificate's name sizes the stamp
  const Lx::Rect page = preview->PageRect();
  EXPECT_GT(page.height, page.width);
  const Lx::Rect left = preview->StampRectShown();
  EXPECT_LT(left.x, page.x + page.width / 2);
  EXPECT_GT(left.y, page.y + page.height * 9 / 10);  // at the foot of the page
  dlg->OnPosition(1);                                // "Abajo a la derecha"
  EXPECT_GT(preview->StampRectShown().x, page.x + page.width / 2);
  dlg->OnSelection(1);
  EXPECT_EQ(asked.back(), "LUIS PAZ");
  // Drawn where it will go: the page, then the stamp over it.
  const Lx::RecordingCanvas canvas = Lx::FakeWindowImpl::Of(*dlg).Paint();
  EXPECT_FALSE(canvas.OfKind(Lx::OpKind::FillRect).empty());
  EXPECT_NE(preview->Describe().name.find("página 1"), std::string::npos);
  dlg->OnStamp(4);  // invisible
  EXPECT_EQ(preview->StampRectShown().width, 0);
  EXPECT_EQ(preview->Describe().name, app_text::kPreviewNoStamp);
}

// The page list the user typed last is offered again, and handed back.
TEST_F(DlgFirmarTest, ThePageListComesBackWithItsMode) {
  SignFormChoices choices;
  choices.stampMode = StampMode::ListedPages;
  choices.pages = "1, 3";
  auto dlg = std::make_unique<CDlgFirmar>(nullptr, DefaultPalette(), settings, discovery.Function());
  dlg->SetChoices(choices);
  ASSERT_TRUE(dlg->Create());
  EXPECT_EQ(dlg->PageEdit()->Text(), "1, 3");
  EXPECT_TRUE(dlg->PageEdit()->IsEnabled());
  EXPECT_EQ(dlg->Choices().pages, "1, 3");
  EXPECT_EQ(dlg->Placement().pages, "1, 3");
}

// A password in the time-stamp URL would travel unprotected and be kept in
// the settings: the dialog stays open and says to take it out.
TEST_F(DlgFirmarTest, ATimeStampUrlWithAUserIsRefused) {
  TwoCertificates();
  auto dlg = Open();
  dlg->TimeStampEdit()->SetText("https://ana:secreta@sellos.example/tsa");
  dlg->OnAccept();
  EXPECT_FALSE(dlg->Done());
  EXPECT_EQ(dlg->StatusLabel()->Text(), app_text::kTimeStampUserInUrl);
  EXPECT_EQ(StatusColour(*dlg), DefaultPalette()[kPalErrorOnLight]);  // a thing to mend
  EXPECT_EQ(dlg->StatusLabel()->Text().find("secreta"), std::string::npos);
  dlg->TimeStampEdit()->SetText("https://sellos.example/tsa?a=b@c");  // an @ after the host is no user
  dlg->OnAccept();
  EXPECT_TRUE(dlg->Done());
}

// The level sits beside the time-stamp server: B-T at first, and what is
// chosen reaches the choices the sign command gets; it describes itself.
TEST_F(DlgFirmarTest, TheLevelOfATimeStampedSignatureIsChosenBesideTheServer) {
  TwoCertificates();
  auto dlg = Open();
  ASSERT_NE(dlg->LevelCombo(), nullptr);
  EXPECT_EQ(dlg->LevelCombo()->Items(), (std::vector<std::string>{"B-T", "B-LT", "B-LTA"}));
  EXPECT_EQ(dlg->Choices().level, SignatureLevel::BT);
  EXPECT_FALSE(dlg->LevelCombo()->AccessibleDescription().empty());
  dlg->LevelCombo()->SetSelection(2);
  EXPECT_EQ(dlg->Choices().level, SignatureLevel::BLTA);
  dlg->LevelCombo()->SetSelection(1);
  dlg->TimeStampEdit()->SetText("https://sellos.example/tsa");
  dlg->OnAccept();
  EXPECT_TRUE(dlg->Done());
  EXPECT_EQ(dlg->Choices().level, SignatureLevel::BLT);
}

TEST_F(DlgFirmarTest, TwoCertificatesSelectTheFirstAndEnterInTheListAccepts) {
  TwoCertificates();
  // A value that matches no record, to show that selecting the first card replaces it.
  settings.reader = "elegido antes";
  auto dlg = Open();
  EXPECT_THAT(dlg->StatusLabel()->Text(), EndsWith("  |  2 certificado(s)."));
  EXPECT_TRUE(dlg->HasSelection());
  EXPECT_TRUE(dlg->SignButton()->IsEnabled());
  // The focus on the list lets the Down key below move the selection without a click.
  EXPECT_EQ(dlg->Focus(), dlg->List());
  EXPECT_EQ(dlg->List()->Current(), 0);
  EXPECT_EQ(dlg->Settings().reader, "Lector 0");  // the card record's reader

  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  impl.PressKey(Lx::Key::Down);  // the PKCS#12 record has no reader
  EXPECT_EQ(dlg->Selected().cert.subjectName, "LUIS PAZ");
  // A record without a reader clears the setting; "Lector 0" from the previous selection must not
  // linger.
  EXPECT_EQ(dlg->Settings().reader, "");
  impl.PressKey(Lx::Key::Enter);
  EXPECT_TRUE(dlg->Done());
  EXPECT_EQ(dlg->Result(), Lx::kDialogAccepted);
  EXPECT_EQ(dlg->Placement().mode, StampMode::FirstPage);
  EXPECT_EQ(dlg->PageList(), "");
}

// Covers the fallbacks for a card's texts: an empty subject name gives way to the subject DN and
// then to a fixed word, an empty issuer name to the issuer DN.
TEST_F(DlgFirmarTest, CardRowsFromCertificates) {
  CertRecord dnOnly = Record(CertOrigin::Dnie, "", std::string(50, 'e'));
  dnOnly.cert.subjectDn = "C=PE, CN=";
  CertRecord nameless = Record(CertOrigin::Pkcs12, "", "");
  nameless.cert.issuerDn = "O=Emisor";
  discovery.records = {dnOnly, nameless};
  auto dlg = Open();
  // The sub-items are, in order, the origin, the issuer and the expiry text.
  const auto& rows = dlg->List()->Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, "C=PE, CN=");
  EXPECT_EQ(rows[0].subItems[0], "DNIe");
  // An issuer of 50 letters is cut to 43 plus a period, 44 characters in all.
  EXPECT_EQ(rows[0].subItems[1], std::string(43, 'e') + ".");
  EXPECT_EQ(rows[0].subItems[2], FormatExpiry(dnOnly.cert));
  EXPECT_EQ(rows[1].text, "Certificado");
  EXPECT_EQ(rows[1].subItems[0], "PKCS#12");
  EXPECT_EQ(rows[1].subItems[1], "O=Emisor");
}

TEST(StampModes, ComboIndexTable) {
  // The last two cases lie outside the combo's five items: 5 is one past the end and -1 lies
  // before the start. Both fall back to the first page.
  const std::pair<int32_t, StampMode> cases[] = {
      {0, StampMode::FirstPage},   {1, StampMode::AllPages},  {2, StampMode::LastPage},
      {3, StampMode::ListedPages}, {4, StampMode::Invisible}, {5, StampMode::FirstPage},
      {-1, StampMode::FirstPage},
  };
  for (const auto& [index, mode] : cases) EXPECT_EQ(StampModeForIndex(index), mode) << index;
}

TEST_F(DlgFirmarTest, ListedPagesEnableThePageEditWhoseEnterDoesNotAccept) {
  TwoCertificates();
  auto dlg = Open();
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);

  impl.Click(kStampBox);
  ASSERT_TRUE(dlg->StampCombo()->IsOpen());
  // Item 3 is clicked at y = 386 + 3 * 26 + 10 = 474. Choosing it also moves the focus to the page
  // edit, so the text below is typed without another click.
  impl.Click(StampItem(3));
  EXPECT_EQ(dlg->GetStampMode(), StampMode::ListedPages);
  EXPECT_TRUE(dlg->PageEdit()->IsEnabled());
  EXPECT_EQ(dlg->Focus(), dlg->PageEdit());

  impl.TypeText("1, 3, 5-8");
  impl.PressKey(Lx::Key::Enter);
  EXPECT_FALSE(dlg->Done());
  EXPECT_EQ(dlg->PageList(), "1, 3, 5-8");

  impl.Click(kStampBox);
  impl.Click(StampItem(4));
  EXPECT_EQ(dlg->GetStampMode(), StampMode::Invisible);
  EXPECT_FALSE(dlg->PageEdit()->IsEnabled());
  // The list reads as empty while another mode is chosen, but the edit keeps its text: the same
  // pages come back further down without being typed again.
  EXPECT_EQ(dlg->PageList(), "");

  // Listed pages again, accepted by the button: the typed list goes along.
  impl.Click(kStampBox);
  impl.Click(StampItem(3));
  impl.Click(kSign);
  EXPECT_EQ(dlg->Result(), Lx::kDialogAccepted);
  EXPECT_EQ(dlg->Placement().mode, StampMode::ListedPages);
  EXPECT_EQ(dlg->Placement().pages, "1, 3, 5-8");
}

// Mistakes the user can mend keep the dialog open with their message: a page
// the document lacks, a malformed list, a certificate outside its period.
TEST_F(DlgFirmarTest, APageListTheDocumentLacksOrAnExpiredCertificateKeepsTheDialogOpen) {
  TwoCertificates();
  discovery.records[1].cert.notBefore = 1;
  // One day in seconds after the epoch, hence the second of January. The first record's dates stay
  // untouched, so it serves as the usable certificate.
  discovery.records[1].cert.notAfter = 86400;  // 02/01/1970
  auto dlg = Open();
  // Makes 999 a page the document lacks, and 300, typed later, its last page.
  dlg->SetPageCount(300);
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  impl.Click(kStampBox);
  impl.Click(StampItem(3));
  for (const char* list : {"999", "abc"}) {
    // Signing was clicked in the previous round, so the edit is clicked again for the focus. The
    // caret must land behind the text, because the loop below presses Backspace until the field is
    // empty.
    impl.Click(kPageEdit);
    while (!dlg->PageEdit()->Text().empty()) impl.PressKey(Lx::Key::Backspace);
    impl.TypeText(list);
    impl.Click(kSign);
    EXPECT_FALSE(dlg->Done()) << list;
    // Compares with the function that words the problem; the literal text is pinned once, after
    // the loop, for "abc".
    EXPECT_EQ(dlg->StatusLabel()->Text(), PageListProblem(list, 300));
  }
  EXPECT_EQ(dlg->StatusLabel()->Text(), "Escriba páginas como 1, 3, 5-8.");

  const auto& expired = dlg->List()->Rows()[1];
  EXPECT_TRUE(expired.dimmed);
  EXPECT_FALSE(dlg->List()->Rows()[0].dimmed);
  EXPECT_EQ(expired.subItems[2], "caducó el 02/01/1970");
  dlg->List()->SetSelection(1);
  impl.Click(kPageEdit);
  while (!dlg->PageEdit()->Text().empty()) impl.PressKey(Lx::Key::Backspace);
  // A valid page, so that the expired certificate is the one obstacle left.
  impl.TypeText("300");
  impl.Click(kSign);
  EXPECT_FALSE(dlg->Done());
  EXPECT_EQ(dlg->StatusLabel()->Text(), "El certificado de LUIS PAZ caducó el 02/01/1970.");

  // Changing just the certificate is enough to accept: the page list typed before is still in the
  // edit.
  dlg->List()->SetSelection(0);
  impl.Click(kSign);
  EXPECT_EQ(dlg->Result(), Lx::kDialogAccepted);
  EXPECT_EQ(dlg->Placement().pages, "300");
}

// Pages the document lacks are named, wherever the list comes from: one
// remembered from a longer document (said as the dialog opens), a page past
// the end, a range past it, page 0; Enter in the field says so at once, and
// a mended list brings back what discovery said.
TEST_F(DlgFirmarTest, PagesTheDocumentLacksAreNamedWhereverTheListComesFrom) {
  TwoCertificates();
  auto dlg = std::make_unique<CDlgFirmar>(nullptr, DefaultPalette(), settings, discovery.Function());
  SignFormChoices remembered;
  remembered.stampMode = StampMode::ListedPages;
  remembered.pages = "1, 3, 5-8";
  dlg->SetChoices(remembered);
  dlg->SetPageCount(3);
  ASSERT_TRUE(dlg->Create());
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  const Lx::Color error = DefaultPalette()[kPalErrorOnLight];
  EXPECT_THAT(dlg->StatusLabel()->Text(), ::testing::StartsWith("La página 5 no existe: el documento tiene 3 "
                                                                "páginas.\nDNIe: sin lector"));
  EXPECT_EQ(StatusColour(*dlg), error);
  impl.Click(kSign);
  EXPECT_FALSE(dlg->Done());
  EXPECT_EQ(dlg->StatusLabel()->Text(), "La página 5 no existe: el documento tiene 3 páginas.");

  auto retype = [&](const char* text) {
    impl.Click(kPageEdit);
    impl.PressKey(Lx::Key::End);
    while (!dlg->PageEdit()->Text().empty()) impl.PressKey(Lx::Key::Backspace);
    impl.TypeText(text);
  };
  const struct {
    const char* typed;
    std::string problem;
  } cases[] = {
      {"4", "La página 4 no existe: el documento tiene 3 páginas."},
      {"2-99", "La página 99 no existe: el documento tiene 3 páginas."},
      {"0", "La página 0 no existe: las páginas se cuentan desde 1."},
      {"1, 0-2", "La página 0 no existe: las páginas se cuentan desde 1."},
      {"123456789012345678901234567890",
       "La página 123456789012345678901234567890 no existe: el documento "
       "tiene 3 páginas."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    retype(c.typed);
    impl.PressKey(Lx::Key::Enter);  // said at once, the dialog stays
    EXPECT_FALSE(dlg->Done());
    EXPECT_EQ(dlg->StatusLabel()->Text(), c.problem);
    EXPECT_EQ(StatusColour(*dlg), error);
    impl.Click(kSign);
    EXPECT_FALSE(dlg->Done());
    EXPECT_EQ(dlg->StatusLabel()->Text(), c.problem);
  }
  retype("1-3");
  impl.PressKey(Lx::Key::Enter);
  EXPECT_THAT(dlg->StatusLabel()->Text(), ::testing::StartsWith("DNIe: sin lector"));
  EXPECT_EQ(StatusColour(*dlg), DefaultPalette()[kPalDialogSecondary]);
  impl.Click(kSign);
  EXPECT_EQ(dlg->Result(), Lx::kDialogAccepted);
  EXPECT_EQ(dlg->Placement().pages, "1-3");
}

// A document whose earlier signature is broken: Firmar first asks, in the
// error colour; "Firmar de todos modos" then signs, while Cancelar is the
// default that Enter presses and has the focus.
TEST_F(DlgFirmarTest, SigningOverABrokenSignatureIsAskedWithCancelAsTheDefault) {
  TwoCertificates();
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirmed" : "Enter");
    auto dlg = std::make_unique<CDlgFirmar>(nullptr, DefaultPalette(), settings, discovery.Function());
    dlg->documentQuestion = verify_text::kBrokenQuestion;
    ASSERT_TRUE(dlg->Create());
    auto& impl = Lx::FakeWindowImpl::Of(*dlg);
    EXPECT_EQ(dlg->DefaultButton(), dlg->SignButton());
    impl.PressKey(Lx::Key::Enter);  // the list has the focus: Enter is Firmar
    EXPECT_FALSE(dlg->Done());
    EXPECT_EQ(dlg->StatusLabel()->Text(), verify_text::kBrokenQuestion);
    EXPECT_EQ(StatusColour(*dlg), DefaultPalette()[kPalErrorOnLight]);
    EXPECT_EQ(dlg->SignButton()->Text(), "Firmar de todos modos");
    EXPECT_EQ(dlg->DefaultButton(), dlg->CancelButton());
    EXPECT_EQ(dlg->Focus(), dlg->CancelButton());
    EXPECT_TRUE(dlg->DescribeChild(*dlg->CancelButton()).Has(Lx::AccessibleState::Default));
    EXPECT_FALSE(dlg->DescribeChild(*dlg->SignButton()).Has(Lx::AccessibleState::Default));
    EXPECT_EQ(dlg->DescribeChild(*dlg->SignButton()).name, "Firmar de todos modos");
    EXPECT_THAT(dlg->DescribeChild(*dlg->SignButton()).description, HasSubstr("rota"));
    EXPECT_EQ(impl.announcements.back(), verify_text::kBrokenQuestion);
    // The caption fits its button.
    const Lx::Rect button = dlg->SignButton()->GetRect();
    for (const auto& op : impl.Paint().OfKind(Lx::OpKind::DrawText)) {
      if (op.text != "Firmar de todos modos") continue;
      EXPECT_GE(op.from.x, button.x);
      EXPECT_LE(op.from.x + Lx::RecordingCanvas::TextSize(op.text, op.size).width, button.x + button.width);
    }
    if (confirm) {
      impl.Click(kSign);
      EXPECT_EQ(dlg->Result(), Lx::kDialogAccepted);
    } else {
      impl.Click(kReason);  // in a field, Enter presses the default: Cancelar
      ASSERT_EQ(dlg->Focus(), dlg->ReasonEdit());
      impl.PressKey(Lx::Key::Enter);
      EXPECT_EQ(dlg->Result(), Lx::kDialogCancelled);
    }
  }
}

TEST_F(DlgFirmarTest, EnterOnAFocusedCancelarCancels) {
  TwoCertificates();
  auto dlg = Open();
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  // The limit of 40 ends the loop if Tab never reaches the button; the assertion after it then
  // fails instead of the test hanging.
  for (int i = 0; i < 40 && dlg->Focus() != dlg->CancelButton(); ++i) impl.PressKey(Lx::Key::Tab);
  ASSERT_EQ(dlg->Focus(), dlg->CancelButton());
  // A certificate is selected, so Enter elsewhere could accept. The focused button has to win.
  impl.PressKey(Lx::Key::Enter);
  EXPECT_TRUE(dlg->Done());
  EXPECT_EQ(dlg->Result(), Lx::kDialogCancelled);
}

TEST_F(DlgFirmarTest, PagesLabelColourFollowsTheMode) {
  auto dlg = Open();
  dlg->StampCombo()->SetSelection(3);
  // Each mode is painted on a canvas of its own, so the two recordings do not mix.
  Lx::RecordingCanvas listed;
  dlg->PagesLabel()->Paint(listed);
  dlg->StampCombo()->SetSelection(1);
  Lx::RecordingCanvas all;
  dlg->PagesLabel()->Paint(all);
  // Guards the index 0 used below and shows that the label is drawn with a single text operation.
  ASSERT_EQ(listed.OfKind(Lx::OpKind::DrawText).size(), 1u);
  ASSERT_EQ(all.OfKind(Lx::OpKind::DrawText).size(), 1u);
  EXPECT_EQ(listed.OfKind(Lx::OpKind::DrawText)[0].color, DefaultPalette()[kPalDialogLabel]);
  EXPECT_EQ(all.OfKind(Lx::OpKind::DrawText)[0].color, DefaultPalette()[kPalDialogSecondary]);
  EXPECT_EQ(dlg->GetStampMode(), StampMode::AllPages);
}

TEST_F(DlgFirmarTest, EnterInThePkcs12FieldsRefreshesWithBothValues) {
  settings.p12Path = "/datos/antes.pfx";
  auto dlg = Open();
  EXPECT_EQ(dlg->Pkcs12Edit()->Text(), "/datos/antes.pfx");
  EXPECT_EQ(dlg->PasswordEdit()->Text(), "");
  EXPECT_TRUE(dlg->PasswordEdit()->password);

  TwoCertificates();  // the file now yields certificates
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  impl.Click(kP12Edit);
  impl.PressKey(Lx::Key::End);
  impl.PressKey(Lx::Key::Backspace, Lx::Mod::Control);  // drop "pfx"
  impl.TypeText("p12");
  impl.Click(kPassword);
  impl.TypeText("clave ñ");
  impl.PressKey(Lx::Key::Enter);

  EXPECT_FALSE(dlg->Done());  // the edit took the key
  ASSERT_EQ(discovery.calls.size(), 2u);
  EXPECT_EQ(discovery.calls[1].p12Path, "/datos/antes.p12");
  EXPECT_EQ(discovery.calls[1].p12Password, "clave ñ");
  EXPECT_EQ(dlg->List()->Current(), 1);  // the file just named, not the card above it
  EXPECT_TRUE(dlg->SignButton()->IsEnabled());

  // Enter in the path field does the same.
  impl.Click(kP12Edit);
  impl.PressKey(Lx::Key::Enter);
  EXPECT_EQ(discovery.calls.size(), 3u);
  EXPECT_FALSE(dlg->Done());
}

TEST_F(DlgFirmarTest, TheRefreshButtonAndAcceptCopyTheFields) {
  TwoCertificates();
  auto dlg = Open();
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  impl.Click(kP12Edit);
  impl.TypeText("/tmp/a.pfx");
  impl.Click(kRefresh);
  ASSERT_EQ(discovery.calls.size(), 2u);
  EXPECT_EQ(discovery.calls[1].p12Path, "/tmp/a.pfx");

  // Typed after the refresh, so the password can reach the settings only through accepting.
  impl.Click(kPassword);
  impl.TypeText("x");
  impl.Click(kSign);
  EXPECT_EQ(dlg->Result(), Lx::kDialogAccepted);
  EXPECT_EQ(discovery.calls.size(), 2u);  // accepting does not refresh
  EXPECT_EQ(dlg->Settings().p12Path, "/tmp/a.pfx");
  EXPECT_EQ(dlg->Settings().p12Password, "x");
}

// The file the user named is what they look for: its outcome leads the
// message area, and without a certificate to choose it stays in view.
TEST_F(DlgFirmarTest, ThePkcs12OutcomeComesFirst) {
  auto dlg = Open();
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  const std::string rest = std::string("\n") + kNoReaderStatus + "  |  No hay ningún certificado disponible.";
  discovery.status = std::string(kNoReaderStatus) +
                     " | Fichero de certificado: la contraseña es incorrecta o el fichero de certificado "
                     "está dañado.";
  impl.Click(kP12Edit);
  impl.TypeText("/tmp/a.pfx");
  impl.Click(kPassword);
  impl.TypeText("mala");
  impl.PressKey(Lx::Key::Enter);
  ASSERT_EQ(discovery.calls.size(), 2u);
  const std::string outcome =
      "Fichero de certificado: la contraseña es incorrecta o el fichero de certificado está dañado.";
  EXPECT_EQ(dlg->StatusLabel()->Text(), outcome + rest);
  // The wrong password is an error to mend, not a grey note.
  EXPECT_EQ(StatusColour(*dlg), DefaultPalette()[kPalErrorOnLight]);
  dlg->OnAccept();  // Enter outside the fields
  EXPECT_EQ(dlg->StatusLabel()->Text(), outcome + "\nElija un certificado de la lista.");
  EXPECT_FALSE(dlg->Done());

  discovery.status =
      std::string(kNoReaderStatus) + " | Fichero de certificado: no existe el fichero /tmp/b.pfx";
  impl.Click(kRefresh);
  EXPECT_EQ(dlg->StatusLabel()->Text(), "Fichero de certificado: no existe el fichero /tmp/b.pfx" + rest);
}

// Splits at any white space, so texts that differ only in where their lines break give the same
// words.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The longest message the dialog meets: an altered document's warning, a
// PKCS#12 reason of two lines and the card's own line. The area scrolls
// through it; at every position only whole lines are drawn, inside the area
// and clear of the bar, and scrolling to the end shows every word in order.
TEST_F(DlgFirmarTest, ALongMessageScrollsAndEveryWordCanBeRead) {
  discovery.status = card_text::kNotDnieCheckInsertion + std::string(" | Fichero de certificado: ") +
                     certs_text::kNoCertificateExtracted;
  auto dlg = std::make_unique<CDlgFirmar>(nullptr, DefaultPalette(), settings, discovery.Function());
  dlg->documentWarning = verify_text::AlteredWarning(
      "2", verify_text::ChangesBreakCertification(
               "se añadió una página, se cambió el texto de la página 3 y se quitaron dos anotaciones"));
  ASSERT_TRUE(dlg->Create());
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  const Lx::CLabel& label = *dlg->StatusLabel();
  const Lx::Rect area = label.GetRect();
  ASSERT_THAT(label.Text(), ::testing::StartsWith("Atención: el documento se alteró"));

  std::vector<std::string> shown;  // each line once, in the order first seen
  std::set<int32_t> firsts;
  for (int step = 0; step < 20; ++step) {
    const Lx::RecordingCanvas canvas = impl.Paint();
    firsts.insert(label.FirstLine());
    for (const Lx::CanvasOp& op : canvas.OfKind(Lx::OpKind::DrawText)) {
      const Lx::Size size = Lx::RecordingCanvas::TextSize(op.text, op.size);
      if (!area.Contains(op.from.x, op.from.y)) continue;  // another control's text
      EXPECT_LE(op.from.y + size.height, area.y + area.height) << op.text;
      EXPECT_LE(op.from.x + size.width, area.x + area.width - Lx::CLabel::kScrollBarWidth) << op.text;
      if (std::find(shown.begin(), shown.end(), op.text) == shown.end()) shown.push_back(op.text);
    }
    if (step == 0) {
      ASSERT_GT(label.LineCount(), label.VisibleLines()) << "the message fits: no scrolling is tested";
      ASSERT_FALSE(shown.empty());
      EXPECT_THAT(shown.front(), ::testing::StartsWith("Atención:"));
    }
    if (label.FirstLine() + label.VisibleLines() >= label.LineCount()) break;
    impl.Wheel({area.x + 40, area.y + 20}, -1);
  }
  EXPECT_EQ(static_cast<int32_t>(firsts.size()), label.LineCount() - label.VisibleLines() + 1);
  std::string joined;
  for (const std::string& line : shown) joined += line + " ";
  EXPECT_EQ(Words(joined), Words(label.Text()));

  // A new message starts again at its first line.
  impl.Paint();
  dlg->ShowMessage(label.Text() + "\n" + app_text::kChooseCertificate);
  impl.Paint();
  EXPECT_EQ(label.FirstLine(), 0);
}

TEST_F(DlgFirmarTest, ARememberedPasswordStaysWithItsFileUntilTheUserTypesOne) {
  settings.p12Path = "/tmp/a.pfx";
  settings.p12Password = "recordada";
  auto dlg = Open();
  EXPECT_EQ(discovery.calls[0].p12Password, "recordada");
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  impl.Click(kRefresh);  // the empty field does not replace it
  EXPECT_EQ(discovery.calls[1].p12Password, "recordada");

  impl.Click(kP12Edit);
  // The click lands behind the short path, so the letter is appended and the path becomes
  // "/tmp/a.pfxx".
  impl.TypeText("x");  // another file: its password is the field's
  impl.Click(kRefresh);
  EXPECT_EQ(discovery.calls[2].p12Path, "/tmp/a.pfxx");
  EXPECT_EQ(discovery.calls[2].p12Password, "");

  impl.Click(kPassword);
  impl.TypeText("n");
  impl.PressKey(Lx::Key::Backspace);  // typed and erased: an empty password is meant
  impl.Click(kRefresh);
  EXPECT_EQ(discovery.calls[3].p12Password, "");
  EXPECT_EQ(discovery.calls.size(), 4u);
}

TEST_F(DlgFirmarTest, ThePasswordIsNeverDrawn) {
  auto dlg = Open();
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  impl.Click(kPassword);
  impl.TypeText("s3creta");
  // Paints the whole window, so the check covers the other controls too, not just the password
  // field.
  const Lx::RecordingCanvas canvas = impl.Paint();
  for (const std::string& text : canvas.Texts()) EXPECT_THAT(text, Not(HasSubstr("s3creta")));
  // One asterisk for each of the seven characters typed.
  EXPECT_THAT(canvas.Texts(), ::testing::Contains("*******"));
}

TEST_F(DlgFirmarTest, BrowseChoosesAFileAndRefreshes) {
  Lx::FileDialogRequest seen;
  Lx::Fake::SetFileDialog([&](Lx::FileDialogRequest& r) {
    seen = r;
    r.resultPath = "/home/u/firma.p12";
    return Lx::kFileChosen;
  });
  settings.p12Path = "/home/u/vieja.pfx";
  auto dlg = Open();
  Lx::FakeWindowImpl::Of(*dlg).Click(kBrowse);
  EXPECT_EQ(seen.title, "Elegir fichero de certificado (.p12/.pfx)");
  EXPECT_EQ(seen.filter, "*.pfx;*.p12");
  EXPECT_EQ(seen.initialPath, "/home/u/vieja.pfx");
  EXPECT_EQ(dlg->Pkcs12Edit()->Text(), "/home/u/firma.p12");
  ASSERT_EQ(discovery.calls.size(), 2u);
  EXPECT_EQ(discovery.calls[1].p12Path, "/home/u/firma.p12");

  // A cancelled file dialog changes nothing.
  Lx::Fake::SetFileDialog([](Lx::FileDialogRequest&) { return Lx::kFileNotChosen; });
  Lx::FakeWindowImpl::Of(*dlg).Click(kBrowse);
  EXPECT_EQ(discovery.calls.size(), 2u);
  EXPECT_EQ(dlg->Pkcs12Edit()->Text(), "/home/u/firma.p12");
  Lx::Fake::SetFileDialog(nullptr);
}

// With no file named yet, the chooser starts in the home folder, not in the
// desktop's (empty) recent files.
TEST_F(DlgFirmarTest, BrowseStartsAtHomeWithoutAFile) {
  Lx::FileDialogRequest seen;
  Lx::Fake::SetFileDialog([&](Lx::FileDialogRequest& r) {
    seen = r;
    return Lx::kFileNotChosen;
  });
  auto dlg = Open();
  Lx::FakeWindowImpl::Of(*dlg).Click(kBrowse);
  EXPECT_EQ(seen.initialPath, std::string(std::getenv("HOME")) + "/");
  Lx::Fake::SetFileDialog(nullptr);
}

// The card's certificates sort first: the file just loaded is selected and
// shown all the same, so Enter signs with it and not with the card.
TEST_F(DlgFirmarTest, TheLoadedFileIsSelectedNotTheCard) {
  discovery.records = {Record(CertOrigin::Dnie, "ANA QUISPE", "CA", "Lector 0"),
                       Record(CertOrigin::Dnie, "ANA QUISPE (autenticación)", "CA", "Lector 0"),
                       Record(CertOrigin::Dnie, "ANA QUISPE (cifrado)", "CA", "Lector 0")};
  auto dlg = Open();
  EXPECT_EQ(dlg->List()->Current(), 0);
  discovery.records.push_back(Record(CertOrigin::Pkcs12, "LUIS PAZ", "Otra CA"));
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  impl.Click(kP12Edit);
  impl.TypeText("/tmp/luis.p12");
  impl.Click(kPassword);
  impl.TypeText("clave");
  impl.PressKey(Lx::Key::Enter);
  ASSERT_EQ(discovery.calls.size(), 2u);
  EXPECT_EQ(dlg->List()->Current(), 3);
  EXPECT_EQ(dlg->List()->Selection(), std::vector<int32_t>{3});
  dlg->OnAccept();
  ASSERT_TRUE(dlg->Done());
  EXPECT_EQ(dlg->Selected().cert.subjectName, "LUIS PAZ");
}

TEST_F(DlgFirmarTest, DoModalResults) {
  TwoCertificates();
  struct Case {
    const char* what;
    std::function<void(Lx::FakeWindowImpl&)> act;
    int32_t result;
  } cases[] = {
      {"Enter", [](Lx::FakeWindowImpl& w) { w.PressKey(Lx::Key::Enter); }, 1},
      {"Firmar", [](Lx::FakeWindowImpl& w) { w.Click(kSign); }, 1},
      {"Escape", [](Lx::FakeWindowImpl& w) { w.PressKey(Lx::Key::Escape); }, 2},
      {"Cancelar", [](Lx::FakeWindowImpl& w) { w.Click(kCancel); }, 2},
      {"frame", [](Lx::FakeWindowImpl& w) { w.UserClose(); }, 0},
  };
  for (const Case& c : cases) {
    CDlgFirmar dlg(nullptr, DefaultPalette(), settings, discovery.Function());
    Lx::FakeAppBackend::Get().QueueModal([&](Lx::CDialog& d) { c.act(Lx::FakeWindowImpl::Of(d)); });
    EXPECT_EQ(dlg.DoModal(), c.result) << c.what;
    EXPECT_TRUE(dlg.HasSelection()) << c.what;
  }
}

}  // namespace

// Tab follows the layout row by row (the time-stamp field and its level,
// added last, come after the password), every field is named by its label, and "Firmar" is
// the default button.
TEST_F(DlgFirmarTest, TabFollowsTheLayoutAndEveryControlIsNamed) {
  TwoCertificates();
  auto dlg = Open();
  auto& impl = Lx::FakeWindowImpl::Of(*dlg);
  std::vector<std::string> names;
  for (int i = 0; i < 15; ++i) {
    impl.PressKey(Lx::Key::Tab);
    const Lx::AccessibleInfo info = dlg->DescribeChild(*dlg->Focus());
    names.push_back(info.name);
  }
  using Lx::NameFromLabel;
  namespace t = app_text;
  const std::vector<std::string> expected = {t::kRefreshButton,
                                             NameFromLabel(t::kStampLabel),
                                             NameFromLabel(t::kReasonLabel),
                                             NameFromLabel(t::kPlaceLabel),
                                             NameFromLabel(t::kPositionLabel),
                                             NameFromLabel(t::kPkcs12Label),
                                             t::kBrowseButton,
                                             NameFromLabel(t::kPasswordLabel),
                                             NameFromLabel(t::kTimeStampLabel),
                                             NameFromLabel(t::kLevelLabel),
                                             t::kSaveAsButton,
                                             t::kSignButton,
                                             t::kCancelButton,
                                             NameFromLabel(t::kChooseCertificatePrompt),
                                             t::kRefreshButton};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(dlg->DefaultButton(), dlg->SignButton());
  EXPECT_TRUE(dlg->DescribeChild(*dlg->SignButton()).Has(Lx::AccessibleState::Default));
  EXPECT_EQ(dlg->DescribeChild(*dlg->PasswordEdit()).role, Lx::AccessibleRole::PasswordEntry);
  EXPECT_EQ(dlg->DescribeChild(*dlg->StatusLabel()).role, Lx::AccessibleRole::StatusBar);
}
