#include "ui/QAlarmDetailInfoDlg.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>

#include "orvex/CInterfaceSetManager.h"
#include "quorin/CGroupManagerExternal.h"
#include "revana/RecordQueryParam.h"
#include "ui/CPictureReader.h"
#include "ui/PyrandelLog.h"
#include "ui/QAlarmDealWithDlg.h"
#include "ui_QAlarmDetailInfoDlg.h"
#include "velmo/CPlayerCtrl.h"
#include "velmo/CPlayerWnd.h"
#include "velmo/VelmoSkin.h"

namespace PyrandelUI {

namespace {
const char kLogFile[] = "UI\\QAlarmDetailInfoDlg";
const char kFnLoadPicture1[] = "PyrandelUI::QAlarmDetailInfoDlg::LoadPicture1";
const char kFnLoadPicture2[] = "PyrandelUI::QAlarmDetailInfoDlg::LoadPicture2";

// The form's texts and the ones set in code share one translation context.
const char kTrContext[] = "QAlarmDetailInfoDlg";
const char kSkinFolder[] = "PyrandelUI";

const int kDialogFlag = 1;
const int kDialogWidth = 1194;
const int kDialogHeight = 784;

const int kTabSnapshot = 0;
const int kTabRecord = 1;
const int kTabLive = 2;

// Values handed to the host players as they are.
const int kPlaybackType = 0;
const int kDisplayMode = 23;
const int kLiveStreamType = 1;
const int kQueryModeByTime = 22;
const int kMaxShownChannels = 9;

const int kDateTimeTextLength = 19; // "yyyy-MM-dd hh:mm:ss"

// The recording around the alarm shown for a linked channel whose plan gave it no window.
const int kDefaultSecondsBefore = 10;
const int kDefaultSecondsAfter = 30;

QString Translate(const char* szText)
{
    return QCoreApplication::translate(kTrContext, szText);
}

// The smallest grid of the dialog's players that shows n cells (n from 1 to 9).
int DivisionFor(int n)
{
    if (n <= 1)
        return 1;
    return n <= 4 ? 4 : 9;
}

// Splits off the text up to the next cSeparator (or the rest) and converts it like C atoi.
int TakeNumber(const std::string& strText, size_t& nPos, char cSeparator)
{
    const size_t nEnd = cSeparator ? strText.find(cSeparator, nPos) : std::string::npos;
    const std::string strPart = strText.substr(nPos, nEnd == std::string::npos ? std::string::npos : nEnd - nPos);
    nPos = nEnd == std::string::npos ? strText.size() : nEnd + 1;
    return std::atoi(strPart.c_str());
}

// Snapshots are kept decoded at most this large (fitted, aspect kept) and drawn from there at the size of
// their label: the two labels share a tab about 950 pixels wide.
const QSize kKeptPictureBound(1280, 720);
const QColor kLetterboxColor(0x12, 0x14, 0x17);

// The picture centred on a canvas of exactly sizeLabel (device pixels), bars where the aspect ratios differ.
QPixmap Letterboxed(const QImage& image, const QSize& sizeLabel, qreal dDpr)
{
    QImage canvas(sizeLabel.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    canvas.fill(kLetterboxColor);
    const QImage scaled = image.scaled(canvas.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.drawImage((canvas.width() - scaled.width()) / 2, (canvas.height() - scaled.height()) / 2, scaled);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(canvas);
    pixmap.setDevicePixelRatio(dDpr);
    return pixmap;
}
} // namespace

QAlarmDetailInfoDlg::QAlarmDetailInfoDlg(QWidget* pParent)
    : RuRAV::KvCustomDialog(QDialogButtonBox::NoButton, pParent, kDialogFlag)
    , ui(new Ui::QAlarmDetailInfoDlg)
{
    // The dialog's sheet replaces the kit's before the form exists, so that no rule of the kit's (a minimum
    // button height) is ever applied over the sizes the form fixes.
    ApplyStyleSheet();
    ui->setupUi(GetCentralWidget());
    BuildPlayers();
    m_pAlarmDealWithDlg = ui->m_pAlarmDealWithDlg;
    ui->labelPic1->installEventFilter(this);
    ui->labelPic2->installEventFilter(this);

    SetTitle(Translate("Alarm detail"));
    setFixedSize(kDialogWidth, kDialogHeight);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::Tool);

    connect(m_pAlarmDealWithDlg, SIGNAL(sgnBtnOkClicked(QString, PyrandelUI::Alarm_DealWith_e, QString)), this,
            SIGNAL(sgnDealWithBtnOkClicked(QString, PyrandelUI::Alarm_DealWith_e, QString)));
    connect(ui->tabWidget, SIGNAL(currentChanged(int)), this, SLOT(OnTabChange(int)));
    connect(ui->m_btnOK, SIGNAL(clicked()), this, SLOT(OnBtnOk()));
    connect(ui->m_btnReset, SIGNAL(clicked()), m_pAlarmDealWithDlg, SLOT(OnBtnReset()));
}

QAlarmDetailInfoDlg::~QAlarmDetailInfoDlg()
{
    // Deleting the player tabs changes the current tab; nothing may run OnTabChange on a half-gone dialog.
    disconnect(ui->tabWidget, SIGNAL(currentChanged(int)), this, SLOT(OnTabChange(int)));
    delete m_pPlayerCtrl;
    m_pPlayerCtrl = nullptr;
    delete m_pPlayerWnd;
    m_pPlayerWnd = nullptr;
    m_vecRecordQuery.clear();
    m_vecLiveChannelId.clear();
    delete ui;
}

void QAlarmDetailInfoDlg::BuildPlayers()
{
    // The players need their own constructor arguments, which the form cannot give: built here and placed
    // as the second and third tab.
    m_pPlayerCtrl = new Velmo::CPlayerCtrl(nullptr, kPlaybackType, false);
    m_pPlayerCtrl->setObjectName(QStringLiteral("m_pPlayerCtrl"));
    ui->tabWidget->insertTab(kTabRecord, m_pPlayerCtrl, Translate("录像模式"));
    m_pPlayerCtrl->SetSimplePlaybackMode();

    m_pPlayerWnd = new Velmo::CPlayerWnd(nullptr, Velmo::CPlayerWnd::Mode_All, true);
    m_pPlayerWnd->setObjectName(QStringLiteral("m_pPlayerWnd"));
    ui->tabWidget->insertTab(kTabLive, m_pPlayerWnd, Translate("实时视频"));
    m_pPlayerWnd->SetPlayerWndDisplayMode(kDisplayMode);

    ui->tabWidget->setCurrentIndex(kTabSnapshot);
}

void QAlarmDetailInfoDlg::ApplyStyleSheet()
{
    setObjectName(QStringLiteral("QAlarmDetailInfoDlg"));
    QString strStyle;
    if (Velmo::loadStyleSheet(Velmo::GetSkinPath(kSkinFolder, objectName() + ".qss"), strStyle))
        setStyleSheet(strStyle);
}

void QAlarmDetailInfoDlg::Init(Orvex::CInterfaceSetManager* pManager)
{
    if (!m_pPlayerCtrl || !m_pPlayerWnd || !m_pAlarmDealWithDlg || !pManager)
        return;
    m_pInterfaceSetManager = pManager;
    m_pUserManager = pManager->GetUserManagerExternal();
    m_pGroupManager = pManager->GetGroupManagerExternal();
    m_pPlayerCtrl->Init(pManager);
    m_pPlayerWnd->Init(pManager);
    m_pAlarmDealWithDlg->SetUserManager(m_pUserManager);
}

void QAlarmDetailInfoDlg::Uninit()
{
    CloseAllVideo();
    if (m_pPlayerWnd)
        m_pPlayerWnd->Uninit();
    if (m_pPlayerCtrl)
        m_pPlayerCtrl->UnInit();
}

void QAlarmDetailInfoDlg::SetAlarmInfo(AlarmInfo_t* pAlarmInfo)
{
    if (!pAlarmInfo)
        return;
    m_strAlarmId = pAlarmInfo->strAlarmCode;

    SetValueText(ui->labelAlarmType, pAlarmInfo->strAlarmType);
    SetValueText(ui->labelTime, pAlarmInfo->strAlarmTime);
    SetValueText(ui->labelDevName, pAlarmInfo->strDeviceName);
    SetValueText(ui->labelChannelName, pAlarmInfo->strChannelName);
    SetValueText(ui->labelPyrandel, pAlarmInfo->strTemperature + " " + Translate("centigrade"));

    const QDateTime dtAlarm = AlarmTime(*pAlarmInfo);
    for (const LinkVideoInfo_t& video : pAlarmInfo->vecLinkVideo) {
        RecordQueryItem item;
        ParseDateTime(video.strStartTime, item.dtStart);
        ParseDateTime(video.strEndTime, item.dtEnd);
        // No plan spoke for this channel (often the alarm's own camera): without a window its recording
        // could not be asked for at all, so it gets the moments around the alarm.
        if (video.strStartTime.isEmpty() && video.strEndTime.isEmpty() && dtAlarm.isValid()) {
            item.dtStart = dtAlarm.addSecs(-kDefaultSecondsBefore);
            item.dtEnd = dtAlarm.addSecs(kDefaultSecondsAfter);
        }
        item.nStreamType = video.nStreamType;
        item.strChannelId = video.strChannelId.toUtf8().toStdString();
        item.nRecordSource = video.nRecordSource;
        m_vecRecordQuery.push_back(item);
    }
    for (const QString& strChannel : pAlarmInfo->vecLinkRealMonitor)
        m_vecLiveChannelId.push_back(strChannel.toUtf8().toStdString());

    ShowPictures(pAlarmInfo->vecPicPath);

    if (m_pAlarmDealWithDlg)
        m_pAlarmDealWithDlg->LoadAlarm(m_strAlarmId);
    OnTabChange(kTabSnapshot);
}

void QAlarmDetailInfoDlg::ShowPictures(const QList<QString>& vecPicPath)
{
    // The dialog is reused for every alarm: a label this alarm has no picture for (or whose picture does not
    // load) would otherwise still show the previous alarm's snapshot as if it were this one's.
    ui->labelPic1->clear();
    ui->labelPic2->clear();
    m_imagePic1 = QImage();
    m_imagePic2 = QImage();
    if (vecPicPath.size() >= 1)
        LoadPicture1(vecPicPath.at(0));
    if (vecPicPath.size() >= 2)
        LoadPicture2(vecPicPath.at(1));
}

QDateTime QAlarmDetailInfoDlg::AlarmTime(const AlarmInfo_t& alarm)
{
    if (alarm.dAlarmTime > 0)
        return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(alarm.dAlarmTime));
    QDateTime dtAlarm;
    ParseDateTime(alarm.strAlarmTime, dtAlarm);
    if (!dtAlarm.isValid() && !alarm.vecLinkVideo.isEmpty()) {
        PYRANDEL_LOG(kLogFile, "PyrandelUI::QAlarmDetailInfoDlg::AlarmTime", LogError,
                     "alarm %s has no time: linked videos without a window get none",
                     LogText(alarm.strAlarmCode).constData());
    }
    return dtAlarm;
}

void QAlarmDetailInfoDlg::ParseDateTime(const QString& strText, QDateTime& dtOut)
{
    if (strText.length() != kDateTimeTextLength)
        return;
    const std::string strDate = strText.toStdString();
    size_t nPos = 0;
    const int nYear = TakeNumber(strDate, nPos, '-');
    const int nMonth = TakeNumber(strDate, nPos, '-');
    const int nDay = TakeNumber(strDate, nPos, ' ');
    const int nHour = TakeNumber(strDate, nPos, ':');
    const int nMinute = TakeNumber(strDate, nPos, ':');
    const int nSecond = TakeNumber(strDate, nPos, '\0');
    if (nYear == 0 || nMonth == 0 || nDay == 0)
        return;
    dtOut = QDateTime(QDate(nYear, nMonth, nDay), QTime(nHour, nMinute, nSecond, 0), Qt::LocalTime);
}

void QAlarmDetailInfoDlg::LoadPicture1(QString strPath)
{
    LoadPicture(ui->labelPic1, m_imagePic1, strPath, kFnLoadPicture1);
}

void QAlarmDetailInfoDlg::LoadPicture2(QString strPath)
{
    LoadPicture(ui->labelPic2, m_imagePic2, strPath, kFnLoadPicture2);
}

void QAlarmDetailInfoDlg::LoadPicture(QLabel* pLabel, QImage& imageKept, const QString& strPath, const char* szFunction)
{
    // The file comes from the platform: its size is read before anything is decoded, and a picture beyond
    // the reader's bounds is refused instead of taking the machine's memory.
    QByteArray bytes;
    QImage image;
    QSize sizeSource;
    CPictureReader::Result nResult = CPictureReader::ReadFile(strPath, bytes);
    if (nResult == CPictureReader::Read_Ok) {
        nResult = CPictureReader::Decode(bytes, kKeptPictureBound * devicePixelRatioF(), CPictureReader::Fit_KeepAspect,
                                         image, &sizeSource);
    }
    if (nResult != CPictureReader::Read_Ok) {
        PYRANDEL_LOG(kLogFile, szFunction, LogError, "pic load fail");
        PYRANDEL_LOG(kLogFile, szFunction, LogError, "%s (%dx%d): %s", CPictureReader::Describe(nResult),
                     sizeSource.width(), sizeSource.height(), strPath.toLocal8Bit().constData());
        return;
    }
    imageKept = image;
    pLabel->setScaledContents(true);
    FitPicture(pLabel, imageKept);
}

void QAlarmDetailInfoDlg::FitPicture(QLabel* pLabel, const QImage& image)
{
    if (image.isNull())
        return;
    const qreal dDpr = devicePixelRatioF();
    pLabel->setPixmap(Letterboxed(image, pLabel->contentsRect().size() * dDpr, dDpr));
}

bool QAlarmDetailInfoDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The labels change size with the layout: the picture is drawn again at the new size.
    if (pEvent->type() == QEvent::Resize) {
        if (pWatched == ui->labelPic1)
            FitPicture(ui->labelPic1, m_imagePic1);
        else if (pWatched == ui->labelPic2)
            FitPicture(ui->labelPic2, m_imagePic2);
    }
    return RuRAV::KvCustomDialog::eventFilter(pWatched, pEvent);
}

