#include "lx/dialog.h"

namespace Lx {

CDialog::CDialog(CWindow* owner) : owner_(owner) { isDialog_ = true; }
void CDialog::OnDestroy() { done_.exchange(true); }
int32_t CDialog::DoModal() { return -1; }
void CDialog::EndDialog(int32_t result) { result_ = result; done_.exchange(true); }

}  // namespace Lx
