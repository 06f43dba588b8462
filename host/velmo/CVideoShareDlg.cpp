/*
 * Provides one shared dialog that shows a channel's share link: a live link when no time bounds
 * are given, a playback link otherwise. ShowShareVideoInfoDlg checks the request and fills the
 * channel and span labels. It then builds the link from the logged-in session's base URL with
 * BuildShareLink and brings the dialog up without blocking. The Copy button puts the link on the
 * clipboard. Instance creates the dialog on first use and deletes it when the application is about
 * to quit.
 */
#include "velmo/CVideoShareDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>

#include "kvl/HostLog.h"
#include "orvex/CPlatformSession.h"
#include "orvex/CSessionLookup.h"
#include "ui_CVideoShareDlg.h"

namespace Velmo {

namespace {

const char* const kTimeFormat = "yyyy-MM-dd hh:mm:ss";

// The platform the logged-in user works with, as "scheme://host:port"; empty without a session.
QString PlatformBaseUrl()
{
    const std::shared_ptr<Orvex::CPlatformSession> pSession = Orvex::CSessionLookup::LoggedInUserSession();
    // Without a session the base is empty, so the link begins with the path alone.
    return pSession ? QString::fromStdString(pSession->GetBaseUrl()) : QString();
}

} // namespace

CVideoShareDlg* CVideoShareDlg::Instance()
{
    static CVideoShareDlg* s_pDialog = nullptr;
    // The dialog is created on first call; as a widget, this must happen in the GUI thread.
    if (s_pDialog == nullptr) {
        s_pDialog = new CVideoShareDlg();
        // Gone with the application, before the widgets' platform goes.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
            delete s_pDialog;
            // Resetting the pointer makes a later Instance call build a fresh dialog instead of
            // returning a deleted one.
            s_pDialog = nullptr;
        });
    }
    return s_pDialog;
}

CVideoShareDlg::CVideoShareDlg(QWidget* pParent)
    : QDialog(pParent)
    , m_pUi(new Ui::CVideoShareDlg)
{
    m_pUi->setupUi(this);
    connect(m_pUi->m_btnCopy, SIGNAL(clicked()), this, SLOT(OnCopyClicked()));
    connect(m_pUi->m_buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
}

CVideoShareDlg::~CVideoShareDlg()
{
    delete m_pUi;
}

QString CVideoShareDlg::BuildShareLink(const QString& strBaseUrl, const QString& strChannelId,
                                       const QDateTime& startTime, const QDateTime& endTime)
{
    const std::string strChannel = strChannelId.toStdString();
    // Both bounds null means live. For channel "c1" this gives the base, then
    // "/videoService/media/live?", then BuildQuery's rendering of channel=c1.
    if (startTime.isNull() && endTime.isNull())
        return strBaseUrl + "/videoService/media/live?"
               + QString::fromStdString(Orvex::CPlatformSession::BuildQuery({{"channel", strChannel}}));
    // A missing end means now, and a missing start takes the end. With only an end of 12:00 given,
    // start and end are both 12:00, a zero-length span.
    const QDateTime end = endTime.isNull() ? QDateTime::currentDateTime() : endTime;
    const QDateTime start = startTime.isNull() ? end : startTime;
    return strBaseUrl + "/videoService/media/playback?"
           + QString::fromStdString(
               Orvex::CPlatformSession::BuildQuery({{"channel", strChannel},
                                                    {"start", std::to_string(start.toSecsSinceEpoch())},
                                                    {"end", std::to_string(end.toSecsSinceEpoch())}}));
}

int CVideoShareDlg::ShowShareVideoInfoDlg(int nType, const QString& strChannelId, const QDateTime& startTime,
                                          const QDateTime& endTime, const QString& strModuleName, int nSource)
{
    // A refused request returns -1 without showing the dialog or touching its contents.
    if (strChannelId.isEmpty()) {
        HOST_LOG_ERROR("share video of no channel refused (module \"%s\")", strModuleName.toUtf8().constData());
        return -1;
    }
    // Order is checked only when both bounds are present; a span open at one end always passes.
    if (!startTime.isNull() && !endTime.isNull() && endTime < startTime) {
        HOST_LOG_ERROR("share video of %s refused: the span ends before it starts", strChannelId.toUtf8().constData());
        return -1;
    }
    HOST_LOG_INFO("share video of %s, kind %d, source %d, for module \"%s\"", strChannelId.toUtf8().constData(), nType,
                  nSource, strModuleName.toUtf8().constData());
    m_pUi->m_labelChannel->setText(strChannelId);
    if (startTime.isNull() && endTime.isNull())
        m_pUi->m_labelTimeSpan->setText(tr("Live"));
    else
        m_pUi->m_labelTimeSpan->setText(
            QString("%1 - %2").arg(startTime.isNull() ? tr("now") : startTime.toString(kTimeFormat),
                                   endTime.isNull() ? tr("now") : endTime.toString(kTimeFormat)));
    m_pUi->m_lineShareLink->setText(BuildShareLink(PlatformBaseUrl(), strChannelId, startTime, endTime));
    // Scrolls back to the beginning, so a long link shows its scheme and host first.
    m_pUi->m_lineShareLink->setCursorPosition(0);
    // Clears the "Copied." note left by an earlier copy.
    m_pUi->m_labelCopied->clear();
    // The dialog is shown modelessly, so 0 only means it was shown, not any user choice.
    show();
    raise();
    activateWindow();
    return 0;
}

QString CVideoShareDlg::GetShareText() const
{
    return m_pUi->m_lineShareLink->text();
}

QString CVideoShareDlg::GetChannelText() const
{
    return m_pUi->m_labelChannel->text();
}

QString CVideoShareDlg::GetTimeSpanText() const
{
    return m_pUi->m_labelTimeSpan->text();
}

void CVideoShareDlg::OnCopyClicked()
{
    QApplication::clipboard()->setText(m_pUi->m_lineShareLink->text());
    m_pUi->m_labelCopied->setText(tr("Copied."));
}

} // namespace Velmo