void QAlarmDetailInfoDlg::OnTabChange(int index)
{
    switch (index) {
    case kTabSnapshot:
        if (m_pPlayerCtrl && m_pPlayerWnd) {
            m_pPlayerWnd->CloseAllPreview();
            m_pPlayerWnd->SetSelectedWndIndex(0);
            m_pPlayerCtrl->CloseAllPlayback();
            m_pPlayerCtrl->SetSelectedWndIndex(0);
        }
        break;
    case kTabRecord:
        if (m_pPlayerWnd) {
            m_pPlayerWnd->CloseAllPreview();
            m_pPlayerWnd->SetSelectedWndIndex(0);
        }
        OpenRecord();
        break;
    case kTabLive:
        if (m_pPlayerCtrl) {
            m_pPlayerCtrl->CloseAllPlayback();
            m_pPlayerCtrl->SetSelectedWndIndex(0);
        }
        OpenVideo();
        break;
    default: break;
    }
}

int QAlarmDetailInfoDlg::OpenRecord()
{
    if (!m_pPlayerCtrl || !m_pGroupManager || m_vecRecordQuery.empty())
        return -1;
    Velmo::CPlayerWnd* pGrid = m_pPlayerCtrl->GetPlayerWnd();
    int n = static_cast<int>(m_vecRecordQuery.size());
    const int nDivision = pGrid ? pGrid->GetWndDivision() : 1;
    if (n >= nDivision) {
        m_pPlayerCtrl->CloseAllPlayback();
        m_pPlayerCtrl->SetSelectedWndIndex(0);
    }
    if (n > nDivision) {
        n = qMin(n, kMaxShownChannels);
        m_pPlayerCtrl->SetWndDivision(DivisionFor(n), true);
    }

    std::vector<std::string> vecChannelId;
    for (int i = 0; i < n; ++i)
        vecChannelId.push_back(m_vecRecordQuery[i].strChannelId);
    std::vector<Quorin::ChannelInfo> vecChannelInfo;
    // Channels the directory does not know are played with an empty record below.
    m_pGroupManager->GetChannelInfoByChannelID(vecChannelId, vecChannelInfo);

    for (int i = 0; i < n; ++i) {
        const RecordQueryItem& item = m_vecRecordQuery[i];
        Revana::RecordQueryParam param;
        param.strChannelId = item.strChannelId;
        param.nStreamType = item.nStreamType;
        param.nRecordType = 0;
        param.nRecordSource = item.nRecordSource;
        // An invalid time gives toTime_t's 4294967295, which goes to the host as it is.
        param.nStartTime = static_cast<int64_t>(item.dtStart.toTime_t());
        param.nEndTime = static_cast<int64_t>(item.dtEnd.toTime_t());
        param.bQueryByTime = true;
        param.bMergeRecords = true;

        Quorin::ChannelInfo channel;
        for (const Quorin::ChannelInfo& info : vecChannelInfo) {
            if (info.strChannelId == item.strChannelId) {
                channel = info;
                break;
            }
        }
        const int nWnd = m_pPlayerCtrl->GetSelectWndIndex();
        m_pPlayerCtrl->QueryRecord(nWnd, param, kQueryModeByTime, param.nStartTime, false, std::string(), std::string(),
                                   channel, true);
        m_pPlayerCtrl->GotoNextWnd(nWnd);
    }
    if (!m_pPlayerCtrl->isVisible())
        m_pPlayerCtrl->show();
    return 0;
}

