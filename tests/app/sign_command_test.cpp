// SPDX-License-Identifier: GPL-3.0-or-later
// The window's sign command on the fake backend: the dialogs are driven by
// modal scripts, discovery and the signer are the test's, the signing engine
// and the files are real.
#include "app/sign_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/dlg_firmar.h"
#include "app/dlg_firmas.h"
#include "app/main_window.h"
#include "app/pin_dialog.h"
#include "app/signature_bar.h"
#include "crypto/base64.h"
#include "crypto/pem.h"
#include "crypto/x509.h"
#include "lx/app.h"
#include "lx/button.h"
#include "lx/combo_box.h"
#include "lx/edit.h"
#include "lx/file_dialog.h"
#include "lx/label.h"
#include "lx/list_view.h"
#include "pdf/sign/pdf_strings.h"
#include "pdf/view/pdf_view.h"
#include "tests/fakes/lx_fake_backend.h"
#include "tests/fakes/lx_recording_canvas.h"
#include "tests/support/tiny_pdf.h"

namespace {

namespace fs = std::filesystem;
using ::testing::StartsWith;

// A self-signed RSA certificate of a made-up holder (no key is needed: the
// test's signer answers with fixed bytes).
constexpr const char* kCertificatePem = R"(-----BEGIN CERTIFICATE-----
MIICbDCCAdWgAwIBAgIUJHoYzlf+lAT0tlccAAwgxKNPp8cwDQYJKoZIhvcNAQEL
BQAwSDELMAkGA1UEBhMCRVMxGDAWBgNVBAoMD1BydWViYXMgU2VsbG9yYTEfMB0G
A1UEAwwWTFVDSUEgRkVSTkFOREVaIEdBUkNJQTAeFw0yNjEyMTgxNjQxMTBaFw00
NjAyMTYxNjQxMTBaMEgxCzAJBgNVBAYTAkVTMRgwFgYDVQQKDA9QcnVlYmFzIFNl
bGxvcmExHzAdBgNVBAMMFkxVQ0lBIEZFUk5BTkRFWiBHQVJDSUEwgZ8wDQYJKoZI
hvcNAQEBBQADgY0AMIGJAoGBAMW8S0m0ma/4yfbiT1YJFxPDdCet/FdT9vp+qG7l
czRT5QisubT6E4jdvHDPGV0rI+AMfVL/+VeZU8x9mtQTnNQpb7zdCOriUx7p7VrB
L9va11MZu1H51yCBwA59irL90kqy7tuiI42dU/L/aMAASJ096Vtf9GCryn8ExhaC
dhotAgMBAAGjUzBRMB0GA1UdDgQWBBTgLFAIMWChxgBd3aVXH3qk8bE1gjAfBgNV
HSMEGDAWgBTgLFAIMWChxgBd3aVXH3qk8bE1gjAPBgNVHRMBAf8EBTADAQH/MA0G
CSqGSIb3DQEBCwUAA4GBALhm5l/jc0FMaiwwipeAAEPjNRvt1nYxblXFp710RZP8
733zFMm9tQofMKN3JgH2nmYJ6bApRdaNcqzKsF6SGYfN0iGMimedd6Jg/zDFpcZc
hwn6P1I5Xd2y8qiqRvp8RdXJgzYXK0GsjUFySj0THT1VpMIPeOyd8rfs3qm1atGk
-----END CERTIFICATE-----
)";
// Must equal the subject name inside the certificate above: Record checks it, and the PIN dialog,
// the status line and the signature bar are compared with it.
constexpr const char* kHolder = "LUCIA FERNANDEZ GARCIA";
constexpr const char* kCardReader = "Lector de pruebas 00";

// The certificate dialog's buttons and stamp box, the PIN dialog's buttons.
constexpr Lx::Point kDlgSign{490, 599};
constexpr Lx::Point kDlgCancel{597, 599};
constexpr Lx::Point kStampBox{220, 372};
// Centre of row i in the open stamp list, counting from 0 with rows 26 pixels high: item 1 is
// clicked at y = 386 + 26 + 10 = 422.
Lx::Point StampItem(int i) { return {150, 386 + i * 26 + 10}; }
constexpr Lx::Point kPinAccept{244, 205};
constexpr Lx::Point kPinCancel{350, 205};

constexpr Lx::Color kWhite{255, 255, 255, 255};

// Builds a certificate as discovery would report it. The checks are EXPECT because ASSERT cannot
// be used in a function that returns a value, so a bad PEM marks the test failed but a record
// still comes back.
CertRecord Record(CertOrigin origin) {
  CertRecord record;
  record.origin = origin;
  const std::vector<Bytes> blocks = PemBlocks(kCertificatePem, "CERTIFICATE");
  EXPECT_EQ(blocks.size(), 1u);
  // The emptiness test comes first so that blocks[0] is not read when the PEM yields no block.
  EXPECT_TRUE(!blocks.empty() && ParseCertificate(blocks[0], record.cert));
  EXPECT_EQ(record.cert.subjectName, kHolder);
  // Only a card record names a reader; the card test later expects this same name in the settings
  // handed to the signer.
  record.readerName = origin == CertOrigin::Dnie ? kCardReader : "";
  record.label = (origin == CertOrigin::Dnie ? "DNIe · " : "PFX · ") + record.cert.subjectName;
  // Claims a key although none exists. The fake signer never looks for one, so the record only has
  // to look usable to the dialog.
  record.hasPrivateKey = true;
  return record;
}

