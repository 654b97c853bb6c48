#pragma once
// The pieces of the window's sign command that are not the window itself:
// where the certificates come from and who signs with the chosen one. The
// program uses discovery and the signing dispatch; a test puts its own in
// place for the life of one ScopedSignCommandServices.
#include <functional>
#include <string>

#include "app/dlg_firmar.h"
#include "certs/cert_record.h"
#include "certs/dispatch.h"
#include "crypto/bytes.h"
#include "crypto/x509.h"
#include "pdf/sign/sign_pdf.h"

// SignWithRecord's shape: the signature of `data` with the record's key.
using RecordSignFunction = std::function<bool(const CertRecord& record, const SignerSettings& settings,
                                              const Bytes& data, Bytes& signature, std::string& error)>;

// True when a new file may be made in `folder`.
bool FolderWritable(const std::string& folder);

struct SignCommandServices {
  DiscoverFunction discover = DiscoverCertificates;
  RecordSignFunction sign = SignWithRecord;
  std::function<bool(const std::string& folder)> folderWritable = FolderWritable;
};

// The services OnFirmar uses now.
const SignCommandServices& CurrentSignCommandServices();

// Replaces the services until destroyed, then puts the previous ones back.
class ScopedSignCommandServices {
 public:
  explicit ScopedSignCommandServices(SignCommandServices services);
  ~ScopedSignCommandServices();
  ScopedSignCommandServices(const ScopedSignCommandServices&) = delete;
  ScopedSignCommandServices& operator=(const ScopedSignCommandServices&) = delete;

 private:
  SignCommandServices previous_;
};

// The name the PIN dialog shows: subjectName, else subjectDn.
std::string PinHolderName(const CertInfo& cert);

// The options a window signature carries: the reason and the place the
// dialog stated (no /Location when the place is empty).
SignOptions WindowSignOptions(const CertInfo& cert, const SignFormChoices& choices);

// The choices of an accepted certificate dialog the window keeps for the
// next run: reader, PKCS#12 path and password, store option (never the PIN).
void KeepDialogSettings(const SignerSettings& chosen, SignerSettings& kept);
