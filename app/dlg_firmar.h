// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The certificate dialog the sign command opens first: it runs discovery,
// shows the certificates found as cards, lets the user name a PKCS#12 file
// and its password, refresh the list, pick one certificate, choose where
// the visible stamp goes, state the reason and the place of the signature
// and, with "Guardar en…", where the signed copy is written. After DoModal the sign command reads the results
// (HasSelection, Selected, Settings, Placement) and then deletes the dialog.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/palette.h"
#include "app/sign_form_choices.h"
#include "app/stamp_preview.h"
#include "certs/cert_record.h"
#include "certs/discovery.h"
#include "certs/dispatch.h"
#include "lx/dialog.h"
#include "pdf/sign/stamp.h"

namespace Lx {
class CButton;
class CComboBox;
class CEdit;
class CLabel;
class CListView;
}  // namespace Lx

// Discovery as the dialog calls it; tests hand in their own.
using DiscoverFunction =
    std::function<std::vector<CertRecord>(const SignerSettings& settings, std::string& status)>;

// The stamp combo box's items, in order, and the mode each one selects; any
// other index selects FirstPage.
StampMode StampModeForIndex(int32_t index);
// The item of `mode` (0 for an unknown one).
int32_t IndexForStampMode(StampMode mode);
// The position combo box's items, in order: the four corners, then drawing
// the rectangle on the page (Custom); any other index selects the lower left.
StampCorner StampCornerForIndex(int32_t index);
int32_t IndexForStampCorner(StampCorner corner);

class CDlgFirmar : public Lx::CDialog {
 public:
  CDlgFirmar(Lx::CWindow* owner, const Palette& palette, const SignerSettings& settings,
             DiscoverFunction discover = DiscoverCertificates);
  // Wipes the dialog's copy of the PIN and the PKCS#12 password.
  ~CDlgFirmar() override;

  bool OnCreate() override;
  void OnKeyDown(Lx::Key key, uint32_t modifiers) override;

  // Set before DoModal when the document's signatures are broken or altered:
  // the note is shown with the discovery status, and Firmar then asks the
  // question once before accepting.
  std::string documentWarning;
  std::string documentQuestion;

  // Results.
  bool HasSelection() const { return hasSelection_; }
  const CertRecord& Selected() const { return selected_; }
  // The settings discovery used last, with the reader of the chosen card
  // record and the PKCS#12 path and password of the dialog's fields.
  const SignerSettings& Settings() const { return settings_; }
  StampMode GetStampMode() const { return stampMode_; }
  const std::string& PageList() const { return pageList_; }
  StampPlacement Placement() const {
    StampPosition position;
    position.corner = corner_;
    return {stampMode_, pageList_, position};
  }
  // Before DoModal: the fields' first values.
  void SetChoices(const SignFormChoices& choices) {
    choices_ = choices;
    stampMode_ = choices.stampMode;
    corner_ = choices.corner;
  }
  // After DoModal: the fields as the user left them.
  SignFormChoices Choices() const;
  // Before DoModal: the signed copy's path "Guardar en…" proposes.
  void SetProposedOutput(const std::string& path) { proposedOutput_ = path; }
  // Before DoModal: the document's pages, against which a page list is
  // checked before the dialog closes (0: not checked).
  void SetPageCount(size_t pages) { pageCount_ = pages; }
  // Where "Guardar en…" said to write the copy (the chooser confirmed any
  // replacement), or empty for the usual place beside the document.
  const std::string& OutputPath() const { return outputPath_; }
  // Before DoModal: how the signature now chosen would place its stamp; the
  // dialog then shows it beside the list (a wider dialog) and follows the
  // certificate, the stamp and the corner as they change.
  using PreviewFunction =
      std::function<StampPreview(const CertRecord& record, const StampPlacement&, const SignFormChoices&)>;
  void SetStampPreview(PreviewFunction preview);
  CStampPreview* StampPreviewControl() const { return preview_; }
  // Shows a message in the dialog's message area, which holds three lines
  // and scrolls through longer ones.
  // `problem`: something the user must mend or confirm, in the error colour.
  void ShowMessage(const std::string& text, bool problem = false);

