#include "ui/QAlarmDealWithDlg.h"

namespace PyrandelUI {

QAlarmDealWithDlg::QAlarmDealWithDlg(QWidget* pParent) : QWidget(pParent) { ui.setupUi(this); }
QAlarmDealWithDlg::~QAlarmDealWithDlg() = default;
void QAlarmDealWithDlg::SetUserManager(Idrel::CUserManagerExternal* pUserManager)
{
    if (pUserManager)
        m_pUserManager = pUserManager;
}
bool QAlarmDealWithDlg::LoadAlarm(const QString& strAlarmId)
{
    m_strAlarmId = strAlarmId;
    return false;
}
void QAlarmDealWithDlg::SetDealWithState(Alarm_DealWith_e nState) { m_nState = nState; }
bool QAlarmDealWithDlg::GetAlarmDescribe(const QString&, QString&, Alarm_DealWith_e&) { return false; }
bool QAlarmDealWithDlg::HandleAlarm(const QString&, const QString&, const Alarm_DealWith_e&) { return false; }
void QAlarmDealWithDlg::OnBtnReset() { m_nState = Alarm_DealWith_UnProcess; }
void QAlarmDealWithDlg::OnBtnOk() {}
void QAlarmDealWithDlg::OnRadioClicked() {}

} // namespace PyrandelUI