// A certificate on a token that asks for its PIN, whose counter says `state`.
CertRecord TokenRecord(PinState state) {
  CertRecord token = Record(CertOrigin::Token);
  token.tokenPlace.tokenLabel = "Colegio de Notarios";
  token.needsPin = true;
  token.pinState = state;
  return token;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts occurrences, overlapping ones included, because each search resumes one character after
// the last hit: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Discovery and signer under the test's control; the signer also records
// what the window showed while it ran.
struct FakeServices {
  // Read when discovery runs, not when Make is called, so a test may replace the records between
  // two runs.
  std::vector<CertRecord> records;
  std::vector<SignerSettings> discoveries;
  std::vector<SignerSettings> signings;
  bool signerFails = false;
  std::string failure = "PIN incorrecto: quedan 2 intento(s).";
  std::vector<std::string> statusWhileSigning;
  std::vector<bool> busyWhileSigning;
  // The signer reads the status label and the cursor through this pointer, so it has to be set
  // before any signing; SetUp does that.
  CMainWindow* window = nullptr;

  // The returned functions capture this object by pointer, so it must stay alive and in place for
  // as long as a window holds them. Other services keep their defaults; a test that needs a
  // different one sets it on the returned value.
  SignCommandServices Make() {
    SignCommandServices s;
    s.discover = [this](const SignerSettings& settings, std::string& status) {
      discoveries.push_back(settings);
      status = "DNIe: sin lector";
      return records;
    };
    s.sign = [this](const CertRecord&, const SignerSettings& settings, const Bytes& data, Bytes& signature,
                    std::string& error) {
      signings.push_back(settings);
      // The label and the cursor are sampled inside the call because both change again once
      // signing ends; afterwards there would be nothing left to check.
      statusWhileSigning.push_back(window->StatusLabel()->Text());
      busyWhileSigning.push_back(Lx::FakeWindowImpl::Of(*window).busyCursor);
      EXPECT_FALSE(data.empty());
      if (signerFails) {
        // The window is expected to show this text unchanged, as
        // EngineFailureShowsItsReasonAndWritesNothing verifies.
        error = failure;
        return false;
      }
      // The constant bytes fit the space for a signature but do not verify against the
      // certificate, which is why later tests find the signed copy's signature reported as broken.
      signature = Bytes(128, 0x5A);  // as long as the 1024-bit modulus
      return true;
    };
    return s;
  }
};

class SignCommandTest : public ::testing::Test {
 protected:
  // Prepares a fresh folder with a two-page document and opens it in the window. The path has to
  // be set before Create, which loads it.
  void SetUp() override {
    // The folder carries the test's name, so tests running at the same time do not touch each
    // other's files.
    dir_ = fs::path(SELLORA_BINARY_DIR) / "tmp" /
           ("sign_command_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left; a leftover copy would shift the output
    // names the tests expect.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    document_ = (dir_ / "contrato.pdf").string();
    // The stream is a temporary, closed at the end of this statement, so the whole document is on
    // disk before the window opens it.
    std::ofstream(document_, std::ios::binary) << TinyPdf(2);
    services_.window = &window_;
    window_.initialDocumentPath = document_;
    ASSERT_TRUE(window_.Create());
    ASSERT_EQ(window_.DocumentPath(), document_) << window_.StatusLabel()->Text();
  }
  // Runs before the fixture's members are destroyed, so the window still exists while its
  // document's folder is removed.
  void TearDown() override { fs::remove_all(dir_); }

  Lx::FakeAppBackend& Backend() { return Lx::FakeAppBackend::Get(); }
  std::string Output(const std::string& name) const { return (dir_ / name).string(); }
  // Names only, from this one folder. Being a sorted set, two snapshots compare equal whatever
  // order the directory is listed in.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename());
    return names;
  }
  // Finds the colour by painting the label on a recording canvas and taking the last text drawn.
  // If nothing was drawn, the test is marked failed and a default colour is returned instead of
  // reading an empty list.
  Lx::Color StatusColor() {
    Lx::RecordingCanvas canvas;
    window_.StatusLabel()->Paint(canvas);
    const auto texts = canvas.OfKind(Lx::OpKind::DrawText);
    EXPECT_FALSE(texts.empty());
    return texts.empty() ? Lx::Color{} : texts.back().color;
  }
  bool StatusIsError() { return StatusColor() == DefaultPalette()[kPalErrorText]; }
  // The certificate dialog: choose the stamp item, then press "Firmar".
  void QueueCertificateChoice(int stampItem = 0) {
    // The script runs later, inside Firmar, when this function has already returned; that is why
    // the item is captured by value.
    Backend().QueueModal([stampItem](Lx::CDialog& dialog) {
      auto& impl = Lx::FakeWindowImpl::Of(dialog);
      // Item 0 is left alone as the dialog's initial choice. For any other item the first click
      // opens the list and the second picks the row.
      if (stampItem != 0) {
        impl.Click(kStampBox);
        impl.Click(StampItem(stampItem));
      }
      impl.Click(kDlgSign);
    });
  }
  // Queue this after the certificate choice: scripts are used in the order they were queued, and
  // the PIN dialog is the second to open.
  void QueuePin(const std::string& pin) {
    Backend().QueueModal([pin](Lx::CDialog& dialog) {
      auto* pinDialog = dynamic_cast<CPinDialog*>(&dialog);
      // ASSERT leaves only this script, not the test, but it prevents the lines below from using a
      // null dialog.
      ASSERT_NE(pinDialog, nullptr);
      EXPECT_EQ(pinDialog->HolderName(), kHolder);
      auto& impl = Lx::FakeWindowImpl::Of(dialog);
      impl.TypeText(pin);
      impl.Click(kPinAccept);
    });
  }
  // Clicks the toolbar's sign button. The click returns only when the whole command has ended,
  // dialogs included, so every script must be queued beforehand and results can be checked on the
  // next line.
  void Firmar() { Lx::FakeWindowImpl::Of(window_).Click({174, 68}); }

  // Declaration order matters here. The application is built before the window and outlives it,
  // and the window, declared last, is destroyed before the services its functions point to.
  Lx::LxApp app_{0, nullptr, Lx::Fake::MakePlatform()};
  fs::path dir_;
  std::string document_;
  FakeServices services_;
  CMainWindow window_;
};

TEST_F(SignCommandTest, Pkcs12SignsWithoutAskingForAPin) {
  services_.records = {Record(CertOrigin::Pkcs12)};
  window_.SetSignCommandServices(services_.Make());
  QueueCertificateChoice();
  Firmar();

  const std::string output = Output("contrato_firmao.pdf");
  ASSERT_TRUE(fs::exists(output)) << window_.StatusLabel()->Text();
  EXPECT_EQ(Backend().runModalCount, 1);  // only the certificate dialog
  EXPECT_EQ(window_.StatusLabel()->Text(),
            "Firmado: " + output + "  (" + std::to_string(fs::file_size(output)) + " bytes)");
  EXPECT_EQ(StatusColor(), kWhite);
  EXPECT_EQ(window_.DocumentPath(), output);  // the view shows the signed copy
  ASSERT_EQ(services_.signings.size(), 1u);
  EXPECT_EQ(services_.statusWhileSigning[0], std::string("Firmando con ") + kHolder + " ...");
  EXPECT_TRUE(services_.busyWhileSigning[0]);
  EXPECT_FALSE(Lx::FakeWindowImpl::Of(window_).busyCursor);
  const std::string signedText = ReadText(output);
  EXPECT_EQ(signedText.compare(0, fs::file_size(document_), ReadText(document_)), 0);
  EXPECT_EQ(Count(signedText, "/SubFilter /ETSI.CAdES.detached"), 1u);
  EXPECT_EQ(Count(signedText, "/Location"), 0u);                          // the user stated no place
  EXPECT_EQ(Count(signedText, "/Reason <FEFF004600690072006D0061"), 1u);  // "Firma ..."
  EXPECT_EQ(Count(signedText, "/Subtype /Widget"), 1u);                   // first page only
}

// The corner chosen in the dialog places the stamp, and the next run's
// dialog starts from it.
TEST_F(SignCommandTest, ChosenCornerPlacesTheStampAndIsOfferedAgain) {
  services_.records = {Record(CertOrigin::Pkcs12)};
  window_.SetSignCommandServices(services_.Make());
  Backend().QueueModal([](Lx::CDialog& d) {
    auto& dialog = dynamic_cast<CDlgFirmar&>(d);
    ASSERT_NE(dialog.PositionCombo(), nullptr);
    // Lower left is the corner offered before the user has chosen one.
    EXPECT_EQ(dialog.PositionCombo()->Selected(), IndexForStampCorner(StampCorner::LowerLeft));
    const int32_t upperRight = IndexForStampCorner(StampCorner::UpperRight);
    dialog.PositionCombo()->SetSelection(upperRight);
    // The script calls the handler itself after setting the selection, in place of the clicks a
    // user would make on the list.
    dialog.OnPosition(upperRight);
    Lx::FakeWindowImpl::Of(d).Click(kDlgSign);
  });
  Firmar();
  const std::string signedText = ReadText(Output("contrato_firmao.pdf"));
  // Searches from the end because the signature's objects are appended, so the last rectangle in
  // the file is the stamp's.
  const size_t at = signedText.rfind("/Rect [");
  ASSERT_NE(at, std::string::npos);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The result is the number of values read; fewer than 4 means that the rectangle is not written
  // as four plain numbers.
  ASSERT_EQ(std::sscanf(signedText.c_str() + at, "/Rect [%lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
  // 50 pt in from the right edge and 40 pt down from the top of the A4 page.
  EXPECT_NEAR(x1, 595 - 50, 0.5);
  // PDF coordinates grow upwards from the bottom of the page, so the stamp's top edge is at 842 -
  // 40 = 802 and its right edge at 595 - 50 = 545.
  EXPECT_NEAR(y1, 842 - 40, 0.5);
  // Loose lower bounds: the stamp must have a visible size, but its exact dimensions are not fixed
  // by this test.
  EXPECT_GT(x1 - x0, 100);
  EXPECT_GT(y1 - y0, 20);
  // The second run is cancelled on purpose; it only shows that the window kept the corner from the
  // first.
  Backend().QueueModal([](Lx::CDialog& d) {
    auto& dialog = dynamic_cast<CDlgFirmar&>(d);
    EXPECT_EQ(dialog.PositionCombo()->Selected(), IndexForStampCorner(StampCorner::UpperRight));
    Lx::FakeWindowImpl::Of(d).Click(kDlgCancel);
  });
  Firmar();
}

// The widget's /Rect of the last signature in the file.
std::vector<double> LastRect(const std::string& text) {
  // Gives an empty vector when there is no rectangle or fewer than four numbers follow it, so
  // callers assert a size of 4 before indexing.
  const size_t at = text.rfind("/Rect [");
  double r[4] = {};
  if (at == std::string::npos ||
      std::sscanf(text.c_str() + at, "/Rect [%lf %lf %lf %lf", &r[0], &r[1], &r[2], &r[3]) != 4)
    return {};
  return {r[0], r[1], r[2], r[3]};
}

// "Dibujar en la página": after the dialog the user drags the stamp's
// rectangle on the page; the next run offers it again (Enter takes it) and
// Escape signs nothing.
TEST_F(SignCommandTest, DrawnRectangleIsWhereTheStampGoes) {
  services_.records = {Record(CertOrigin::Pkcs12)};
  window_.SetSignCommandServices(services_.Make());
  Lx::FakeWindowImpl& impl = Lx::FakeWindowImpl::Of(window_);
  const int32_t drawItem = IndexForStampCorner(StampCorner::Custom);
  Backend().QueueModal([drawItem](Lx::CDialog& d) {
    auto& dialog = dynamic_cast<CDlgFirmar&>(d);
    dialog.PositionCombo()->SetSelection(drawItem);
    dialog.OnPosition(drawItem);
    Lx::FakeWindowImpl::Of(d).Click(kDlgSign);
  });
  Lx::Rect page;
  Backend().QueueLoop([&] {
    EXPECT_TRUE(window_.PdfView()->IsDrawingRectangle());
    EXPECT_TRUE(impl.crosshairCursor);
    EXPECT_THAT(window_.StatusLabel()->Text(), StartsWith("Arrastre sobre la página"));
    EXPECT_TRUE(Files().count("contrato_firmao.pdf") == 0);  // nothing signed yet
    page = window_.PdfView()->PageRect();
    impl.Press({page.x + 300, page.y + 100});
    impl.Move({page.x + 200, page.y + 150});
    impl.Release({page.x + 100, page.y + 160});  // dragged to the lower left
  });
  Firmar();
  EXPECT_FALSE(impl.crosshairCursor);
  const std::vector<double> rect = LastRect(ReadText(Output("contrato_firmao.pdf")));
  ASSERT_EQ(rect.size(), 4u) << window_.StatusLabel()->Text();
  // The A4 page (595 x 842 points) is shown page.width pixels wide.
  const double k = 595.0 / page.width;
  EXPECT_NEAR(rect[0], 100 * k, k);
  EXPECT_NEAR(rect[2], 300 * k, k);
  EXPECT_NEAR(rect[1], 842 - 160 * k, k);
  EXPECT_NEAR(rect[3], 842 - 100 * k, k);

  // The next run starts with the drawing, offering the same rectangle.
  Backend().QueueModal([drawItem](Lx::CDialog& d) {
    auto& dialog = dynamic_cast<CDlgFirmar&>(d);
    EXPECT_EQ(dialog.PositionCombo()->Selected(), drawItem);
    // The copy's signature is the test signer's, so Firmar asks once first.
    if (!dialog.documentQuestion.empty()) Lx::FakeWindowImpl::Of(d).Click(kDlgSign);
    Lx::FakeWindowImpl::Of(d).Click(kDlgSign);
  });
  Backend().QueueLoop([&] {
    EXPECT_THAT(window_.StatusLabel()->Text(), ::testing::HasSubstr("Intro"));
    impl.PressKey(Lx::Key::Enter);
  });
  Firmar();
  // The window shows the signed copy, so this run signs that one.
  const std::vector<double> again = LastRect(ReadText(Output("contrato_firmao2.pdf")));
  ASSERT_EQ(again.size(), 4u) << window_.StatusLabel()->Text();
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(again[i], rect[i], 0.01);

  // Escape, even with the focus elsewhere, ends it: nothing is written.
  Backend().QueueModal([](Lx::CDialog& d) {
    if (!dynamic_cast<CDlgFirmar&>(d).documentQuestion.empty()) Lx::FakeWindowImpl::Of(d).Click(kDlgSign);
    Lx::FakeWindowImpl::Of(d).Click(kDlgSign);
  });
  Backend().QueueLoop([&] {
    window_.SetFocus(window_.PageBox());
    impl.Press({page.x + 10, page.y + 10});
    impl.PressKey(Lx::Key::Escape);
  });
  const std::set<std::string> before = Files();
  Firmar();
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(window_.StatusLabel()->Text(), "Firma cancelada por el usuario.");
  EXPECT_FALSE(window_.PdfView()->IsDrawingRectangle());
  EXPECT_FALSE(impl.crosshairCursor);
}

TEST_F(SignCommandTest, ReasonAndPlaceAreSignedAndRemembered) {
  services_.records = {Record(CertOrigin::Pkcs12)};
  window_.SetSignCommandServices(services_.Make());
  Backend().QueueModal([](Lx::CDialog& d) {
    auto& dialog = dynamic_cast<CDlgFirmar&>(d);
    // The first run offers a default reason but leaves the place empty, so a place is signed only
    // if the user types one.
    EXPECT_EQ(dialog.ReasonEdit()->Text(), "Firma de documento");
    EXPECT_EQ(dialog.PlaceEdit()->Text(), "");
    dialog.ReasonEdit()->SetText("Conforme");
    dialog.PlaceEdit()->SetText("Arequipa");
    Lx::FakeWindowImpl::Of(d).Click(kDlgSign);
  });
  Firmar();
  const std::string signedText = ReadText(Output("contrato_firmao.pdf"));
  // The expected value is built with the encoder for PDF text strings, so the check follows the
  // encoding without spelling out its digits.
  EXPECT_EQ(Count(signedText, "/Location " + PdfUtf16HexString("Arequipa")), 1u);
  EXPECT_EQ(Count(signedText, "/Reason " + PdfUtf16HexString("Conforme")), 1u);
  Backend().QueueModal([](Lx::CDialog& d) {
    auto& dialog = dynamic_cast<CDlgFirmar&>(d);
    EXPECT_EQ(dialog.ReasonEdit()->Text(), "Conforme");
    EXPECT_EQ(dialog.PlaceEdit()->Text(), "Arequipa");
    Lx::FakeWindowImpl::Of(d).Click(kDlgCancel);
  });
  Firmar();
  // One certificate dialog for each run and no others.
  EXPECT_EQ(Backend().runModalCount, 2);
}

// The dialog's time-stamp server is asked after the signature: one that does
// not answer leaves nothing written and says so; the URL (trimmed) is what the
// next run's dialog shows.
TEST_F(SignCommandTest, TimeStampServerFromTheDialog) {
  services_.records = {Record(CertOrigin::Pkcs12)};
  window_.SetSignCommandServices(services_.Make());
  EXPECT_FALSE(WindowSignOptions(services_.records[0].cert, SignFormChoices{}).timestamp);
  const std::string url = "http://127.0.0.1:9/tsa";  // the discard port: nothing answers
  Backend().QueueModal([&](Lx::CDialog& d) {
    auto& dialog = dynamic_cast<CDlgFirmar&>(d);
    EXPECT_EQ(dialog.TimeStampEdit()->Text(), "");
    dialog.TimeStampEdit()->SetText("  " + url + "\n");
    Lx::FakeWindowImpl::Of(d).Click(kDlgSign);
  });
  Firmar();
  EXPECT_FALSE(fs::exists(Output("contrato_firmao.pdf")));
  EXPECT_EQ(
      window_.StatusLabel()->Text().rfind("sello de tiempo: no se pudo conectar con http://127.0.0.1:9 (", 0),
      0u)
      << window_.StatusLabel()->Text();
  EXPECT_TRUE(StatusIsError());
  ASSERT_EQ(services_.signings.size(), 1u);  // signed once, then the server was asked
  EXPECT_EQ(window_.FormChoices().tsaUrl, url);
  Backend().QueueModal([&](Lx::CDialog& d) {
    EXPECT_EQ(dynamic_cast<CDlgFirmar&>(d).TimeStampEdit()->Text(), url);
    Lx::FakeWindowImpl::Of(d).Click(kDlgCancel);
  });
  Firmar();
}

// A folder that takes no new files: the save chooser asks where the copy
// goes (proposing the usual name), and cancelling it writes nothing.
TEST_F(SignCommandTest, UnwritableFolderAsksWhereToSave) {
  services_.records = {Record(CertOrigin::Pkcs12)};
  // Works on a copy of the services so that only the folder check is replaced; discovery and
  // signer remain the recording ones.
  SignCommandServices made = services_.Make();
  std::vector<std::string> asked;
  made.folderWritable = [&](const std::string& folder) {
    asked.push_back(folder);
    return false;
  };
  window_.SetSignCommandServices(made);
  std::vector<std::string> proposed;
  const std::string chosen = Output("elegida.pdf");
  // The first call answers as if the user cancelled, the second picks a file. Both calls are
  // recorded, so the proposed name can be checked.
  Lx::Fake::SetSaveDialog([&](Lx::FileDialogRequest& request) {
    proposed.push_back(request.initialPath);
    if (proposed.size() == 1) return Lx::kFileNotChosen;
    request.resultPath = chosen;
    return Lx::kFileChosen;
  });
  QueueCertificateChoice();
  Firmar();
  // Only the document's own folder is asked about, and only once in the run.
  EXPECT_EQ(asked, (std::vector<std::string>{dir_.string()}));
  ASSERT_EQ(proposed.size(), 1u);
  EXPECT_EQ(fs::path(proposed[0]).filename(), "contrato_firmao.pdf");
  EXPECT_EQ(window_.StatusLabel()->Text(), "Firma cancelada: no se eligió dónde guardar la copia firmada.");
  // The destination is settled before the signer is called, so cancelling here uses no signature.
  EXPECT_TRUE(services_.signings.empty());
  QueueCertificateChoice();
  Firmar();
  // The handler is global and captures this test's locals by reference, so it has to be removed
  // before they go out of scope.
  Lx::Fake::SetSaveDialog(nullptr);
  ASSERT_TRUE(fs::exists(chosen)) << window_.StatusLabel()->Text();
  EXPECT_EQ(window_.DocumentPath(), chosen);
  EXPECT_FALSE(fs::exists(Output("contrato_firmao.pdf")));
}

// "Guardar en…" in the dialog; a file the chooser confirmed is replaced
// whole, and the document itself never is.
TEST_F(SignCommandTest, SaveAsReplacesOnlyWhatTheChooserConfirmed) {
  services_.records = {Record(CertOrigin::Pkcs12)};
  window_.SetSignCommandServices(services_.Make());
  const std::string target = Output("anterior.pdf");
  std::ofstream(target) << "viejo";
  // Captured by reference in the handler below, so changing it later changes the file that the
  // chooser returns.
  std::string answer = target;
  Lx::Fake::SetSaveDialog([&](Lx::FileDialogRequest& request) {
    EXPECT_EQ(fs::path(request.initialPath).filename(), "contrato_firmao.pdf");
    request.resultPath = answer;
    return Lx::kFileChosen;
  });
  auto chooseAndSign = [&] {
    Backend().QueueModal([](Lx::CDialog& d) {
      auto& dialog = dynamic_cast<CDlgFirmar&>(d);
      auto& impl = Lx::FakeWindowImpl::Of(d);
      impl.Click({81, 599});  // "Guardar en…"
      // The dialog confirms the chosen place in its own status line before anything is signed.
      EXPECT_NE(dialog.StatusLabel()->Text().find("se guardará en"), std::string::npos);
      impl.Click(kDlgSign);
    });
    Firmar();
  };
  chooseAndSign();
  // The old content was the five letters "viejo"; a file that starts with the whole document shows
  // that it was replaced and not appended to.
  EXPECT_EQ(ReadText(target).compare(0, fs::file_size(document_), ReadText(document_)), 0);
  EXPECT_EQ(window_.DocumentPath(), target);
  EXPECT_FALSE(fs::exists(Output("anterior_firmao.pdf")));  // the interim name is gone
  // The first run left the window on the signed copy, so the original is loaded again to make it
  // the document being signed.
  window_.LoadDocument(document_);
  const std::string before = ReadText(document_);
  answer = document_;
  chooseAndSign();
  Lx::Fake::SetSaveDialog(nullptr);
  EXPECT_EQ(window_.StatusLabel()->Text(), "La copia firmada no puede reemplazar el documento que se firma.");
  // Compared byte for byte with the content read before the attempt; the error message alone would
  // not prove that the file is intact.
  EXPECT_EQ(ReadText(document_), before);
}

// A file dropped onto the window while the dialog is open changes nothing:
// the document being signed stays.
TEST_F(SignCommandTest, DropsWaitForTheSignatureToEnd) {
  services_.records = {Record(CertOrigin::Pkcs12)};
  window_.SetSignCommandServices(services_.Make());
  const std::string other = Output("otro.pdf");
  std::ofstream(other, std::ios::binary) << TinyPdf(1);
  Backend().QueueModal([&](Lx::CDialog& d) {
    // The drop arrives while the dialog's script is running, which is the moment when it must be
    // ignored.
    window_.OnDropFiles({other});
    Lx::FakeWindowImpl::Of(d).Click(kDlgSign);
  });
  Firmar();
  EXPECT_TRUE(fs::exists(Output("contrato_firmao.pdf"))) << window_.StatusLabel()->Text();
  // This name would appear if the dropped file had taken the document's place during the run.
  EXPECT_FALSE(fs::exists(Output("otro_firmao.pdf")));
  window_.OnDropFiles({other});  // afterwards it opens
  EXPECT_EQ(window_.DocumentPath(), other);
}

TEST_F(SignCommandTest, CardAsksForThePinAndSignsWithIt) {
  services_.records = {Record(CertOrigin::Dnie)};
  window_.SetSignCommandServices(services_.Make());
  // Item 1 stamps each page, so the two-page document must end up with two widgets.
  QueueCertificateChoice(1);  // "Todas las páginas"
  QueuePin("123456");
  Firmar();

  EXPECT_EQ(Backend().runModalCount, 2);
  ASSERT_EQ(services_.signings.size(), 1u);
  EXPECT_EQ(services_.signings[0].pin, "123456");
  // The reader was not typed anywhere: it comes from the chosen certificate's record and is then
  // kept in the window's settings.
  EXPECT_EQ(services_.signings[0].reader, kCardReader);
  EXPECT_EQ(window_.Settings().reader, kCardReader);
  EXPECT_EQ(window_.Settings().pin, "");  // the PIN is never kept
  const std::string output = Output("contrato_firmao.pdf");
  EXPECT_THAT(window_.StatusLabel()->Text(), StartsWith("Firmado: " + output + "  ("));
  EXPECT_EQ(Count(ReadText(output), "/Subtype /Widget"), 2u);  // both pages stamped
}

// A token's PIN: the dialog names the token and says the counter's state
// before the user types, takes a PIN longer than the DNIe's, and the PIN
// reaches the signer. A locked PIN is said and no dialog opens; a token
// without a login (a browser store without a master password) asks nothing.
TEST_F(SignCommandTest, TokenPinDialogNamesTheTokenAndItsCount) {
  services_.records = {TokenRecord(PinState::FinalTry)};
  window_.SetSignCommandServices(services_.Make());
  QueueCertificateChoice();
  const std::string pin = "clave-de-token-de-20";
  Backend().QueueModal([pin](Lx::CDialog& dialog) {
    auto* pinDialog = dynamic_cast<CPinDialog*>(&dialog);
    ASSERT_NE(pinDialog, nullptr);
    EXPECT_EQ(pinDialog->ShownTexts().title, "PIN del token");
    EXPECT_EQ(pinDialog->ShownTexts().heading, "Token: Colegio de Notarios");
    EXPECT_EQ(pinDialog->ShownTexts().warning,
              "Queda un intento: si el PIN es incorrecto, el token se bloqueará.");
    Lx::FakeWindowImpl::Of(dialog).TypeText(pin);
    Lx::FakeWindowImpl::Of(dialog).Click(kPinAccept);
  });
  Firmar();
  ASSERT_EQ(services_.signings.size(), 1u);
  EXPECT_EQ(services_.signings[0].pin, pin);
  EXPECT_EQ(window_.Settings().pin, "");
}

TEST_F(SignCommandTest, ALockedTokenPinIsSaidAndNeverAsked) {
  services_.records = {TokenRecord(PinState::Locked)};
  window_.SetSignCommandServices(services_.Make());
  QueueCertificateChoice();
  Firmar();
  EXPECT_EQ(Backend().runModalCount, 1);  // the certificate dialog only
  EXPECT_TRUE(services_.signings.empty());
  EXPECT_THAT(window_.StatusLabel()->Text(), StartsWith("El PIN del token está bloqueado"));
}

TEST_F(SignCommandTest, ABrowserStoreWithoutMasterPasswordAsksNothing) {
  CertRecord store = Record(CertOrigin::Nss);
  store.tokenPlace.nssDirectory = "/home/ana/.mozilla/firefox/x1.default";
  services_.records = {store};
  window_.SetSignCommandServices(services_.Make());
  QueueCertificateChoice();
  Firmar();
  EXPECT_EQ(Backend().runModalCount, 1);
  ASSERT_EQ(services_.signings.size(), 1u);
  EXPECT_EQ(services_.signings[0].pin, "");
}

// Every way of not going on, and what the status line says then.
TEST_F(SignCommandTest, CancelAtEachStep) {
  struct Case {
    const char* what;
    CertOrigin origin;  // of the one certificate found
    std::function<void(Lx::CDialog&)> certificateDialog;
    std::function<void(Lx::CDialog&)> pinDialog;  // none: the PIN dialog must not run
    std::string status;
    bool error;
  };
  const std::string before = "estado anterior";
  const auto accept = [](Lx::CDialog& d) { Lx::FakeWindowImpl::Of(d).Click(kDlgSign); };
  const std::vector<Case> cases = {
      {"certificate dialog cancelled", CertOrigin::Pkcs12,
       [](Lx::CDialog& d) { Lx::FakeWindowImpl::Of(d).Click(kDlgCancel); }, nullptr, before, false},
      {"certificate dialog closed", CertOrigin::Pkcs12,
       [](Lx::CDialog& d) { Lx::FakeWindowImpl::Of(d).UserClose(); }, nullptr, before, false},
      {"accepted without a selection", CertOrigin::Pkcs12,
       [](Lx::CDialog& d) {
         auto& dialog = dynamic_cast<CDlgFirmar&>(d);
         dialog.OnSelection(-1);
         ASSERT_FALSE(dialog.HasSelection());
         d.EndDialog(Lx::kDialogAccepted);
       },
       nullptr, before, false},
      {"PIN dialog cancelled", CertOrigin::Dnie, accept,
       [](Lx::CDialog& d) { Lx::FakeWindowImpl::Of(d).Click(kPinCancel); }, "Firma cancelada por el usuario.",
       false},
      {"PIN dialog closed", CertOrigin::Dnie, accept,
       [](Lx::CDialog& d) { Lx::FakeWindowImpl::Of(d).UserClose(); }, "Firma cancelada por el usuario.",
       false},
      {"PIN dialog accepted without PIN", CertOrigin::Dnie, accept,
       [](Lx::CDialog& d) { d.EndDialog(Lx::kDialogAccepted); },
       "Firma cancelada: se requiere el PIN del DNIe.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services_.records = {Record(c.origin)};
    window_.SetSignCommandServices(services_.Make());
    window_.SetStatus(before, false);
    Backend().runModalCount = 0;
    Backend().QueueModal(c.certificateDialog);
    if (c.pinDialog) Backend().QueueModal(c.pinDialog);
    Firmar();
    EXPECT_EQ(Backend().runModalCount, c.pinDialog ? 2 : 1);
    EXPECT_TRUE(Backend().modalScripts.empty());
    EXPECT_EQ(window_.StatusLabel()->Text(), c.status);
    EXPECT_EQ(StatusIsError(), c.error);
    EXPECT_TRUE(services_.signings.empty());
    EXPECT_EQ(Files(), std::set<std::string>{"contrato.pdf"});
    EXPECT_EQ(window_.DocumentPath(), document_);
    Backend().modalScripts.clear();
  }
}

// A document that failed to load leaves the old path behind, but the view
// holds nothing: there is nothing to sign.
TEST_F(SignCommandTest, WithoutADocumentNoDialogOpens) {
  window_.SetSignCommandServices(services_.Make());
  CMainWindow empty;
  // The file is never created, so loading fails, yet Create is still expected to succeed and show
  // an empty window.
  empty.initialDocumentPath = Output("no-existe.pdf");
  ASSERT_TRUE(empty.Create());
  Backend().runModalCount = 0;
  Lx::FakeWindowImpl::Of(empty).Click({174, 68});
  EXPECT_EQ(empty.StatusLabel()->Text(), "No hay ningún documento abierto.");
  EXPECT_EQ(Backend().runModalCount, 0);
  EXPECT_TRUE(services_.discoveries.empty());
}

TEST_F(SignCommandTest, EngineFailureShowsItsReasonAndWritesNothing) {
  services_.records = {Record(CertOrigin::Dnie)};
  services_.signerFails = true;
  window_.SetSignCommandServices(services_.Make());
  QueueCertificateChoice();
  QueuePin("0000");
  Firmar();
  // The signer was reached once and not retried: each attempt with a wrong PIN could use up one of
  // the card's remaining tries.
  EXPECT_EQ(services_.signings.size(), 1u);
  EXPECT_EQ(window_.StatusLabel()->Text(), "PIN incorrecto: quedan 2 intento(s).");
  EXPECT_TRUE(StatusIsError());
  EXPECT_FALSE(Lx::FakeWindowImpl::Of(window_).busyCursor);
  // A failed signature must leave no partial or interim file next to the document.
  EXPECT_EQ(Files(), std::set<std::string>{"contrato.pdf"});
  EXPECT_EQ(window_.DocumentPath(), document_);
}

TEST_F(SignCommandTest, EveryOutputNameTakenWritesNothing) {
  services_.records = {Record(CertOrigin::Pkcs12)};
  window_.SetSignCommandServices(services_.Make());
  std::ofstream(Output("contrato_firmao.pdf")) << "x";
  for (int n = 2; n <= 999; ++n) std::ofstream(Output("contrato_firmao" + std::to_string(n) + ".pdf")) << "x";
  const std::set<std::string> before = Files();
  QueueCertificateChoice();
  Firmar();
  EXPECT_EQ(window_.StatusLabel()->Text(), "No queda ningún nombre libre para la copia firmada (" +
                                               (dir_ / "contrato").string() + "_firmao999.pdf).");
  EXPECT_TRUE(StatusIsError());
  EXPECT_TRUE(services_.signings.empty());
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(ReadText(Output("contrato_firmao999.pdf")), "x");
}

// The next run starts from what the user chose last, and never overwrites
// an earlier copy.
TEST_F(SignCommandTest, SecondRunRemembersThePkcs12FileAndSignsTheSignedCopy) {
  services_.records = {Record(CertOrigin::Pkcs12)};
  window_.SetSignCommandServices(services_.Make());
  Backend().QueueModal([](Lx::CDialog& d) {
    auto& impl = Lx::FakeWindowImpl::Of(d);
    impl.Click({300, 480});  // the PKCS#12 path
    impl.TypeText("/ruta/firma.p12");
    impl.Click({250, 516});  // the password
    impl.TypeText("secreto");
    impl.Click(kDlgSign);
  });
  Firmar();
  ASSERT_EQ(services_.signings.size(), 1u);
  EXPECT_EQ(services_.signings[0].p12Path, "/ruta/firma.p12");
  EXPECT_EQ(services_.signings[0].p12Password, "secreto");
  EXPECT_EQ(window_.Settings().p12Path, "/ruta/firma.p12");
  EXPECT_EQ(window_.Settings().p12Password, "secreto");  // kept in memory for the next run

  // The fake signer's fixed bytes make the first signature a broken one:
  // the dialog says so and Firmar asks once before signing the copy.
  Backend().QueueModal([](Lx::CDialog& d) {
    auto& dialog = dynamic_cast<CDlgFirmar&>(d);
    EXPECT_THAT(dialog.StatusLabel()->Text(), StartsWith("Atención: la firma 1 está rota: "));
    Lx::FakeWindowImpl::Of(d).Click(kDlgSign);
    EXPECT_FALSE(dialog.Done());
    EXPECT_EQ(dialog.StatusLabel()->Text(), "El documento tiene una firma rota. ¿Firmar de todos modos?");
    Lx::FakeWindowImpl::Of(d).Click(kDlgSign);
    EXPECT_TRUE(dialog.Done());
  });
  Firmar();
  ASSERT_EQ(services_.discoveries.size(), 2u);
  EXPECT_EQ(services_.discoveries[1].p12Path, "/ruta/firma.p12");
  EXPECT_EQ(services_.discoveries[1].p12Password, "secreto");
  // The signed copy signed again is numbered beside it, not contrato_firmao_firmao.pdf.
  EXPECT_EQ(window_.DocumentPath(), Output("contrato_firmao2.pdf"));

  window_.LoadDocument(document_);  // the original once more
  QueueCertificateChoice();
  Firmar();
  EXPECT_EQ(window_.DocumentPath(), Output("contrato_firmao3.pdf"));
  EXPECT_EQ(Files(), (std::set<std::string>{"contrato.pdf", "contrato_firmao.pdf", "contrato_firmao2.pdf",
                                            "contrato_firmao3.pdf"}));
}

TEST(SignCommandHelpers, PinHolderNameFallsBackToTheDn) {
  CertInfo cert;
  cert.subjectDn = "C=ES, CN=";
  // With no subject name the full DN is shown, even when its CN is empty, so the PIN dialog has
  // something to identify the certificate by.
  EXPECT_EQ(PinHolderName(cert), "C=ES, CN=");
  cert.subjectName = "ANA";
  EXPECT_EQ(PinHolderName(cert), "ANA");
}

// The bar under the toolbar: hidden for the unsigned document, red with the
// signer and the verdict for the signed copy (the fake signer's bytes break
// its signature), and a click lists the signature with the command line's
// texts.
TEST_F(SignCommandTest, TheSignedCopyShowsItsSignatureInTheBar) {
  CSignatureBar* bar = window_.SignatureBarControl();
  ASSERT_NE(bar, nullptr);
  window_.FinishSignatureCheck();
  EXPECT_FALSE(bar->IsVisible());
  EXPECT_EQ(Lx::FakeWindowImpl::Of(window_).title.find("(firmado)"), std::string::npos);
  const Lx::Rect viewBefore = window_.PdfView()->GetRect();

  services_.records = {Record(CertOrigin::Pkcs12)};
  window_.SetSignCommandServices(services_.Make());
  QueueCertificateChoice();
  Firmar();
  ASSERT_EQ(window_.DocumentPath(), Output("contrato_firmao.pdf"));
  window_.FinishSignatureCheck();
  ASSERT_TRUE(bar->IsVisible());
  // Its only signature is broken: the title does not call it signed.
  EXPECT_EQ(Lx::FakeWindowImpl::Of(window_).title, "contrato_firmao.pdf (firma no válida) — Sellora");
  EXPECT_EQ(bar->State().level, BarLevel::Bad);
  EXPECT_THAT(bar->State().text, StartsWith(std::string("Firmado por ") + kHolder + " el "));
  EXPECT_THAT(bar->State().text, ::testing::EndsWith(" — firma rota"));
  EXPECT_EQ(window_.PdfView()->GetRect().y, viewBefore.y + CSignatureBar::kHeight);

  Lx::RecordingCanvas canvas;
  bar->Paint(canvas);
  const auto fills = canvas.OfKind(Lx::OpKind::FillRect);
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills[0].color, SignatureBarColor(BarLevel::Bad));
  EXPECT_EQ(fills[0].rect.y, bar->GetRect().y);
  const auto texts = canvas.OfKind(Lx::OpKind::DrawText);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].text, bar->State().text);

  std::vector<std::string> listed;
  Backend().QueueModal([&listed](Lx::CDialog& d) {
    auto* list = dynamic_cast<CDlgFirmas*>(&d);
    ASSERT_NE(list, nullptr);
    for (const Lx::ListRow& row : list->List()->Rows()) listed.push_back(row.text);
    Lx::FakeWindowImpl::Of(d).Click(
        {list->CloseButton()->GetRect().x + 5, list->CloseButton()->GetRect().y + 5});
  });
  Lx::FakeWindowImpl::Of(window_).Click({bar->GetRect().x + 40, bar->GetRect().y + 10});
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed[0], "Firma 1 (Signature1): firma rota");
  EXPECT_EQ(listed[1], "  Explicación: la firma RSA no corresponde a la clave del certificado.");
  EXPECT_THAT(listed.back(),
              ::testing::EndsWith("contrato_firmao.pdf: 1 firma, 0 válidas, 1 con problemas."));
}

}  // namespace

namespace {

// After signing the window shows the first page that carries the stamp.
TEST(FirstStampedPage, FollowsTheStampMode) {
  EXPECT_EQ(FirstStampedPage({StampMode::FirstPage, ""}, 5), 0);
  // Results count from 0, so the last of five pages is 4.
  EXPECT_EQ(FirstStampedPage({StampMode::LastPage, ""}, 5), 4);
  EXPECT_EQ(FirstStampedPage({StampMode::AllPages, ""}, 5), 0);
  // The list uses page numbers from 1 and need not be in order. "4, 2-3" covers pages 2, 3 and 4;
  // the lowest, page 2, has index 1.
  EXPECT_EQ(FirstStampedPage({StampMode::ListedPages, "4, 2-3"}, 5), 1);
  // -1 means that there is no page to go to, either because nothing is stamped or, below, because
  // the document has no pages.
  EXPECT_EQ(FirstStampedPage({StampMode::Invisible, ""}, 5), -1);
  EXPECT_EQ(FirstStampedPage({StampMode::FirstPage, ""}, 0), -1);
}

}  // namespace
