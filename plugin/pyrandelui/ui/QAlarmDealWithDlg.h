#pragma once
#include <QString>
#include <QWidget>

#include "ui/QPyrandelDefine.h"
#include "ui_QAlarmDealWithDlg.h"

namespace Idrel {
class CUserManagerExternal;
}

namespace PyrandelUI {

// The handling pane of the alarm detail dialog: the operator picks one of five handling states and writes
// a text. Loading an alarm fetches its state and text from the event center; "OK" sends them back and,
// once the platform accepted them, emits sgnBtnOkClicked. A handling that is refused or lost keeps the
// operator's choice and text and says so in a notification. Below the text box the pane shows how many
// characters the platform still takes. GUI thread only; both exchanges block.
class QAlarmDealWithDlg : public QWidget
{
    Q_OBJECT
public:
    explicit QAlarmDealWithDlg(QWidget* pParent = nullptr);
    ~QAlarmDealWithDlg() override;

    // Keeps a non-null user manager (session for the requests, id of the handling user).
    void SetUserManager(Idrel::CUserManagerExternal* pUserManager);
    // Works on strAlarmId from now on and shows its handling state and text from the platform; when they
    // cannot be fetched it shows "unprocessed" and an empty text. Returns whether the fetch succeeded.
    bool LoadAlarm(const QString& strAlarmId);
    // Checks the state's radio button ("unprocessed" for a value outside 1 to 4) and keeps the value.
    void SetDealWithState(Alarm_DealWith_e nState);

    bool GetAlarmDescribe(const QString& strAlarmId, QString& strText, Alarm_DealWith_e& nState);
    bool HandleAlarm(const QString& strAlarmId, const QString& strText, const Alarm_DealWith_e& nState);

    // "OK": sends the chosen state and text. True only when the platform confirmed the handling (and
    // sgnBtnOkClicked was emitted); otherwise a notification tells the operator and nothing is changed.
    bool SubmitHandling();

    Alarm_DealWith_e GetDealWithState() const { return m_nState; }
    QString GetAlarmId() const { return m_strAlarmId; }

signals:
    void sgnBtnOkClicked(QString strAlarmId, PyrandelUI::Alarm_DealWith_e nState, QString strIdea);

public slots:
    void OnBtnReset();
    void OnBtnOk();
    void OnRadioClicked();

private slots:
    void OnTextChanged();

private:
    static void Notify(const QString& strText);
    void ApplyStyleSheet();

    Ui::QAlarmDealWithDlg ui;
    Idrel::CUserManagerExternal* m_pUserManager = nullptr;
    Alarm_DealWith_e m_nState = Alarm_DealWith_Pending;
    QString m_strAlarmId;
};

} // namespace PyrandelUI