int QAlarmDetailInfoDlg::OpenVideo()
{
    if (!m_pPlayerWnd || m_vecLiveChannelId.empty())
        return -1;
    // The grid shows at most nine channels; later ones are not shown.
    const int n = qMin(static_cast<int>(m_vecLiveChannelId.size()), kMaxShownChannels);
    m_pPlayerWnd->SetWndDivision(DivisionFor(n), true);
    for (int i = 0; i < n; ++i) {
        m_pPlayerWnd->OpenPreview(i, m_vecLiveChannelId[i], kLiveStreamType);
        if (!m_pPlayerWnd->isVisible())
            m_pPlayerWnd->show();
    }
    return 0;
}

void QAlarmDetailInfoDlg::OnBtnOk()
{
    // Closing after a refused or lost handling would look like success and lose what the operator chose and
    // wrote; the pane has said what went wrong, and the dialog stays as it is for another try.
    if (m_pAlarmDealWithDlg && !m_pAlarmDealWithDlg->SubmitHandling())
        return;
    CloseAllVideo();
}

void QAlarmDetailInfoDlg::OnCloseBtmClicked()
{
    CloseAllVideo();
}

void QAlarmDetailInfoDlg::reject()
{
    // QDialog would only hide: the players would run on unseen and the next alarm's queries would be added
    // to this one's.
    setResult(QDialog::Rejected);
    CloseAllVideo();
}

