#pragma once
#include <string>
#include <vector>

#include <QDateTime>
#include <QImage>
#include <QString>

#include "rurav/KvCustomDialog.h"
#include "ui/QPyrandelDefine.h"

class QLabel;
class QShowEvent;

namespace Idrel {
class CUserManagerExternal;
}
namespace Orvex {
class CInterfaceSetManager;
}
namespace Quorin {
class CGroupManagerExternal;
}
namespace Velmo {
class CPlayerCtrl;
class CPlayerWnd;
} // namespace Velmo
namespace Ui {
class QAlarmDetailInfoDlg;
}

namespace PyrandelUI {

class QAlarmDealWithDlg;

// One recording to play on the record tab: a linked-video entry of the alarm.
struct RecordQueryItem
{
    QDateTime dtStart;
    QDateTime dtEnd;
    int nStreamType = 3;
    std::string strChannelId;
    int nRecordSource = 0;
};

// The window a double-click on an alarm tile opens: the alarm's facts on the left; its snapshots, the
// recordings around it and the live video of its linked channels on three tabs; the handling pane below.
// Created once per page and hidden between alarms. GUI thread only.
class QAlarmDetailInfoDlg : public RuRAV::KvCustomDialog
{
    Q_OBJECT
public:
    explicit QAlarmDetailInfoDlg(QWidget* pParent = nullptr);
    ~QAlarmDetailInfoDlg() override;

    void Init(Orvex::CInterfaceSetManager* pManager);
    void Uninit();
    void SetAlarmInfo(AlarmInfo_t* pAlarmInfo);

signals:
    void sgnDealWithBtnOkClicked(QString strAlarmId, PyrandelUI::Alarm_DealWith_e nState, QString strIdea);

public slots:
    void OnCloseBtmClicked() override;
    void OnTabChange(int index);
    void showEvent(QShowEvent* e) override;
    // "OK": sends the handling; the dialog closes only once the platform confirmed it.
    void OnBtnOk();
    // Escape and closing the window end like the title bar's close button: video stopped, lists emptied.
    void reject() override;

private:
    friend class QAlarmDetailInfoDlgProbe; // test access to the private steps

    void BuildPlayers();
    void ApplyStyleSheet();
    void ShowPictures(const QList<QString>& vecPicPath);
    int OpenRecord();
    int OpenVideo();
    void LoadPicture1(QString strPath);
    void LoadPicture2(QString strPath);
    void LoadPicture(QLabel* pLabel, QImage& imageKept, const QString& strPath, const char* szFunction);
    void FitPicture(QLabel* pLabel, const QImage& image);
    static void SetValueText(QLabel* pLabel, const QString& strText);
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void CloseAllVideo();
    void ParseDateTime(const QString& strText, QDateTime& dtOut);
    // The alarm's moment: its seconds since 1970, else its time text; invalid when it has neither.
    QDateTime AlarmTime(const AlarmInfo_t& alarm);

    Ui::QAlarmDetailInfoDlg* ui = nullptr;
    Quorin::CGroupManagerExternal* m_pGroupManager = nullptr;
    Idrel::CUserManagerExternal* m_pUserManager = nullptr;
    Orvex::CInterfaceSetManager* m_pInterfaceSetManager = nullptr;
    Velmo::CPlayerCtrl* m_pPlayerCtrl = nullptr;
    Velmo::CPlayerWnd* m_pPlayerWnd = nullptr;
    QAlarmDealWithDlg* m_pAlarmDealWithDlg = nullptr;
    QString m_strAlarmId;
    std::vector<RecordQueryItem> m_vecRecordQuery;
    std::vector<std::string> m_vecLiveChannelId;
    // The shown snapshots, decoded once at a bounded size and drawn again whenever their label resizes.
    QImage m_imagePic1;
    QImage m_imagePic2;
};

} // namespace PyrandelUI
