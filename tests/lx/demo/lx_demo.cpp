// SPDX-License-Identifier: GPL-3.0-or-later
// lx_demo: a small window showing the toolkit's controls on the real GTK
// backend, driven by the display tests (and handy for trying things out).
//
// Main window "Lx demo": a button that greets in the label, a label, an
// edit, and a button that opens a modal dialog "Lx dialogo" (Aceptar = 1,
// Cancelar = 2, Enter accepts, Escape cancels, closing the frame gives 0).
// Every observable step is also printed on standard output, one line each,
// so a test can follow what the program saw.
#include <cstdio>
#include <string>

#include "lx/app.h"
#include "lx/button.h"
#include "lx/dialog.h"
#include "lx/edit.h"
#include "lx/gtk/platform.h"
#include "lx/label.h"
#include "lx/window.h"

namespace {

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

class DemoDialog : public Lx::CDialog {
 public:
  explicit DemoDialog(Lx::CWindow* owner) : CDialog(owner) {
    SetTitle("Lx dialogo");
    SetRect({0, 0, 320, 160});
  }

  bool OnCreate() override {
    CreateLabel("¿Continuar?", {20, 20, 280, 30});
    CreateButton("Aceptar", {20, 100, 130, 36})->OnClick(this, &DemoDialog::OnAceptar);
    CreateButton("Cancelar", {170, 100, 130, 36})->OnClick(this, &DemoDialog::OnCancelar);
    return true;
  }

  void OnKeyDown(Lx::Key key, uint32_t) override {
    if (key == Lx::Key::Enter) OnAceptar();
    if (key == Lx::Key::Escape) OnCancelar();
  }

 private:
  void OnAceptar() { EndDialog(Lx::kDialogAccepted); }
  void OnCancelar() { EndDialog(Lx::kDialogCancelled); }
};

class DemoWindow : public Lx::CWindow {
 public:
  DemoWindow() {
    SetTitle("Lx demo");
    SetRect({0, 0, 480, 260});
  }

  bool OnCreate() override {
    SetResizable(false);
    CreateButton("Saludar", {20, 20, 140, 36})->OnClick(this, &DemoWindow::OnSaludar);
    label_ = CreateLabel("Pulse un boton", {180, 20, 280, 36});
    edit_ = CreateEdit("", {20, 80, 440, 34});
    edit_->placeholder = "Escriba aqui";
    edit_->OnChange(this, &DemoWindow::OnTextChanged);
    edit_->OnEnter(this, &DemoWindow::OnTextEntered);
    CreateButton("Dialogo", {20, 140, 140, 36})->OnClick(this, &DemoWindow::OnDialogo);
    Say("ready");
    return true;
  }

  void OnDestroy() override { Say("destroyed"); }

 private:
  void OnSaludar() {
    label_->SetText("Hola");
    Say("click Saludar");
  }
  void OnTextChanged(const std::string& text) { Say("text " + text); }
  void OnTextEntered(const std::string& text) { Say("enter " + text); }
  void OnDialogo() {
    Say("dialog open");
    DemoDialog dialog(this);
    const int32_t result = dialog.DoModal();
    Say("dialog result " + std::to_string(result));
    if (label_) label_->SetText("Resultado: " + std::to_string(result));
  }

  Lx::CLabel* label_ = nullptr;
  Lx::CEdit* edit_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  auto* app = new Lx::LxApp(argc, argv, Lx::Gtk::MakePlatform());
  app->SetMainWindow(new DemoWindow());
  const int32_t result = app->Run();
  delete app;
  Say("exit " + std::to_string(result));
  return result;
}
