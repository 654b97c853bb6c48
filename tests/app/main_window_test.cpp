// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's shortcuts, dropped files and lasting settings on the
// fake backend (documents are real files read by poppler-utils).
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/form_layer.h"
#include "app/settings_file.h"
#include "app/signature_bar.h"
#include "app/texts.h"
#include "lx/app.h"
#include "lx/button.h"
#include "lx/combo_box.h"
#include "lx/file_dialog.h"
#include "lx/label.h"
#include "pdf/view/pdf_view.h"
#include "tests/fakes/lx_fake_backend.h"
#include "tests/support/tiny_pdf.h"

namespace fs = std::filesystem;

namespace {

// Every test works in a folder of its own, named after the test below the build tree, so files
// made by one test cannot be picked up by another.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(SELLORA_BINARY_DIR) / "tmp" /
           ("main_window_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run may have left behind; a folder that does not exist is no
    // error here.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Each stream is a temporary that closes at the end of its statement, so both documents are
    // complete on disk before a window opens them.
    for (const char* name : {"uno.pdf", "dos.pdf"}) std::ofstream(Path(name), std::ios::binary) << TinyPdf(3);
  }
  void TearDown() override {
    // The handlers capture locals of the test body by reference, and those are gone by now.
    // Without this reset a later chooser call would run a lambda on dead variables.
    Lx::Fake::SetFileDialog(nullptr);
    fs::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // A negative index means that nothing is selected. It must be caught before the cast, which
  // would turn -1 into a huge index.
  static std::string ZoomText(CMainWindow& window) {
    const Lx::CComboBox* box = window.ZoomBox();
    return box->Selected() < 0 ? std::string() : box->Items()[static_cast<size_t>(box->Selected())];
  }
  // Returns whether the window took the key, so false means that the combination is not bound. The
  // plain letter travels in the event with Control as a modifier.
  static bool Shortcut(CMainWindow& window, char c) {
    Lx::Event e;
    e.type = Lx::EventType::Char;
    e.key = static_cast<uint16_t>(c);
    e.modifiers = Lx::Mod::Control;
    window.RouteEvent(e);
    return e.handled;
  }

  // Built before SetUp and destroyed after TearDown, so the fake platform outlives every window
  // that a test body creates.
  Lx::LxApp app_{0, nullptr, Lx::Fake::MakePlatform()};
  fs::path dir_;
};

TEST_F(MainWindowTest, ShortcutsOpenZoomAndClose) {
  CMainWindow window;
  // Must be set before Create, which opens the document: the title is already checked on the next
  // line but one.
  window.initialDocumentPath = Path("uno.pdf");
  ASSERT_TRUE(window.Create());
  EXPECT_EQ(window.Title(), "uno.pdf — Sellora");
  int opened = 0;
  // Plays the user's part: checks that the chooser starts at the document shown, then picks the
  // other one.
  Lx::Fake::SetFileDialog([&](Lx::FileDialogRequest& request) {
    ++opened;
    EXPECT_EQ(request.initialPath, Path("uno.pdf"));
    request.resultPath = Path("dos.pdf");
    return Lx::kFileChosen;
  });
  EXPECT_TRUE(Shortcut(window, 'o'));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(window.Title(), "dos.pdf — Sellora");
  Lx::CPdfView* view = window.PdfView();
  EXPECT_TRUE(Shortcut(window, '+'));
  EXPECT_EQ(view->GetZoomMode(), Lx::ZoomMode::Percent);
  // The size of a zoom step is left open on purpose of the checks below: they compare the box with
  // the view, and demand that '-' ends below this value.
  const int32_t zoomed = view->ZoomPercent();
  EXPECT_EQ(ZoomText(window), std::to_string(zoomed) + " %");
  EXPECT_TRUE(Shortcut(window, '-'));
  EXPECT_LT(view->ZoomPercent(), zoomed);
  EXPECT_TRUE(Shortcut(window, '0'));
  EXPECT_EQ(view->GetZoomMode(), Lx::ZoomMode::FitWidth);
  EXPECT_EQ(ZoomText(window), "Ajustar ancho");
  // The opposite direction to the shortcuts: here a change in the box has to reach the view.
  window.ZoomBox()->SetSelection(1);  // "Página entera"
  EXPECT_EQ(view->GetZoomMode(), Lx::ZoomMode::FitPage);
  EXPECT_FALSE(Shortcut(window, 'x'));
  EXPECT_TRUE(Shortcut(window, 'w'));
  // The C++ object is still in scope after Ctrl+W, so its fake window can be asked whether it was
  // destroyed.
  EXPECT_TRUE(Lx::FakeWindowImpl::Of(window).destroyed);
}

TEST_F(MainWindowTest, DroppedFilesOpenTheFirst) {
  CMainWindow window;
  window.initialDocumentPath = Path("uno.pdf");
  ASSERT_TRUE(window.Create());
  window.PdfView()->GoToPage(2);
  window.OnDropFiles({Path("dos.pdf"), Path("uno.pdf"), Path("tres.pdf")});
  EXPECT_EQ(window.DocumentPath(), Path("dos.pdf"));
  EXPECT_EQ(window.CurrentPage(), 0);
  EXPECT_EQ(window.StatusLabel()->Text(),
            Path("dos.pdf") + "  (se abre un fichero cada vez: se ignoraron 2 más)");
  // A file that is no PDF keeps the document shown.
  std::ofstream(Path("nota.pdf")) << "texto";
  window.OnDropFiles({Path("nota.pdf")});
  EXPECT_EQ(window.DocumentPath(), Path("dos.pdf"));
  EXPECT_EQ(window.StatusLabel()->Text(), "No se pudo abrir nota.pdf: no es un PDF.");
  EXPECT_EQ(window.Title(), "dos.pdf — Sellora");
}

// Of the documents named on the command line the first that opens is shown;
// the status line says why those before it did not, and how many after it
// were left out (in the error colour when one did not open).
TEST_F(MainWindowTest, TheFirstDocumentThatOpensIsShownAndTheOthersNamed) {
  std::ofstream(Path("notapdf.pdf")) << "texto";
  const std::string notPdf = "No se pudo abrir notapdf.pdf: no es un PDF.";
  const std::string missing = "No se pudo abrir falta.pdf: no existe.";
  const struct {
    std::vector<std::string> args;
    std::string shown, status;
    bool error;
  } cases[] = {
      {{"notapdf.pdf", "uno.pdf"}, "uno.pdf", notPdf + " Se muestra " + Path("uno.pdf") + ".", true},
      {{"falta.pdf", "notapdf.pdf", "dos.pdf", "uno.pdf"},
       "dos.pdf",
       missing + " " + notPdf + " Se muestra " + Path("dos.pdf") +
           ".  (se ignoró 1 fichero más de la línea de órdenes)",
       true},
      {{"uno.pdf", "dos.pdf", "falta.pdf"},
       "uno.pdf",
       Path("uno.pdf") + "  (se ignoraron 2 ficheros más de la línea de órdenes)",
       false},
      {{"falta.pdf", "notapdf.pdf"}, "", missing + " " + notPdf, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " and " + std::to_string(c.args.size() - 1) + " more");
    CMainWindow window;
    // Named as a user types them in the documents' folder.
    window.initialDocumentPath = Path(c.args.front());
    for (size_t i = 1; i < c.args.size(); ++i) window.moreDocuments.push_back(Path(c.args[i]));
    ASSERT_TRUE(window.Create());
    EXPECT_EQ(window.DocumentPath(), c.shown.empty() ? "" : Path(c.shown));
    EXPECT_EQ(window.StatusLabel()->Text(), c.status);
    EXPECT_EQ(window.DescribeChild(*window.StatusLabel()).description, c.error ? "Error" : "");
    if (!c.shown.empty()) {
      EXPECT_EQ(window.Title(), c.shown + " — Sellora");
    }
  }
}

TEST_F(MainWindowTest, SettingsLastBetweenRuns) {
  const std::string settings = Path("config/sellora/ajustes");
  fs::create_directories(fs::path(settings).parent_path());
  std::ofstream(settings) << "tsa.url=http://127.0.0.1:9/tsa\n";
  {
    CMainWindow window;
    window.settingsPath = settings;
    window.initialDocumentPath = Path("uno.pdf");
    window.LoadSettings();
    ASSERT_TRUE(window.Create());
    window.PdfView()->SetZoom(Lx::ZoomMode::Percent, 150);
    window.FormChoices().stampMode = StampMode::LastPage;
    window.FormChoices().level = SignatureLevel::BLTA;
    window.SizeChanged({1000, 700});
    Lx::FakeWindowImpl::Of(window).UserClose();
  }
  std::ifstream in(settings);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "tsa.url=http://127.0.0.1:9/tsa\ncarpeta=" + dir_.string() +
                "\nsello=ultima\ntsa.nivel=b-lta\nzoom=150\nventana.ancho=1000\nventana.alto=700\n");
  CMainWindow again;
  again.settingsPath = settings;
  again.initialDocumentPath = Path("falta.pdf");  // no document: nothing to start the chooser from
  again.LoadSettings();
  ASSERT_TRUE(again.Create());
  EXPECT_EQ(again.GetRect().width, 1000);
  EXPECT_EQ(again.PdfView()->ZoomPercent(), 150);
  EXPECT_EQ(ZoomText(again), "150 %");
  EXPECT_EQ(again.FormChoices().stampMode, StampMode::LastPage);
  EXPECT_EQ(again.FormChoices().tsaUrl, "http://127.0.0.1:9/tsa");
  EXPECT_EQ(again.FormChoices().level, SignatureLevel::BLTA);
  // A URL with a password, as an older version stored it, is dropped and not written back.
  std::ofstream(settings) << "tsa.url=https://ana:secreta@sellos.example/tsa\n";
  {
    CMainWindow third;
    third.settingsPath = settings;
    third.LoadSettings();
    EXPECT_EQ(third.FormChoices().tsaUrl, "");
    ASSERT_TRUE(third.Create());
    Lx::FakeWindowImpl::Of(third).UserClose();
  }
  std::ifstream rewritten(settings);
  const std::string kept((std::istreambuf_iterator<char>(rewritten)), {});
  EXPECT_EQ(kept.find("secreta"), std::string::npos) << kept;
  // Without a document the chooser opens in the last folder.
  std::string initial;
  Lx::Fake::SetFileDialog([&](Lx::FileDialogRequest& request) {
    initial = request.initialPath;
    return Lx::kFileNotChosen;
  });
  again.OnOpen();
  EXPECT_EQ(initial, dir_.string() + "/");
}