void QAlarmDetailInfoDlg::CloseAllVideo()
{
    if (m_pPlayerWnd) {
        m_pPlayerWnd->CloseAllPreview();
        m_pPlayerWnd->SetSelectedWndIndex(0);
    }
    if (m_pPlayerCtrl) {
        m_pPlayerCtrl->CloseAllPlayback();
        m_pPlayerCtrl->SetSelectedWndIndex(0);
    }
    m_vecRecordQuery.clear();
    m_vecLiveChannelId.clear();
    hide();
}

void QAlarmDetailInfoDlg::SetValueText(QLabel* pLabel, const QString& strText)
{
    // The value labels keep the form's width: a value that does not fit is cut with an ellipsis, and the
    // whole text is the label's tooltip.
    pLabel->ensurePolished();
    const QFontMetrics metrics(pLabel->font());
    const int nWidth = pLabel->contentsRect().width() - 2 * pLabel->margin();
    const QString strShown = metrics.elidedText(strText, Qt::ElideRight, nWidth);
    pLabel->setText(strShown);
    pLabel->setToolTip(strShown == strText ? QString() : strText);
}

void QAlarmDetailInfoDlg::showEvent(QShowEvent* e)
{
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(e);
    if (e->spontaneous())
        return;
    // Opened over the page, whatever the window system (or its absence) would choose.
    if (QWidget* pParent = parentWidget()) {
        const QRect rectPage = pParent->window()->frameGeometry();
        move(rectPage.center() - QPoint(width() / 2, height() / 2));
    }
    // Reopened on the record or live tab: that tab's video plays again for the alarm now shown.
    const int nTab = ui->tabWidget->currentIndex();
    if (nTab == kTabRecord || nTab == kTabLive)
        OnTabChange(nTab);
}

} // namespace PyrandelUI
