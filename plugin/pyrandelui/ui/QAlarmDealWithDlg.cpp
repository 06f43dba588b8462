#include "ui/QAlarmDealWithDlg.h"

#include <boost/thread/mutex.hpp>

#include <QCoreApplication>
#include <QStyle>
#include <QUrl>

#include "idrel/CUserManagerExternal.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "ui/CRestMessageCall.h"
#include "ui/PyrandelLog.h"
#include "ui/RuvenaVSLAlarmMessages.h"
#include "velmo/VelmoSkin.h"

namespace PyrandelUI {

namespace {
const char kLogFile[] = "UI\\QAlarmDealWithDlg";
const char kFnGetAlarmDescribe[] = "PyrandelUI::QAlarmDealWithDlg::GetAlarmDescribe";
const char kFnHandleAlarm[] = "PyrandelUI::QAlarmDealWithDlg::HandleAlarm";
const char kFnOnBtnOk[] = "PyrandelUI::QAlarmDealWithDlg::OnBtnOk";
const char kDescribeUri[] = "/videoService/eventCenter/alarm/messages/getAlarmMessage/alarmCode";
const char kHandleUri[] = "/videoService/eventCenter/alarm/messages/%1";
// The platform keeps at most this many characters (UTF-16 code units) of handling text.
const int kMaxTextLength = 255;

// The form's texts and the ones set in code share one translation context.
const char kTrContext[] = "QAlarmDealWithDlg";
const char kSkinFolder[] = "PyrandelUI";

QString Translate(const char* szText, const char* szDisambiguation = nullptr, int n = -1)
{
    return QCoreApplication::translate(kTrContext, szText, szDisambiguation, n);
}

// The creation of REST message records is serialised per calling class.
boost::mutex g_restMutex;
} // namespace

QAlarmDealWithDlg::QAlarmDealWithDlg(QWidget* pParent)
    : QWidget(pParent)
{
    ui.setupUi(this);
    connect(ui.m_radioResolve, SIGNAL(clicked()), this, SLOT(OnRadioClicked()));
    connect(ui.m_radioUnProcess, SIGNAL(clicked()), this, SLOT(OnRadioClicked()));
    connect(ui.m_radioPending, SIGNAL(clicked()), this, SLOT(OnRadioClicked()));
    connect(ui.m_radioSuggest, SIGNAL(clicked()), this, SLOT(OnRadioClicked()));
    connect(ui.m_radioIngored, SIGNAL(clicked()), this, SLOT(OnRadioClicked()));
    connect(ui.textEdit, SIGNAL(textChanged()), this, SLOT(OnTextChanged()));
    ApplyStyleSheet();
    OnTextChanged();
}

void QAlarmDealWithDlg::ApplyStyleSheet()
{
    // The dialog's form names this pane m_pAlarmDealWithDlg; its sheet is named after the class.
    QString strStyle;
    if (Velmo::loadStyleSheet(Velmo::GetSkinPath(kSkinFolder, QString(kTrContext) + ".qss"), strStyle))
        setStyleSheet(strStyle);
}

QAlarmDealWithDlg::~QAlarmDealWithDlg() = default;

void QAlarmDealWithDlg::SetUserManager(Idrel::CUserManagerExternal* pUserManager)
{
    if (pUserManager)
        m_pUserManager = pUserManager;
}

bool QAlarmDealWithDlg::LoadAlarm(const QString& strAlarmId)
{
    m_strAlarmId = strAlarmId;
    QString strText;
    Alarm_DealWith_e nState = Alarm_DealWith_UnProcess;
    if (!GetAlarmDescribe(strAlarmId, strText, nState)) {
        // The pane already works on the new alarm: keeping the previous alarm's state and text on display
        // would let "OK" record that handling for this one. Start it over as "unprocessed" with no text.
        OnBtnReset();
        return false;
    }
    SetDealWithState(nState);
    ui.textEdit->setPlainText(strText);
    return true;
}

void QAlarmDealWithDlg::SetDealWithState(Alarm_DealWith_e nState)
{
    RuRAV::KvRadioButton* pRadio = ui.m_radioUnProcess;
    switch (nState) {
    case Alarm_DealWith_Pending: pRadio = ui.m_radioPending; break;
    case Alarm_DealWith_Resolve: pRadio = ui.m_radioResolve; break;
    case Alarm_DealWith_Suggest: pRadio = ui.m_radioSuggest; break;
    case Alarm_DealWith_Ignored: pRadio = ui.m_radioIngored; break;
    default: break;
    }
    pRadio->setChecked(true);
    // A value the platform sent outside 1 to 5 is kept as it came: "OK" sends it back unchanged.
    m_nState = nState;
}

bool QAlarmDealWithDlg::GetAlarmDescribe(const QString& strAlarmId, QString& strText, Alarm_DealWith_e& nState)
{
    if (!m_pUserManager)
        return false;
    CRestMessageCall::Message message;
    message.newRequest = &NewGetAlarmDescribeRequest;
    message.newResponse = &NewGetAlarmDescribeResponse;
    message.fillRequest = [&strAlarmId](Orvex::PSDKRequest* pRequest) {
        pRequest->strUri = Orvex::const_string_new(kDescribeUri);
        // The codec percent-encodes query parameters itself.
        reinterpret_cast<GetAlarmDescribeRequest_t*>(pRequest)->query.alarmCode = CRestMessageCall::NewString(
            strAlarmId.toUtf8());
    };
    message.readResponse = [&strText, &nState](Orvex::PSDKResponse* pResponse) {
        const auto* pRecord = reinterpret_cast<GetAlarmDescribeResponse_t*>(pResponse);
        nState = static_cast<Alarm_DealWith_e>(pRecord->body.handleStatus);
        strText = QString::fromUtf8(Orvex::const_string_data(pRecord->body.handleMessage));
    };
    return CRestMessageCall(kLogFile, kFnGetAlarmDescribe).Run(m_pUserManager, g_restMutex, message) == 0;
}

bool QAlarmDealWithDlg::HandleAlarm(const QString& strAlarmId, const QString& strText, const Alarm_DealWith_e& nState)
{
    if (!m_pUserManager)
        return false;
    // The id comes from the platform and ends up in the request path: encoded as one segment, a '/', '?'
    // or '#' in it cannot point the request at another resource.
    const QString strUri = QString(kHandleUri).arg(QString::fromLatin1(QUrl::toPercentEncoding(strAlarmId)));
    const std::string strUser = m_pUserManager->GetUserID();

    CRestMessageCall::Message message;
    message.newRequest = &NewHandleAlarmRequest;
    message.newResponse = &NewHandleAlarmResponse;
    message.fillRequest = [&](Orvex::PSDKRequest* pRequest) {
        pRequest->strUri = CRestMessageCall::NewString(strUri.toUtf8());
        HandleAlarmBody_t& body = reinterpret_cast<HandleAlarmRequest_t*>(pRequest)->body;
        body.handleUser = Orvex::const_string_new(strUser.c_str());
        body.handleMessage = CRestMessageCall::NewString(strText.toUtf8());
        body.handleStat = static_cast<int32_t>(nState);
    };
    message.readResponse = [](Orvex::PSDKResponse*) {};
    return CRestMessageCall(kLogFile, kFnHandleAlarm).Run(m_pUserManager, g_restMutex, message) == 0;
}

void QAlarmDealWithDlg::OnBtnReset()
{
    ui.m_radioUnProcess->setChecked(true);
    m_nState = Alarm_DealWith_UnProcess;
    ui.textEdit->clear();
    update();
}

void QAlarmDealWithDlg::OnBtnOk()
{
    SubmitHandling();
}

bool QAlarmDealWithDlg::SubmitHandling()
{
    // Nothing the operator chose or wrote is cleared on a refusal: the next "OK" sends it again.
    const QString strText = ui.textEdit->toPlainText();
    if (strText.size() > kMaxTextLength) {
        Notify(Translate("Set Plain Text can not over 255!"));
        return false;
    }
    if (!HandleAlarm(m_strAlarmId, strText, m_nState)) {
        PYRANDEL_LOG(kLogFile, kFnOnBtnOk, LogError, "return error");
        Notify(Translate("The alarm handling was not saved. Please try again."));
        return false;
    }
    emit sgnBtnOkClicked(m_strAlarmId, m_nState, strText);
    return true;
}

void QAlarmDealWithDlg::Notify(const QString& strText)
{
    RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance().AddTextNotification(strText);
}

void QAlarmDealWithDlg::OnTextChanged()
{
    const int nRemain = kMaxTextLength - ui.textEdit->toPlainText().size();
    const bool bOver = nRemain < 0;
    ui.m_labelRemain->setText(bOver ? Translate("%n character(s) too many", nullptr, -nRemain)
                                    : Translate("%n character(s) left", nullptr, nRemain));
    // The skin colours the count by this property.
    ui.m_labelRemain->setProperty("over", bOver);
    ui.m_labelRemain->style()->unpolish(ui.m_labelRemain);
    ui.m_labelRemain->style()->polish(ui.m_labelRemain);
}

void QAlarmDealWithDlg::OnRadioClicked()
{
    const QObject* pSender = sender();
    if (pSender == ui.m_radioResolve)
        m_nState = Alarm_DealWith_Resolve;
    else if (pSender == ui.m_radioUnProcess)
        m_nState = Alarm_DealWith_UnProcess;
    else if (pSender == ui.m_radioPending)
        m_nState = Alarm_DealWith_Pending;
    else if (pSender == ui.m_radioSuggest)
        m_nState = Alarm_DealWith_Suggest;
    else if (pSender == ui.m_radioIngored)
        m_nState = Alarm_DealWith_Ignored;
    update();
}

} // namespace PyrandelUI