  // State shown to the user.
  const std::vector<CertRecord>& Certificates() const { return certificates_; }
  const std::string& DiscoveryStatus() const { return discoveryStatus_; }
  Lx::CListView* List() const { return list_; }
  Lx::CLabel* StatusLabel() const { return status_; }
  Lx::CButton* RefreshButton() const { return refresh_; }
  Lx::CButton* SignButton() const { return sign_; }
  Lx::CButton* CancelButton() const { return cancel_; }
  Lx::CButton* BrowseButton() const { return browse_; }
  Lx::CComboBox* StampCombo() const { return stampCombo_; }
  Lx::CEdit* PageEdit() const { return pageEdit_; }
  Lx::CLabel* PagesLabel() const { return pagesLabel_; }
  Lx::CEdit* Pkcs12Edit() const { return p12Edit_; }
  Lx::CEdit* PasswordEdit() const { return passwordEdit_; }
  Lx::CEdit* ReasonEdit() const { return reasonEdit_; }
  Lx::CEdit* PlaceEdit() const { return placeEdit_; }
  Lx::CEdit* TimeStampEdit() const { return tsaEdit_; }
  Lx::CComboBox* PositionCombo() const { return positionCombo_; }
  Lx::CComboBox* LevelCombo() const { return levelCombo_; }
  Lx::CButton* SaveAsButton() const { return saveAs_; }

  // Handlers bound to the controls.
  void OnRefresh();
  void OnSelection(int32_t index);
  void OnStamp(int32_t index);
  void OnPosition(int32_t index);
  void OnPageListEnter(const std::string& text);
  void OnPkcs12Enter(const std::string& text);
  void OnBrowse();
  void OnSaveAs();
  void OnAccept();
  void OnCancel();

 private:
  void UpdatePreview();
  void CreateListControls();
  void CreateStampControls();
  void CreateTextControls();
  void CreatePkcs12Controls();
  void CreateButtons();
  Lx::CLabel* CreateTextLabel(const std::string& text, const Lx::Rect& r, size_t entry, int32_t size);
  std::string ButtonStyle(size_t face, Lx::Color text, size_t border, bool bold) const;
  // `fromUser`: selects a certificate for the user (the PKCS#12 file's first
  // one when `fileNamed` says the file was just named, else the list's first).
  void Refresh(bool fromUser, bool fileNamed = false);
  void LoadPkcs12();
  void FillList();
  void CopyPkcs12Fields();
  void UpdatePageList();
  // What is wrong with the page list for this document; empty when nothing
  // is (or the mode lists no pages, or the page count is unknown).
  std::string PageProblem() const;
  // "PKCS#12: " and what discovery said of the file, or empty without one.
  std::string Pkcs12Outcome() const;

  Palette palette_;
  SignerSettings settings_;
  std::vector<CertRecord> certificates_;
  CertRecord selected_;
  std::string discoveryStatus_;
  bool hasSelection_ = false;
  StampMode stampMode_ = StampMode::FirstPage;
  StampCorner corner_ = StampCorner::LowerLeft;
  std::string pageList_;
  SignFormChoices choices_;
  std::string proposedOutput_;
  size_t pageCount_ = 0;
  PreviewFunction previewStamp_;
  CStampPreview* preview_ = nullptr;
  std::string outputPath_;
  DiscoverFunction discover_;
  // The password field is only copied into the settings once the user typed
  // in it (or named another file), so a remembered password is not replaced
  // by the field's empty start.
  bool passwordTyped_ = false;
  bool questionAsked_ = false;
  // What the last discovery said, shown again once a page problem is mended.
  std::string statusText_;
  bool statusProblem_ = false;
  bool pageProblemShown_ = false;

  Lx::CListView* list_ = nullptr;
  Lx::CLabel* status_ = nullptr;
  Lx::CButton* refresh_ = nullptr;
  Lx::CButton* sign_ = nullptr;
  Lx::CButton* cancel_ = nullptr;
  Lx::CButton* browse_ = nullptr;
  Lx::CComboBox* stampCombo_ = nullptr;
  Lx::CEdit* pageEdit_ = nullptr;
  Lx::CLabel* pagesLabel_ = nullptr;
  Lx::CEdit* p12Edit_ = nullptr;
  Lx::CEdit* passwordEdit_ = nullptr;
  Lx::CEdit* reasonEdit_ = nullptr;
  Lx::CEdit* placeEdit_ = nullptr;
  Lx::CEdit* tsaEdit_ = nullptr;
  Lx::CComboBox* positionCombo_ = nullptr;
  Lx::CComboBox* levelCombo_ = nullptr;
  Lx::CButton* saveAs_ = nullptr;
};
