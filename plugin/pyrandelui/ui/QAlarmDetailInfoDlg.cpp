#include "ui/QAlarmDetailInfoDlg.h"

#include <QShowEvent>

#include "ui/QAlarmDealWithDlg.h"
#include "ui_QAlarmDetailInfoDlg.h"

namespace PyrandelUI {

QAlarmDetailInfoDlg::QAlarmDetailInfoDlg(QWidget* pParent)
    : RuRAV::KvCustomDialog(QDialogButtonBox::NoButton, pParent, 1), ui(new Ui::QAlarmDetailInfoDlg)
{
    ui->setupUi(GetCentralWidget());
}
QAlarmDetailInfoDlg::~QAlarmDetailInfoDlg() { delete ui; }
void QAlarmDetailInfoDlg::Init(Orvex::CInterfaceSetManager* pManager) { m_pInterfaceSetManager = pManager; }
void QAlarmDetailInfoDlg::Uninit() {}
void QAlarmDetailInfoDlg::SetAlarmInfo(AlarmInfo_t* pAlarmInfo)
{
    if (pAlarmInfo)
        m_strAlarmId = pAlarmInfo->strAlarmCode;
}
void QAlarmDetailInfoDlg::OnCloseBtmClicked() { CloseAllVideo(); }
void QAlarmDetailInfoDlg::OnTabChange(int) {}
void QAlarmDetailInfoDlg::showEvent(QShowEvent* e) { KvCustomDialog::showEvent(e); }
void QAlarmDetailInfoDlg::OnBtnOk() { CloseAllVideo(); }
int QAlarmDetailInfoDlg::OpenRecord() { return -1; }
int QAlarmDetailInfoDlg::OpenVideo() { return -1; }
void QAlarmDetailInfoDlg::LoadPicture1(QString) {}
void QAlarmDetailInfoDlg::LoadPicture2(QString) {}
void QAlarmDetailInfoDlg::CloseAllVideo() { hide(); }
void QAlarmDetailInfoDlg::ParseDateTime(const QString&, QDateTime&) {}

} // namespace PyrandelUI