// "Páginas específicas..." comes back with its page list, so the next Firmar
// does not complain of an empty one; a list lost (an older file) falls back
// to the first page.
TEST_F(MainWindowTest, TheListedPagesLastWithTheirList) {
  const std::string settings = Path("config/sellora/ajustes");
  fs::create_directories(fs::path(settings).parent_path());
  {
    CMainWindow window;
    window.settingsPath = settings;
    window.LoadSettings();
    ASSERT_TRUE(window.Create());
    window.FormChoices().stampMode = StampMode::ListedPages;
    window.FormChoices().pages = "2, 4-5";
    Lx::FakeWindowImpl::Of(window).UserClose();
  }
  {
    CMainWindow again;
    again.settingsPath = settings;
    again.LoadSettings();
    EXPECT_EQ(again.FormChoices().stampMode, StampMode::ListedPages);
    EXPECT_EQ(again.FormChoices().pages, "2, 4-5");
  }
  std::ofstream(settings) << "sello=paginas\n";
  CMainWindow older;
  older.settingsPath = settings;
  older.LoadSettings();
  EXPECT_EQ(older.FormChoices().stampMode, StampMode::FirstPage);
}

// The start-up sample lies among the programs: "Abrir PDF" starts in the
// folder of the user's last document instead, and the sample's folder is
// not remembered.
TEST_F(MainWindowTest, TheSampleIsNotTheLastFolder) {
  const std::string settings = Path("ajustes");
  std::ofstream(settings) << "carpeta=" << dir_.string() << "\n";
  std::string initial;
  std::string answer;
  Lx::Fake::SetFileDialog([&](Lx::FileDialogRequest& request) {
    initial = request.initialPath;
    request.resultPath = answer;
    return answer.empty() ? Lx::kFileNotChosen : Lx::kFileChosen;
  });
  auto readFolder = [&] {
    std::ifstream in(settings);
    std::string first;
    std::getline(in, first);
    return first;
  };
  {
    CMainWindow window;
    window.settingsPath = settings;
    window.LoadSettings();
    ASSERT_TRUE(window.Create());
    ASSERT_NE(window.DocumentPath().find("Sellora.pdf"), std::string::npos)
        << "the sample is built beside the tests";
    window.OnOpen();
    EXPECT_EQ(initial, dir_.string() + "/");
    Lx::FakeWindowImpl::Of(window).UserClose();
  }
  EXPECT_EQ(readFolder(), "carpeta=" + dir_.string());
  fs::create_directories(dir_ / "otra");
  fs::copy_file(Path("uno.pdf"), Path("otra/tres.pdf"));
  CMainWindow window;
  window.settingsPath = settings;
  window.LoadSettings();
  ASSERT_TRUE(window.Create());
  answer = Path("otra/tres.pdf");
  window.OnOpen();
  window.OnOpen();  // now from the user's document
  EXPECT_EQ(initial, Path("otra/tres.pdf"));
  Lx::FakeWindowImpl::Of(window).UserClose();
  EXPECT_EQ(readFolder(), "carpeta=" + Path("otra"));
}

