#include "velmo/CPlayerWnd.h"

namespace Velmo {

// Placeholder until the grid plays: every call fails.
class CPlayerWnd::CImpl {};

CPlayerWnd::CPlayerWnd(QWidget* pParent, int, bool) : QWidget(pParent), m_pImpl(new CImpl) {}
CPlayerWnd::~CPlayerWnd() = default;
int CPlayerWnd::Init(Orvex::CInterfaceSetManager*) { return -1; }
void CPlayerWnd::Uninit() {}
int CPlayerWnd::OpenPreview(int, const std::string&, int) { return -1; }
int CPlayerWnd::OpenPlayback(int, const std::string&, int, int64_t, int64_t) { return -1; }
int CPlayerWnd::CloseWnd(int) { return -1; }
void CPlayerWnd::CloseAllPreview() {}
void CPlayerWnd::CloseAllPlayback() {}
int CPlayerWnd::SetWndDivision(int, bool) { return -1; }
int CPlayerWnd::GetWndDivision() const { return 1; }
int CPlayerWnd::SetSelectedWndIndex(int) { return -1; }
int CPlayerWnd::GetSelectWndIndex() const { return 0; }
int CPlayerWnd::SetPlayerWndDisplayMode(int) { return 0; }
int CPlayerWnd::GetPlayerWndDisplayMode() const { return 0; }
std::string CPlayerWnd::GetWndChannelId(int) const { return std::string(); }
bool CPlayerWnd::IsWndPlayback(int) const { return false; }
int CPlayerWnd::GetWndVideoState(int) const { return -1; }
int CPlayerWnd::GetOpenCount() const { return 0; }
CSmartVideoWnd* CPlayerWnd::GetSmartVideoWnd() const { return nullptr; }

} // namespace Velmo