TEST_F(MainWindowTest, DamagedSettingsAreNamedInTheStatusLine) {
  const std::string settings = Path("ajustes");
  std::ofstream(settings) << "esto no vale\n";
  CMainWindow window;
  window.settingsPath = settings;
  window.LoadSettings();
  ASSERT_TRUE(window.Create());
  EXPECT_EQ(window.StatusLabel()->Text(),
            "Se ignoraron los ajustes de " + settings + " porque el fichero está dañado.");
  EXPECT_EQ(window.GetRect().width, 900);
}

}  // namespace

// One Tab order over the whole window, as the toolbar reads left to right,
// then the page; each stop is named, and the page change is announced.
TEST_F(MainWindowTest, TabVisitsEveryControlInLayoutOrderWithItsName) {
  CMainWindow window;
  window.initialDocumentPath = Path("uno.pdf");
  ASSERT_TRUE(window.Create());
  auto& impl = Lx::FakeWindowImpl::Of(window);
  impl.PressKey(Lx::Key::PageDown);  // page 2 of 3: every page button works
  ASSERT_EQ(window.CurrentPage(), 1);
  EXPECT_EQ(impl.announcements.back(), "Página 2 de 3");
  std::vector<std::string> names;
  for (int i = 0; i < 13; ++i) {
    impl.PressKey(Lx::Key::Tab);
    names.push_back(window.DescribeChild(*window.Focus()).name);
  }
  const std::vector<std::string> expected = {"Abrir PDF",
                                             "Firmar",
                                             "Reducir",
                                             "Tamaño de la página",
                                             "Ampliar",
                                             "Primera página",
                                             "Página anterior",
                                             "Número de página",
                                             "Página siguiente",
                                             "Última página",
                                             "Página del documento",
                                             "Abrir PDF",
                                             "Firmar"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(window.DescribeChild(*window.StatusLabel()).role, Lx::AccessibleRole::StatusBar);
  EXPECT_EQ(window.DescribeChild(*window.SignButton()).description,
            "Firmar el documento abierto (F2 o Ctrl+Mayús+F).");
}

// F2 and Ctrl+Shift+F open the certificate dialog, as "Firmar" does.
TEST_F(MainWindowTest, F2AndControlShiftFSign) {
  CMainWindow window;
  window.initialDocumentPath = Path("uno.pdf");
  ASSERT_TRUE(window.Create());
  auto& impl = Lx::FakeWindowImpl::Of(window);
  std::vector<std::string> opened;
  for (int round = 0; round < 2; ++round) {
    Lx::FakeAppBackend::Get().QueueModal([&](Lx::CDialog& d) {
      opened.push_back(d.Title());
      d.EndDialog(Lx::kDialogCancelled);
    });
    if (round == 0) {
      impl.PressKey(static_cast<Lx::Key>(static_cast<uint16_t>(Lx::Key::F1) + 1));
    } else {
      Lx::Event e;
      e.type = Lx::EventType::Char;
      e.key = 'F';
      e.modifiers = Lx::Mod::Control | Lx::Mod::Shift;
      window.RouteEvent(e);
      EXPECT_TRUE(e.handled);
    }
  }
  EXPECT_EQ(opened, (std::vector<std::string>(2, app_text::kCertificateDialogTitle)));
}

// An error is told by more than its colour: a mark beside the status line,
// and the word for a screen reader; a document opened takes both away.
TEST_F(MainWindowTest, AnErrorCarriesAMarkNotOnlyItsColour) {
  CMainWindow window;
  window.initialDocumentPath = Path("uno.pdf");
  ASSERT_TRUE(window.Create());
  auto& impl = Lx::FakeWindowImpl::Of(window);
  auto marks = [&] {
    size_t n = 0;
    for (const auto& op : impl.Paint().OfKind(Lx::OpKind::FillEllipse))
      n += op.color == DefaultPalette()[kPalErrorText];
    return n;
  };
  EXPECT_EQ(marks(), 0u);
  window.SetStatus("No se pudo abrir x.pdf: no existe.", true);
  EXPECT_EQ(marks(), 1u);
  EXPECT_GT(window.StatusLabel()->GetRect().x, 30) << "the text stands clear of the mark";
  EXPECT_EQ(window.DescribeChild(*window.StatusLabel()).description, "Error");
  EXPECT_EQ(impl.announcements.back(), "Error: No se pudo abrir x.pdf: no existe.");
  window.LoadDocument(Path("dos.pdf"));
  EXPECT_EQ(marks(), 0u);
  EXPECT_EQ(window.StatusLabel()->GetRect().x, 14);
  EXPECT_EQ(window.DescribeChild(*window.StatusLabel()).description, "");
}

// A message too long for the status line (a signed path with its
// time-stamp) takes a second line of a taller band, and the page view gives
// up the room; the next short message gives it back.
TEST_F(MainWindowTest, ALongStatusTakesASecondLineInsteadOfBeingCut) {
  CMainWindow window;
  window.initialDocumentPath = Path("uno.pdf");
  ASSERT_TRUE(window.Create());
  auto& impl = Lx::FakeWindowImpl::Of(window);
  impl.Paint();
  const Lx::Rect line = window.StatusLabel()->GetRect(), view = window.PdfView()->GetRect();
  const std::string longText = "Firmado: " + Path("uno_firmao.pdf") + "  (51637 bytes)" +
                               "  [sello de tiempo de TSA de pruebas: 05/01/2027 04:42:04 UTC.]";
  for (const bool error : {false, true}) {
    SCOPED_TRACE(error ? "error" : "message");
    window.SetStatus(longText, error);
    impl.Paint();
    const Lx::CLabel& label = *window.StatusLabel();
    EXPECT_GT(label.GetRect().height, line.height);
    EXPECT_EQ(label.GetRect().y + label.GetRect().height, 680 - 5);
    EXPECT_GE(label.LineCount(), 2);
    EXPECT_EQ(label.VisibleLines(), label.LineCount()) << "no line cut";
    EXPECT_EQ(window.PdfView()->GetRect().height, view.height - 16);
    EXPECT_LE(window.PdfView()->GetRect().y + window.PdfView()->GetRect().height, label.GetRect().y);
  }
  window.SetStatus("Firma cancelada por el usuario.", false);
  impl.Paint();
  EXPECT_EQ(window.StatusLabel()->GetRect(), line);
  EXPECT_EQ(window.PdfView()->GetRect(), view);
}

// The signatures bar is a button to the keyboard and to a screen reader:
// Tab reaches it, Enter or Space opens the list, its text is its name.
TEST_F(MainWindowTest, TheSignaturesBarTakesTheFocusAndOpensWithEnter) {
  Lx::CWindow window;
  ASSERT_TRUE(window.Create());
  auto* bar = window.AddControl(std::make_unique<CSignatureBar>());
  bar->SetRect({0, 90, 600, CSignatureBar::kHeight});
  struct Listener {
    int opened = 0;
    void Open() { ++opened; }
  } listener;
  bar->OnClick(&listener, &Listener::Open);
  bar->SetState({BarLevel::Warning, "Firmado por Ana; su certificado no es de confianza"});
  auto& impl = Lx::FakeWindowImpl::Of(window);
  impl.PressKey(Lx::Key::Tab);
  ASSERT_EQ(window.Focus(), bar);
  impl.PressKey(Lx::Key::Enter);
  impl.TypeText(" ");
  EXPECT_EQ(listener.opened, 2);
  const Lx::AccessibleInfo info = window.DescribeChild(*bar);
  EXPECT_EQ(info.role, Lx::AccessibleRole::PushButton);
  EXPECT_EQ(info.name, "Firmado por Ana; su certificado no es de confianza");
  EXPECT_EQ(info.description, app_text::kSeeSignatures);
  EXPECT_TRUE(bar->DoAccessibleAction(Lx::AccessibleAction::Press));
  EXPECT_EQ(listener.opened, 3);
  bar->SetState({});
  EXPECT_FALSE(bar->IsFocusable()) << "hidden without signatures";
}

// Only fields a user can fill make a form to fill: a signed document whose
// one field is its signature offers none, nor does a read-only field; one
// fillable field is said in the singular.
TEST_F(MainWindowTest, OnlyFillableFieldsMakeAForm) {
  const auto document = [](const std::vector<std::string>& fields) {
    std::vector<std::string> bodies = {"", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "",
                                       "<< /Length 0 >>\nstream\n\nendstream"};
    std::string refs;
    for (const std::string& field : fields) {
      refs += std::to_string(bodies.size() + 1) + " 0 R ";
      bodies.push_back("<< " + field + " /Type /Annot /Subtype /Widget /Rect [100 700 300 720] /P 3 0 R >>");
    }
    bodies[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + refs + "] >> >>";
    bodies[2] =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Annots [" + refs + "] >>";
    return ClassicPdf(bodies);
  };
  const std::string signature = "/FT /Sig /T (Firma1)", text = "/FT /Tx /T (nombre)";
  const struct {
    const char* what;
    std::vector<std::string> fields;
    bool form;
  } cases[] = {
      {"a signature alone", {signature}, false},
      {"a signature and a read-only text", {signature, text + " /Ff 1"}, false},
      {"a signature and a text", {signature, text}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(Path("campos.pdf"), std::ios::binary | std::ios::trunc) << document(c.fields);
    CMainWindow window;
    window.initialDocumentPath = Path("campos.pdf");
    ASSERT_TRUE(window.Create());
    ASSERT_EQ(window.DocumentPath(), Path("campos.pdf"));
    EXPECT_EQ(window.FormLayer()->HasForm(), c.form);
    EXPECT_EQ(window.SaveButton()->IsVisible(), c.form);
    EXPECT_EQ(window.StatusLabel()->Text(),
              c.form ? "Formulario de 1 campo: rellénelo sobre la página y pulse «Firmar» o «Guardar»."
                     : Path("campos.pdf"));
  }
}
