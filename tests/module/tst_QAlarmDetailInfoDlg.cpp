// The alarm detail dialog: its form and texts, how an alarm fills it (labels, record windows, pictures), how
// it closes, and, with the host players against the platform simulator, which video each tab plays.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTranslator>

#include "WaitFor.h"
#include "CLogReader.h"
#include "CSimServices.h"
#include "kvl/DPrintLog.h"
#include "orvex/CInterfaceSetManager.h"
#include "quorin/DeviceInfo.h"
#include "revana/RecordQueryParam.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvPushButton.h"
#include "rurav/KvSingleton.h"
#include "ui/QAlarmDetailInfoDlg.h"
#include "ui/QPyrandelDefine.h"
#include "velmo/CPlayerCtrl.h"
#include "velmo/CPlayerWnd.h"
#include "velmo/CSmartVideoWnd.h"

// GoogleTest uses this PrintTo overload whenever a QString value appears in a failed expectation,
// so the value is printed as quoted UTF-8 text and not as raw bytes.
inline void PrintTo(const QString& strText, std::ostream* pOut)
{
    *pOut << '"' << strText.toStdString() << '"';
}

namespace PyrandelUI {

// The test's view of the dialog's private steps and lists.
class QAlarmDetailInfoDlgProbe
{
public:
    // Holds only a reference to the dialog, so a probe is usable only while that dialog lives. The
    // tests make short-lived probes right where they need them.
    explicit QAlarmDetailInfoDlgProbe(QAlarmDetailInfoDlg& dlg)
        : m_dlg(dlg)
    {
    }

    // Each forwarder calls the dialog's private member directly. This lets the tests check date
    // parsing and picture loading without loading a whole alarm.
    void ParseDateTime(const QString& strText, QDateTime& dtOut) { m_dlg.ParseDateTime(strText, dtOut); }
    void LoadPicture1(const QString& strPath) { m_dlg.LoadPicture1(strPath); }
    void LoadPicture2(const QString& strPath) { m_dlg.LoadPicture2(strPath); }
    // Both lists are returned by reference, so a reference taken earlier also shows later changes,
    // such as the lists being emptied when the dialog closes.
    const std::vector<RecordQueryItem>& RecordQueries() const { return m_dlg.m_vecRecordQuery; }
    const std::vector<std::string>& LiveChannels() const { return m_dlg.m_vecLiveChannelId; }
    // The players are the dialog's own child widgets. Tests read their state through these
    // pointers but never delete them.
    Velmo::CPlayerCtrl* PlayerCtrl() const { return m_dlg.m_pPlayerCtrl; }
    Velmo::CPlayerWnd* PlayerWnd() const { return m_dlg.m_pPlayerWnd; }

private:
    // A reference and not a copy, so what the probe reads is the live dialog's state.
    QAlarmDetailInfoDlg& m_dlg;
};

} // namespace PyrandelUI

using namespace PyrandelUI;

namespace {

using LogReader = PyrandelTest::CLogReader;

// The log stays in the run's folder: the simulator fixture's working folder goes away with it.
void UseRunLog()
{
    // Static, so the path is fixed from the working folder at the first call. Later calls reuse it
    // even if the current folder has since changed.
    static const std::string strPath = QDir::current().filePath("tst_QAlarmDetailInfoDlg.log").toStdString();
    kvl::DPrintLog::instance()->SetLogFile(strPath);
}

void Settle()
{
    // Three rounds, because handling one posted event can post another. A show, for example,
    // queues layout and expose work, and a single round could leave some of it pending.
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

template <class T>
T* Find(QObject* pRoot, const char* szName)
{
    // Uses EXPECT and not ASSERT, so a missing child is reported by name but the test goes on. On
    // a miss the caller gets null.
    T* pObject = pRoot->findChild<T*>(QString::fromLatin1(szName));
    EXPECT_NE(pObject, nullptr) << szName;
    return pObject;
}

AlarmInfo_t Alarm(const QString& strId)
{
    // Fixed values that the label tests compare word for word. Both the time text and the seconds
    // value are set, because later tests rely on one or the other.
    AlarmInfo_t alarm;
    alarm.strAlarmCode = strId;
    alarm.nAlarmType = AlarmType_OverTemperature;
    alarm.strAlarmType = "Alarm Oevr Heating";
    alarm.strAlarmTime = "2020-09-13 20:26:40";
    alarm.dAlarmTime = 1600028800;
    alarm.strDeviceName = "Gate A thermal";
    alarm.strChannelName = "Gate A thermal 1";
    alarm.strTemperature = "37.5";
    return alarm;
}

LinkVideoInfo_t LinkVideo(const QString& strChannel, const QString& strStart, const QString& strEnd,
                          int nStreamType = 3, int nRecordSource = 1)
{
    // The default stream type 3 and record source 1 are what the record-query test expects back in
    // its first query.
    LinkVideoInfo_t video;
    video.strChannelId = strChannel;
    video.nStreamType = nStreamType;
    video.strStartTime = strStart;
    video.strEndTime = strEnd;
    video.nRecordSource = nRecordSource;
    return video;
}

class DetailDlgTest : public ::testing::Test
{
protected:
    // Each test gets a fresh dialog with no parent. The temporary folder is declared before the
    // dialog, so the dialog is destroyed first and the pictures it read stay on disk until then.
    void SetUp() override
    {
        UseRunLog();
        ASSERT_TRUE(m_dir.isValid());
        m_pDlg.reset(new QAlarmDetailInfoDlg(nullptr));
    }

    void ShowDialog()
    {
        m_pDlg->show();
        // Waiting until the window is exposed makes sizes and geometry final before any test reads
        // them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
        Settle();
    }

    // A picture of one colour, so that a label shows whose picture it holds.
    QString Picture(const QString& strName, const QColor& color, const char* szFormat = "JPEG")
    {
        // A single colour at 320 by 180, so the centre pixel identifies the picture whatever
        // scaling the label applies.
        QImage image(320, 180, QImage::Format_RGB32);
        image.fill(color);
        const QString strPath = m_dir.filePath(strName);
        // The format is given explicitly, so a file's content need not match its name.
        EXPECT_TRUE(image.save(strPath, szFormat));
        return strPath;
    }

    QString RawFile(const QString& strName, const QByteArray& bytes)
    {
        const QString strPath = m_dir.filePath(strName);
        // Writes the bytes unchanged, for files that must not be valid pictures. An empty array
        // gives an empty file.
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return strPath;
    }

    // The colour in the middle of what a picture label shows; invalid when it shows nothing.
    static QColor Shown(QLabel* pLabel)
    {
        // The pixmap is taken by value. A label that was never given a picture, or was cleared,
        // yields a null pixmap and so an invalid colour.
        const QPixmap pixmap = pLabel->pixmap(Qt::ReturnByValue);
        if (pixmap.isNull())
            return QColor();
        const QImage image = pixmap.toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

    static bool Near(const QColor& a, const QColor& b)
    {
        // Each channel may differ by at most 23, which lets lossy JPEG colours still match. For
        // example, red (255,0,0) against (240,10,12) counts as near, while red against blue
        // differs by 255 and does not. An invalid colour is never near anything.
        return a.isValid() && qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24
               && qAbs(a.blue() - b.blue()) < 24;
    }

    QLabel* Pic1() { return Find<QLabel>(m_pDlg.get(), "labelPic1"); }
    QLabel* Pic2() { return Find<QLabel>(m_pDlg.get(), "labelPic2"); }
    QAlarmDetailInfoDlgProbe Probe() { return QAlarmDetailInfoDlgProbe(*m_pDlg); }

    QTemporaryDir m_dir;
    std::unique_ptr<QAlarmDetailInfoDlg> m_pDlg;
};

// ---- The form ----

TEST_F(DetailDlgTest, WindowIsAFixedApplicationModalToolDialogWithItsTitle)
{
    // The kit's stored title and the window title must agree.
    EXPECT_EQ(m_pDlg->GetTitle(), QString("Alarm detail"));
    EXPECT_EQ(m_pDlg->windowTitle(), QString("Alarm detail"));
    // Equal minimum and maximum fix the size at 1194 by 784, and the shown size is checked against
    // them below.
    EXPECT_EQ(m_pDlg->minimumSize(), QSize(1194, 784));
    EXPECT_EQ(m_pDlg->maximumSize(), QSize(1194, 784));
    EXPECT_EQ(m_pDlg->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(m_pDlg->windowFlags() & Qt::Tool, Qt::Tool);
    EXPECT_EQ(m_pDlg->windowFlags() & Qt::Dialog, Qt::Dialog);
    // The frame of the host kit stays frameless.
    EXPECT_TRUE(m_pDlg->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Built inside the kit's central area, below the title bar.
    EXPECT_EQ(Find<QWidget>(m_pDlg.get(), "m_pAlarmDetailList")->window(), m_pDlg.get());
    // The tab widget lives under the kit's central widget and not directly in the frame.
    EXPECT_TRUE(m_pDlg->GetCentralWidget()->isAncestorOf(Find<QWidget>(m_pDlg.get(), "tabWidget")));

    ShowDialog();
    EXPECT_EQ(m_pDlg->size(), QSize(1194, 784));
    // WA_Mapped is set only once the window system has really mapped the window.
    EXPECT_TRUE(m_pDlg->testAttribute(Qt::WA_Mapped));
}

TEST_F(DetailDlgTest, LeftPanelHasItsCaptionsAndValueLabelsWhereTheFormPutsThem)
{
    ShowDialog();
    auto* pList = Find<QWidget>(m_pDlg.get(), "m_pAlarmDetailList");
    // The width is fixed at 240 while the height can grow with the dialog.
    EXPECT_EQ(pList->minimumWidth(), 240);
    EXPECT_EQ(pList->maximumWidth(), 240);
    EXPECT_EQ(pList->width(), 240);
    EXPECT_EQ(pList->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(pList->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

    auto* pTitle = Find<QLabel>(pList, "label");
    // Geometries are absolute inside the list widget, so they can be compared exactly once the
    // dialog is shown.
    EXPECT_EQ(pTitle->geometry(), QRect(10, 10, 54, 12));
    EXPECT_EQ(pTitle->text(), QString::fromUtf8("基本信息"));
    EXPECT_EQ(Find<QWidget>(pList, "layoutWidget")->geometry(), QRect(10, 51, 98, 211));
    auto* pCaptions = Find<QVBoxLayout>(pList, "verticalLayout_3");
    EXPECT_EQ(pCaptions->spacing(), 6);

    struct Row
    {
        const char* szCaption;
        const char* szText; // the leading blanks belong to the caption
        const char* szValue;
        int nY;
    };
    // Every value label sits at x 110 with size 131 by 30. Their y values step down by 44 (55, 99,
    // 143, 187), then by 43 to 230.
    const Row rows[] = {
        {"label_3", "   报警类型：", "labelAlarmType", 55},   {"label_4", "         时间：", "labelTime", 99},
        {"label_5", "  设备名称：", "labelDevName", 143},     {"label_7", "通道名称：", "labelChannelName", 187},
        {"label_12", "        体温：", "labelPyrandel", 230},
    };
    // The caption layout must hold exactly the five captions, and in this order.
    ASSERT_EQ(pCaptions->count(), 5);
    for (int i = 0; i < 5; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.szCaption);
        auto* pCaption = Find<QLabel>(pList, row.szCaption);
        EXPECT_EQ(pCaption->text(), QString::fromUtf8(row.szText));
        // Comparing itemAt checks each caption's position in the layout, not just that it exists.
        EXPECT_EQ(pCaptions->itemAt(i)->widget(), pCaption);
        EXPECT_EQ(Find<QLabel>(pList, row.szValue)->geometry(), QRect(110, row.nY, 131, 30));
    }
}

TEST_F(DetailDlgTest, TabsHoldSnapshotsRecordControlAndLiveGrid)
{
    auto* pTabs = Find<QTabWidget>(m_pDlg.get(), "tabWidget");
    EXPECT_EQ(pTabs->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(pTabs->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    // Tab order is snapshots, record playback, then live video, and the snapshot tab is current at
    // start.
    ASSERT_EQ(pTabs->count(), 3);
    EXPECT_EQ(pTabs->currentIndex(), 0);

    EXPECT_EQ(pTabs->widget(0)->objectName(), QString("tab"));
    EXPECT_EQ(pTabs->tabText(0), QString::fromUtf8("异常抓拍"));
    auto* pPictures = Find<QHBoxLayout>(pTabs->widget(0), "horizontalLayout_6");
    EXPECT_EQ(pPictures->spacing(), 1);
    ASSERT_EQ(pPictures->count(), 2);
    EXPECT_EQ(pPictures->itemAt(0)->widget()->objectName(), QString("labelPic1"));
    EXPECT_EQ(pPictures->itemAt(1)->widget()->objectName(), QString("labelPic2"));

    // qobject_cast shows that the tab page is the player class itself and not a widget wrapping
    // it.
    auto* pCtrl = qobject_cast<Velmo::CPlayerCtrl*>(pTabs->widget(1));
    ASSERT_NE(pCtrl, nullptr);
    EXPECT_EQ(pCtrl->objectName(), QString("m_pPlayerCtrl"));
    EXPECT_EQ(pTabs->tabText(1), QString::fromUtf8("录像模式"));
    auto* pWnd = qobject_cast<Velmo::CPlayerWnd*>(pTabs->widget(2));
    ASSERT_NE(pWnd, nullptr);
    EXPECT_EQ(pWnd->objectName(), QString("m_pPlayerWnd"));
    EXPECT_EQ(pTabs->tabText(2), QString::fromUtf8("实时视频"));
    EXPECT_EQ(Probe().PlayerCtrl(), pCtrl);
    EXPECT_EQ(Probe().PlayerWnd(), pWnd);
    // How the players are set up for the dialog.
    EXPECT_TRUE(pCtrl->IsSimplePlaybackMode());
    // The live window's display mode is compared as the raw value the player reports.
    EXPECT_EQ(pWnd->GetPlayerWndDisplayMode(), 23);
}

TEST_F(DetailDlgTest, HandlingPaneAndButtonsSitBelowTheTabs)
{
    ShowDialog();
    auto* pPane = Find<QWidget>(m_pDlg.get(), "m_pAlarmDealWithDlg");
    // The pane's class is checked by its meta-object name, so the test needs no cast to the pane's
    // type.
    EXPECT_STREQ(pPane->metaObject()->className(), "PyrandelUI::QAlarmDealWithDlg");
    EXPECT_EQ(pPane->minimumHeight(), 100);
    EXPECT_EQ(pPane->height(), 100);
    EXPECT_EQ(pPane->maximumHeight(), 100);
    EXPECT_EQ(pPane->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(pPane->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    auto* pPaneRow = Find<QHBoxLayout>(m_pDlg.get(), "horizontalLayout_3");
    ASSERT_EQ(pPaneRow->count(), 2);
    // The pane row starts with a fixed 10 by 20 spacer that indents the pane.
    ASSERT_NE(pPaneRow->itemAt(0)->spacerItem(), nullptr);
    EXPECT_EQ(pPaneRow->itemAt(0)->sizeHint(), QSize(10, 20));
    EXPECT_EQ(pPaneRow->itemAt(0)->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(pPaneRow->itemAt(1)->widget(), pPane);

    auto* pButtons = Find<QHBoxLayout>(m_pDlg.get(), "horizontalLayout_4");
    EXPECT_EQ(pButtons->spacing(), 10);
    EXPECT_EQ(pButtons->contentsMargins(), QMargins(10, 10, 10, 0));
    ASSERT_EQ(pButtons->count(), 3);
    // An expanding spacer pushes the two buttons to the right. The margins leave no gap below
    // them.
    ASSERT_NE(pButtons->itemAt(0)->spacerItem(), nullptr);
    EXPECT_EQ(pButtons->itemAt(0)->sizeHint(), QSize(40, 20));
    EXPECT_EQ(pButtons->itemAt(0)->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    const std::pair<const char*, const char*> buttons[] = {{"m_btnReset", "reset"}, {"m_btnOK", "OK"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(buttons[i].first);
        // The buttons follow the spacer in the layout, hence index i + 1.
        auto* pButton = qobject_cast<RuRAV::KvPushButton*>(pButtons->itemAt(i + 1)->widget());
        ASSERT_NE(pButton, nullptr);
        EXPECT_EQ(pButton->objectName(), QString(buttons[i].first));
        EXPECT_EQ(pButton->text(), QString(buttons[i].second));
        EXPECT_EQ(pButton->minimumSize(), QSize(60, 23));
        EXPECT_EQ(pButton->maximumSize(), QSize(60, 23));
        EXPECT_EQ(pButton->size(), QSize(60, 23));
    }
}

// Marks every text of one context, so that a test sees which texts are translated in which context.
class MarkingTranslator : public QTranslator
{
public:
    explicit MarkingTranslator(const char* szContext)
        : m_strContext(szContext)
    {
    }
    // Returning false keeps Qt from skipping this translator as empty.
    bool isEmpty() const override { return false; }
    // Answers only for the chosen context, wrapping the source text in brackets. For any other
    // context it returns an empty string, which makes Qt keep the source text. An unbracketed text
    // therefore shows it was looked up in another context or not at all.
    QString translate(const char* szContext, const char* szSource, const char* = nullptr, int = -1) const override
    {
        if (m_strContext != szContext)
            return QString();
        return "[" + QString::fromUtf8(szSource) + "]";
    }

private:
    QByteArray m_strContext;
};

TEST(DetailDlgTranslation, AllTextsAreTranslatedInTheDialogsContext)
{
    MarkingTranslator translator("QAlarmDetailInfoDlg");
    // Installed before the dialog is built, so texts set at construction pass through it. It is
    // removed only after the inner scope has destroyed the dialog.
    QCoreApplication::installTranslator(&translator);
    {
        QAlarmDetailInfoDlg dlg(nullptr);
        EXPECT_EQ(dlg.GetTitle(), QString("[Alarm detail]"));
        auto* pTabs = dlg.findChild<QTabWidget*>("tabWidget");
        ASSERT_NE(pTabs, nullptr);
        EXPECT_EQ(pTabs->tabText(0), QString::fromUtf8("[异常抓拍]"));
        EXPECT_EQ(pTabs->tabText(1), QString::fromUtf8("[录像模式]"));
        EXPECT_EQ(pTabs->tabText(2), QString::fromUtf8("[实时视频]"));
        EXPECT_EQ(dlg.findChild<QLabel*>("label_4")->text(), QString::fromUtf8("[         时间：]"));
        EXPECT_EQ(dlg.findChild<QPushButton*>("m_btnOK")->text(), QString("[OK]"));

        AlarmInfo_t alarm = Alarm("A1");
        dlg.SetAlarmInfo(&alarm);
        // The unit is translated on its own and joined after the value with a blank: "37.5" plus
        // "[centigrade]".
        EXPECT_EQ(dlg.findChild<QLabel*>("labelPyrandel")->text(), QString("37.5 [centigrade]"));
    }
    QCoreApplication::removeTranslator(&translator);
}

// ---- Loading an alarm ----

TEST_F(DetailDlgTest, SetAlarmInfoFillsTheValueLabels)
{
    AlarmInfo_t alarm = Alarm("A1");
    m_pDlg->SetAlarmInfo(&alarm);
    EXPECT_EQ(Find<QLabel>(m_pDlg.get(), "labelAlarmType")->text(), QString("Alarm Oevr Heating"));
    EXPECT_EQ(Find<QLabel>(m_pDlg.get(), "labelTime")->text(), QString("2020-09-13 20:26:40"));
    EXPECT_EQ(Find<QLabel>(m_pDlg.get(), "labelDevName")->text(), QString("Gate A thermal"));
    EXPECT_EQ(Find<QLabel>(m_pDlg.get(), "labelChannelName")->text(), QString("Gate A thermal 1"));
    // The temperature label is the alarm's value followed by " centigrade".
    EXPECT_EQ(Find<QLabel>(m_pDlg.get(), "labelPyrandel")->text(), QString("37.5 centigrade"));

    // A null alarm changes nothing.
    m_pDlg->SetAlarmInfo(nullptr);
    EXPECT_EQ(Find<QLabel>(m_pDlg.get(), "labelDevName")->text(), QString("Gate A thermal"));
}

TEST_F(DetailDlgTest, ParseDateTimeAcceptsOnlyNineteenCharactersWithYearMonthAndDay)
{
    const QDateTime dtUntouched(QDate(1999, 1, 2), QTime(3, 4, 5));
    struct Case
    {
        const char* szText;
        QDateTime dtExpected;
    };
    // A text is taken only when it has exactly 19 characters and a non-zero year, month and day.
    // Otherwise the output keeps the sentinel 1999-01-02 03:04:05.
    const Case cases[] = {
        {"2020-09-13 20:26:40", QDateTime(QDate(2020, 9, 13), QTime(20, 26, 40), Qt::LocalTime)},
        {"2020-01-02 00:00:00", QDateTime(QDate(2020, 1, 2), QTime(0, 0, 0), Qt::LocalTime)},
        // Each part is read like C atoi: a trailing blank still makes 19 characters.
        {"2020-9-13 20:26:40 ", QDateTime(QDate(2020, 9, 13), QTime(20, 26, 40), Qt::LocalTime)},
        {"2020-09-13 20:26:4", dtUntouched},   // 18 characters
        {"2020-09-13 20:26:400", dtUntouched}, // 20 characters
        {"", dtUntouched},
        {"0000-09-13 20:26:40", dtUntouched},
        {"2020-00-13 20:26:40", dtUntouched},
        {"2020-09-00 20:26:40", dtUntouched},
        {"2020/09/13 20:26:40", dtUntouched}, // no '-': month and day read as 0
    };
    auto probe = Probe();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szText);
        // Starting from the sentinel shows whether the parser wrote to the output at all.
        QDateTime dt = dtUntouched;
        probe.ParseDateTime(QString::fromLatin1(c.szText), dt);
        EXPECT_EQ(dt, c.dtExpected);
        // Parsed times carry whole seconds only.
        EXPECT_EQ(dt.time().msec(), 0);
    }
}

TEST_F(DetailDlgTest, EachLinkedVideoBecomesARecordQueryEvenWithABadWindow)
{
    AlarmInfo_t alarm = Alarm("A1");
    // Three videos: a good window; a window whose start has 18 characters and whose end has 20;
    // and a start with year 0. Each one must still give a query.
    alarm.vecLinkVideo << LinkVideo("1000001$1$0$0", "2020-09-13 20:26:30", "2020-09-13 20:27:10", 3, 1)
                       << LinkVideo(QString::fromUtf8("通道$1"), "2020-09-13 20:26:3", "2020-09-13 20:27:100", 1, 2)
                       << LinkVideo("1000003$1$0$0", "0000-09-13 20:26:30", "2020-09-13 20:27:10", 2, 1);
    alarm.vecLinkRealMonitor << "1000001$1$0$0"
                             << "1000002$1$0$0";
    m_pDlg->SetAlarmInfo(&alarm);

    const auto& vecQuery = Probe().RecordQueries();
    ASSERT_EQ(vecQuery.size(), 3u);
    EXPECT_EQ(vecQuery[0].strChannelId, "1000001$1$0$0");
    EXPECT_EQ(vecQuery[0].dtStart, QDateTime(QDate(2020, 9, 13), QTime(20, 26, 30), Qt::LocalTime));
    EXPECT_EQ(vecQuery[0].dtEnd, QDateTime(QDate(2020, 9, 13), QTime(20, 27, 10), Qt::LocalTime));
    EXPECT_EQ(vecQuery[0].nStreamType, 3);
    EXPECT_EQ(vecQuery[0].nRecordSource, 1);

    // A non-ASCII channel id must come through byte for byte.
    EXPECT_EQ(vecQuery[1].strChannelId, std::string("通道$1"));
    EXPECT_FALSE(vecQuery[1].dtStart.isValid());
    EXPECT_FALSE(vecQuery[1].dtEnd.isValid());
    // What the record query then asks the host for.
    EXPECT_EQ(static_cast<int64_t>(vecQuery[1].dtStart.toTime_t()), 4294967295LL);
    EXPECT_EQ(vecQuery[1].nStreamType, 1);
    EXPECT_EQ(vecQuery[1].nRecordSource, 2);

    // A year of 0 spoils only the start while the good end is kept, which shows the two ends are
    // parsed separately.
    EXPECT_FALSE(vecQuery[2].dtStart.isValid());
    EXPECT_TRUE(vecQuery[2].dtEnd.isValid());

    // Live channels keep the alarm's order, and a channel may appear both here and among the
    // linked videos.
    EXPECT_EQ(Probe().LiveChannels(), (std::vector<std::string>{"1000001$1$0$0", "1000002$1$0$0"}));
}

TEST_F(DetailDlgTest, ALinkedVideoWithoutAWindowGetsTheMomentsAroundTheAlarm)
{
    // fromSecsSinceEpoch yields local time, like the times parsed from text.
    const QDateTime dtSeconds = QDateTime::fromSecsSinceEpoch(1600028800);
    const QDateTime dtText(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::LocalTime);
    struct Case
    {
        const char* szName;
        double dAlarmTime;
        QString strAlarmTime;
        QString strStart;
        QString strEnd;
        QDateTime dtStart; // invalid: no window
        QDateTime dtEnd;
    };
    // Without a window, the alarm time is used: its seconds first, and the time text only when the
    // seconds are 0. For example, 1600028800 gives a window from 1600028790 to 1600028830, ten
    // seconds before and thirty after. A window the plan gave is kept, and a broken one is not
    // replaced.
    const Case cases[] = {
        {"no window, alarm seconds", 1600028800, "2021-03-04 05:06:07", "", "", dtSeconds.addSecs(-10),
         dtSeconds.addSecs(30)},
        {"no window, only the time text", 0, "2021-03-04 05:06:07", "", "", dtText.addSecs(-10), dtText.addSecs(30)},
        {"no window, no alarm time", 0, "", "", "", QDateTime(), QDateTime()},
        {"the plan's window stays", 1600028800, "", "2020-09-13 20:20:00", "2020-09-13 20:30:00",
         QDateTime(QDate(2020, 9, 13), QTime(20, 20), Qt::LocalTime),
         QDateTime(QDate(2020, 9, 13), QTime(20, 30), Qt::LocalTime)},
        {"a broken window stays broken", 1600028800, "", "2020-09-13 20:2", "", QDateTime(), QDateTime()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        AlarmInfo_t alarm = Alarm("A1");
        alarm.dAlarmTime = c.dAlarmTime;
        alarm.strAlarmTime = c.strAlarmTime;
        alarm.vecLinkVideo << LinkVideo("1000001$1$0$0", c.strStart, c.strEnd);
        m_pDlg->SetAlarmInfo(&alarm);
        const auto& vecQuery = Probe().RecordQueries();
        ASSERT_EQ(vecQuery.size(), 1u);
        EXPECT_EQ(vecQuery[0].dtStart, c.dtStart);
        EXPECT_EQ(vecQuery[0].dtEnd, c.dtEnd);
        // Closing between cases empties the query list, so each case sees exactly one query.
        m_pDlg->OnCloseBtmClicked();
    }
}

// ---- Pictures ----

TEST_F(DetailDlgTest, ShowsThePicturesOfTheAlarmAndNoneOfThePreviousOne)
{
    // Old pictures are red and green and new ones blue and yellow, so a stale picture is told from
    // a fresh one by its colour.
    const QString strOldRed = Picture("old1.jpg", Qt::red);
    const QString strOldGreen = Picture("old2.jpg", Qt::green);
    const QString strBlue = Picture("new1.jpg", Qt::blue);
    // PNG bytes under a name that says JPEG: decoded by content.
    const QString strYellow = Picture("new2.jpg", Qt::yellow, "PNG");
    struct Case
    {
        const char* szName;
        QList<QString> vecPaths;
        QColor colorPic1; // invalid: the label shows nothing
        QColor colorPic2;
    };
    // With more than two paths, only the first two are shown and the third is ignored.
    const Case cases[] = {
        {"two pictures", {strBlue, strYellow}, Qt::blue, Qt::yellow},
        {"one picture", {strBlue}, Qt::blue, QColor()},
        {"no picture", {}, QColor(), QColor()},
        {"more than two", {strYellow, strBlue, strOldRed}, Qt::yellow, Qt::blue},
    };
    // Each case first loads a two-picture alarm and closes it, so whatever the next alarm shows
    // must come from that alarm alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        AlarmInfo_t previous = Alarm("OLD");
        previous.vecPicPath << strOldRed << strOldGreen;
        m_pDlg->SetAlarmInfo(&previous);
        ASSERT_TRUE(Near(Shown(Pic1()), Qt::red));
        ASSERT_TRUE(Near(Shown(Pic2()), Qt::green));
        m_pDlg->OnCloseBtmClicked();

        AlarmInfo_t alarm = Alarm("NEW");
        alarm.vecPicPath = c.vecPaths;
        m_pDlg->SetAlarmInfo(&alarm);
        for (auto pic : {std::make_pair(Pic1(), c.colorPic1), std::make_pair(Pic2(), c.colorPic2)}) {
            SCOPED_TRACE(pic.first->objectName().toStdString());
            if (pic.second.isValid()) {
                EXPECT_TRUE(Near(Shown(pic.first), pic.second)) << Shown(pic.first).name().toStdString();
                // Scaled contents is checked only where a picture is shown.
                EXPECT_TRUE(pic.first->hasScaledContents());
            } else {
                EXPECT_FALSE(Shown(pic.first).isValid());
            }
        }
    }
}

TEST_F(DetailDlgTest, APictureThatDoesNotLoadIsLoggedAndLeavesItsLabel)
{
    const QString strRed = Picture("red.jpg", Qt::red);
    const QString strGreen = Picture("green.jpg", Qt::green);
    // A missing file, bytes that are no picture, and an empty file: each must fail to load.
    const QString bad[] = {m_dir.filePath("missing.jpg"), RawFile("garbage.jpg", QByteArray("not a picture")),
                           RawFile("empty.jpg", QByteArray())};
    auto probe = Probe();
    // Red and green are loaded first, so a failed load can be seen leaving them in place.
    probe.LoadPicture1(strRed);
    probe.LoadPicture2(strGreen);
    for (const QString& strBad : bad) {
        SCOPED_TRACE(strBad.toStdString());
        // A new reader is made for each bad path.
        LogReader log;
        probe.LoadPicture1(strBad);
        probe.LoadPicture2(strBad);
        EXPECT_TRUE(Near(Shown(Pic1()), Qt::red));
        EXPECT_TRUE(Near(Shown(Pic2()), Qt::green));
        const QString strLog = log.Text();
        // The log line carries the error level, the module, and each method's qualified name.
        EXPECT_TRUE(strLog.contains("ERROR UI\\QAlarmDetailInfoDlg")) << qPrintable(strLog);
        EXPECT_TRUE(strLog.contains("PyrandelUI::QAlarmDetailInfoDlg::LoadPicture1: pic load fail"));
        EXPECT_TRUE(strLog.contains("PyrandelUI::QAlarmDetailInfoDlg::LoadPicture2: pic load fail"));
    }

    // A new alarm whose picture does not load does not show the last alarm's snapshot in its place.
    AlarmInfo_t alarm = Alarm("NEW");
    // The first path is the garbage file. labelPic1 was left red by the loop above and must now be
    // empty, while the second label shows green.
    alarm.vecPicPath << bad[1] << strGreen;
    m_pDlg->SetAlarmInfo(&alarm);
    EXPECT_FALSE(Shown(Pic1()).isValid());
    EXPECT_TRUE(Near(Shown(Pic2()), Qt::green));
}

// A JPEG whose header claims huge_side x huge_side: a few hundred bytes that must not be decoded.
QByteArray ClaimingJpeg(int nSide)
{
    // A small valid JPEG whose frame header is patched afterwards; the encoded pixel data stays
    // that of a 16 by 16 picture.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG"));
    // A baseline start-of-frame segment is the marker FF C0, two bytes of length, one byte of
    // precision, then height and width as two big-endian bytes each. Height and width therefore
    // sit at offsets 5 and 7 from the marker.
    const int nFrame = bytes.indexOf("\xFF\xC0"); // start of frame: marker, length, precision, height, width
    // A JPEG begins with its own start marker, so the frame marker cannot be at offset 0.
    EXPECT_GT(nFrame, 0);
    for (int nAt : {nFrame + 5, nFrame + 7}) {
        // For 60000, the high byte is 60000 >> 8 = 234 and the low byte is 60000 & 0xFF = 96; 234
        // * 256 + 96 = 60000.
        bytes[nAt] = static_cast<char>((nSide >> 8) & 0xFF);
        bytes[nAt + 1] = static_cast<char>(nSide & 0xFF);
    }
    return bytes;
}

TEST_F(DetailDlgTest, PicturesAreDecodedBoundedAndFittedToTheirLabel)
{
    ShowDialog();
    auto probe = Probe();
    probe.LoadPicture1(Picture("red.jpg", Qt::red));
    ASSERT_TRUE(Near(Shown(Pic1()), Qt::red));

    // The header is read first: a picture bomb is refused before any pixel is decoded.
    LogReader log;
    // The log must name the claimed 60000 by 60000, which shows the size was read from the header.
    probe.LoadPicture1(RawFile("bomb.jpg", ClaimingJpeg(60000)));
    EXPECT_TRUE(Near(Shown(Pic1()), Qt::red)) << "the label keeps what it showed";
    const QString strLog = log.Text();
    EXPECT_TRUE(strLog.contains("LoadPicture1: pic load fail")) << qPrintable(strLog);
    EXPECT_TRUE(strLog.contains("LoadPicture1: picture too large (60000x60000)")) << qPrintable(strLog);

    // A large picture is shown at its label's size, aspect kept: a wide picture gets bars above and below.
    QImage wide(4000, 1000, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    const QString strWide = m_dir.filePath("wide.png");
    ASSERT_TRUE(wide.save(strWide, "PNG"));
    probe.LoadPicture2(strWide);
    const QPixmap pixmap = Pic2()->pixmap(Qt::ReturnByValue);
    const qreal dDpr = m_pDlg->devicePixelRatioF();
    // The pixmap is made at the label's device pixels, its contents size times the ratio. For
    // example, 400 by 300 at ratio 2 gives 800 by 600.
    EXPECT_EQ(pixmap.size(), Pic2()->contentsRect().size() * dDpr);
    const QImage shown = pixmap.toImage();
    EXPECT_TRUE(Near(shown.pixelColor(shown.width() / 2, shown.height() / 2), Qt::blue));
    // Row 1 lies in the top bar when the picture is letterboxed; a stretched picture would be blue
    // there too.
    EXPECT_FALSE(Near(shown.pixelColor(shown.width() / 2, 1), Qt::blue)) << "stretched instead of letterboxed";
}

TEST_F(DetailDlgTest, CaptionsFitAndLongValuesAreElidedWithTheirWholeTextAsTooltip)
{
    AlarmInfo_t alarm = Alarm("A1");
    alarm.strDeviceName = "Gate A";
    // A channel name far longer than its 131-pixel label.
    alarm.strChannelName = "North entrance, lane 3, thermal camera above the turnstiles";
    m_pDlg->SetAlarmInfo(&alarm);
    ShowDialog();
    // All captions and short values must fit whole, with no tooltip.
    for (const char* szName : {"label", "label_3", "label_4", "label_5", "label_7", "label_12", "labelAlarmType",
                               "labelTime", "labelDevName", "labelPyrandel"}) {
        auto* pLabel = Find<QLabel>(m_pDlg.get(), szName);
        const QFontMetrics metrics(pLabel->font());
        EXPECT_LE(metrics.horizontalAdvance(pLabel->text()), pLabel->contentsRect().width())
            << szName << " cuts " << pLabel->text().toStdString();
        // Two pixels of slack on the height.
        EXPECT_LE(metrics.height(), pLabel->contentsRect().height() + 2) << szName;
        EXPECT_TRUE(pLabel->toolTip().isEmpty()) << szName;
    }
    auto* pChannel = Find<QLabel>(m_pDlg.get(), "labelChannelName");
    // The long value is cut at the right with U+2026, the ellipsis, and what remains still fits.
    EXPECT_TRUE(pChannel->text().endsWith(QChar(0x2026))) << pChannel->text().toStdString();
    EXPECT_LE(QFontMetrics(pChannel->font()).horizontalAdvance(pChannel->text()), pChannel->contentsRect().width());
    EXPECT_EQ(pChannel->toolTip(), alarm.strChannelName);

    // The next alarm's short value shows whole and has no stale tooltip.
    m_pDlg->OnCloseBtmClicked();
    AlarmInfo_t next = Alarm("A2");
    m_pDlg->SetAlarmInfo(&next);
    // After closing and loading a new alarm, the label must show its whole short text again and
    // drop the earlier tooltip.
    EXPECT_EQ(pChannel->text(), next.strChannelName);
    EXPECT_TRUE(pChannel->toolTip().isEmpty());
}

TEST_F(DetailDlgTest, OpensCentredOverThePage)
{
    QWidget page;
    page.setGeometry(40, 30, 1600, 1000);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    m_pDlg.reset(new QAlarmDetailInfoDlg(&page));
    // Moved to the corner first, so a centred position can only come from showing the dialog.
    m_pDlg->move(0, 0);
    ShowDialog();
    const QPoint ptOffset = m_pDlg->frameGeometry().center() - page.frameGeometry().center();
    // A Manhattan distance of up to 2 allows for halving odd sizes.
    EXPECT_LE(ptOffset.manhattanLength(), 2) << ptOffset.x() << "," << ptOffset.y();
    m_pDlg.reset(); // before the page, which would delete it as its child
}

// ---- Closing ----

TEST_F(DetailDlgTest, CloseAndEscapeHideTheDialogAndForgetTheAlarmsVideo)
{
    struct Case
    {
        const char* szName;
        std::function<void(QAlarmDetailInfoDlg&)> close;
    };
    // Two ways of closing run in one loop; GetCloseButton is the kit's title-bar button.
    const Case cases[] = {
        {"title bar close", [](QAlarmDetailInfoDlg& dlg) { QTest::mouseClick(dlg.GetCloseButton(), Qt::LeftButton); }},
        {"Escape", [](QAlarmDetailInfoDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        AlarmInfo_t alarm = Alarm("A1");
        alarm.vecLinkVideo << LinkVideo("1000001$1$0$0", "2020-09-13 20:26:30", "2020-09-13 20:27:10");
        alarm.vecLinkRealMonitor << "1000001$1$0$0";
        m_pDlg->SetAlarmInfo(&alarm);
        ShowDialog();
        ASSERT_TRUE(m_pDlg->isVisible());

        c.close(*m_pDlg);
        Settle();
        EXPECT_FALSE(m_pDlg->isVisible());
        // The close must empty both lists, not only hide the window.
        EXPECT_TRUE(Probe().RecordQueries().empty());
        EXPECT_TRUE(Probe().LiveChannels().empty());
    }
}

TEST_F(DetailDlgTest, ResetLeavesTheDialogOpenAndTheAlarmLoaded)
{
    AlarmInfo_t alarm = Alarm("A1");
    alarm.vecLinkRealMonitor << "1000001$1$0$0";
    m_pDlg->SetAlarmInfo(&alarm);
    ShowDialog();
    // The operator changes something first, so the reset has something to undo.
    Find<QRadioButton>(m_pDlg.get(), "m_radioResolve")->click();
    Find<QTextEdit>(m_pDlg.get(), "textEdit")->setPlainText("checked again");

    QTest::mouseClick(Find<QPushButton>(m_pDlg.get(), "m_btnReset"), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(m_pDlg->isVisible());
    EXPECT_TRUE(Find<QRadioButton>(m_pDlg.get(), "m_radioUnProcess")->isChecked());
    EXPECT_TRUE(Find<QTextEdit>(m_pDlg.get(), "textEdit")->toPlainText().isEmpty());
    // Reset keeps the loaded alarm's live channel.
    EXPECT_EQ(Probe().LiveChannels().size(), 1u);
}

TEST_F(DetailDlgTest, ThePanesHandlingResultLeavesThroughTheDialog)
{
    // Registered so that QSignalSpy can keep the enum argument and Q_ARG can pass it.
    qRegisterMetaType<Alarm_DealWith_e>("PyrandelUI::Alarm_DealWith_e");
    QSignalSpy spy(m_pDlg.get(), SIGNAL(sgnDealWithBtnOkClicked(QString, PyrandelUI::Alarm_DealWith_e, QString)));
    // The pane's signal, as the pane emits it once the platform took the handling.
    auto* pPane = Find<QWidget>(m_pDlg.get(), "m_pAlarmDealWithDlg");
    // invokeMethod on a signal's name emits it synchronously, so the spy must already hold the
    // dialog's relay when the call returns.
    ASSERT_TRUE(QMetaObject::invokeMethod(pPane, "sgnBtnOkClicked", Qt::DirectConnection, Q_ARG(QString, "A7"),
                                          Q_ARG(PyrandelUI::Alarm_DealWith_e, Alarm_DealWith_Ignored),
                                          Q_ARG(QString, QString::fromUtf8("误报"))));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QString("A7"));
    EXPECT_EQ(spy.at(0).at(1).value<Alarm_DealWith_e>(), Alarm_DealWith_Ignored);
    EXPECT_EQ(spy.at(0).at(2).toString(), QString::fromUtf8("误报"));
}

TEST_F(DetailDlgTest, WithoutServicesTheTabsDoNothingAndNothingBreaks)
{
    AlarmInfo_t alarm = Alarm("A1");
    alarm.vecLinkVideo << LinkVideo("1000001$1$0$0", "2020-09-13 20:26:30", "2020-09-13 20:27:10");
    alarm.vecLinkRealMonitor << "1000001$1$0$0";
    // Init with null services.
    m_pDlg->Init(nullptr);
    m_pDlg->SetAlarmInfo(&alarm);
    ShowDialog();
    auto* pTabs = Find<QTabWidget>(m_pDlg.get(), "tabWidget");
    // Visits every tab, some more than once, then passes an index past the last tab straight to
    // the slot.
    for (int nTab : {1, 2, 0, 2, 1})
        pTabs->setCurrentIndex(nTab);
    m_pDlg->OnTabChange(7);
    // No player was ever opened.
    EXPECT_EQ(Probe().PlayerWnd()->GetOpenCount(), 0);
    m_pDlg->Uninit();
    EXPECT_FALSE(m_pDlg->isVisible());
}

// ---- The players, against the platform simulator ----

// Channels of the simulator's built-in catalog: seven online, two offline and one that drops after a while.
const char* const kTenChannels[] = {"1000001$1$0$0", "1000002$1$0$0", "1000003$1$0$0", "1000003$1$0$1",
                                    "1000003$1$0$2", "1000005$1$0$0", "1000006$1$0$0", "1000004$1$0$0",
                                    "1000005$1$0$1", "1000007$1$0$0"};

using PyrandelTest::WaitFor;

QString LocalText(int64_t nSeconds)
{
    return QDateTime::fromSecsSinceEpoch(nSeconds).toString("yyyy-MM-dd hh:mm:ss");
}

// One simulator and logged-in host for the suite; every test makes its own dialog with the host's players.
class DetailDlgPlayersTest : public ::testing::Test
{
protected:
    // One simulator for the whole suite. A start failure is kept with its text and reported by
    // each test's SetUp, not here.
    static void SetUpTestSuite()
    {
        UseRunLog();
        s_pSim = new PyrandelTest::CSimServices;
        QString strError;
        s_bStarted = s_pSim->Start(&strError);
        s_strError = strError.toStdString();
    }
    static void TearDownTestSuite()
    {
        // Deleted after all tests, when every dialog is already gone.
        delete s_pSim;
        s_pSim = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_bStarted) << s_strError;
        m_pDlg.reset(new QAlarmDetailInfoDlg(nullptr));
        // The registry is declared before the dialog, so it is destroyed after it.
        m_pDlg->Init(&m_registry);
        m_pTabs = m_pDlg->findChild<QTabWidget*>("tabWidget");
        ASSERT_NE(m_pTabs, nullptr);
        m_pLive = QAlarmDetailInfoDlgProbe(*m_pDlg).PlayerWnd();
        // The record grid is the player window inside the record control.
        m_pRecord = QAlarmDetailInfoDlgProbe(*m_pDlg).PlayerCtrl()->GetPlayerWnd();
        ASSERT_NE(m_pRecord, nullptr);
    }
    void TearDown() override
    {
        // On failure, the simulator's output is printed for diagnosis.
        if (HasFailure() && s_pSim)
            std::cerr << "--- simulator output ---\n" << s_pSim->Sim().Output().toStdString() << std::endl;
        // A set-up that failed early leaves nothing to close.
        if (m_pDlg)
            m_pDlg->Uninit();
        // After Uninit, neither grid may still hold an open channel.
        if (m_pLive) {
            EXPECT_EQ(m_pLive->GetOpenCount(), 0);
        }
        if (m_pRecord) {
            EXPECT_EQ(m_pRecord->GetOpenCount(), 0);
        }
        m_pDlg.reset();
    }

    // Loads the alarm and shows the dialog the way the page does.
    void Open(AlarmInfo_t& alarm)
    {
        // The alarm is set before showing, as the page does. When the live tab is already current,
        // this alone starts video, as the reopening test shows.
        m_pDlg->SetAlarmInfo(&alarm);
        m_pDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
    }

    static AlarmInfo_t LiveAlarm(int nChannels)
    {
        AlarmInfo_t alarm = Alarm("LIVE");
        for (int i = 0; i < nChannels; ++i)
            alarm.vecLinkRealMonitor << kTenChannels[i];
        return alarm;
    }

    // Linked videos over the last minutes, which the simulator has recorded.
    static AlarmInfo_t RecordAlarm(const std::vector<const char*>& vecChannel)
    {
        AlarmInfo_t alarm = Alarm("RECORD");
        // The time is read once, so all videos share the same window, from 300 to 240 seconds ago.
        const int64_t nNow = static_cast<int64_t>(std::time(nullptr));
        for (const char* szChannel : vecChannel)
            alarm.vecLinkVideo << LinkVideo(szChannel, LocalText(nNow - 300), LocalText(nNow - 240), 1, 1);
        return alarm;
    }

    static PyrandelTest::CSimServices* s_pSim;
    static bool s_bStarted;
    static std::string s_strError;
    Orvex::CInterfaceSetManager m_registry;
    std::unique_ptr<QAlarmDetailInfoDlg> m_pDlg;
    QTabWidget* m_pTabs = nullptr;
    Velmo::CPlayerWnd* m_pLive = nullptr;
    Velmo::CPlayerWnd* m_pRecord = nullptr;
};

PyrandelTest::CSimServices* DetailDlgPlayersTest::s_pSim = nullptr;
bool DetailDlgPlayersTest::s_bStarted = false;
std::string DetailDlgPlayersTest::s_strError;

TEST_F(DetailDlgPlayersTest, LiveTabOpensAtMostNineChannelsInTheSmallestGrid)
{
    struct Case
    {
        int nChannels;
        int nDivision;
        int nOpen;
    };
    // Grids have 1, 4 or 9 cells: the smallest that holds the channels, capped at 9. For example,
    // 3 channels take 4 cells with the last one empty, and 10 channels fill 9 cells with the tenth
    // left out.
    const Case cases[] = {{10, 9, 9}, {1, 1, 1}, {3, 4, 3}, {5, 9, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nChannels);
        AlarmInfo_t alarm = LiveAlarm(c.nChannels);
        Open(alarm);
        m_pTabs->setCurrentIndex(2);
        EXPECT_EQ(m_pLive->GetWndDivision(), c.nDivision);
        EXPECT_EQ(m_pLive->GetOpenCount(), c.nOpen);
        for (int i = 0; i < c.nOpen; ++i) {
            EXPECT_EQ(m_pLive->GetWndChannelId(i), kTenChannels[i]) << i;
            EXPECT_FALSE(m_pLive->IsWndPlayback(i));
        }
        for (int i = c.nOpen; i < c.nDivision; ++i)
            EXPECT_TRUE(m_pLive->GetWndChannelId(i).empty()) << i;
        EXPECT_TRUE(m_pLive->isVisible());
        // A live channel reaches its picture.
        ASSERT_TRUE(WaitFor([&] { return m_pLive->GetWndFrameTime(0) > 0; }));

        m_pDlg->OnCloseBtmClicked();
        EXPECT_EQ(m_pLive->GetOpenCount(), 0);
        // Back to the snapshot tab, so that the next case's move to tab 2 is a real change.
        m_pTabs->setCurrentIndex(0);
    }
}

TEST_F(DetailDlgPlayersTest, RecordTabPlaysEachLinkedVideosWindowInItsOwnCell)
{
    const int64_t nNow = static_cast<int64_t>(std::time(nullptr));
    AlarmInfo_t alarm = RecordAlarm({"1000001$1$0$0", "1000003$1$0$0", "1000002$1$0$0"});
    // A window that is no time: its query is made and refused, and its cell stays empty.
    alarm.vecLinkVideo[1].strStartTime = "0000-00-00 00:00:00";
    Open(alarm);
    m_pTabs->setCurrentIndex(1);

    // Three videos need the 4-cell grid. The refused query leaves cell 1 empty, so only 2 players
    // are open.
    EXPECT_EQ(m_pRecord->GetWndDivision(), 4);
    EXPECT_EQ(m_pRecord->GetOpenCount(), 2);
    EXPECT_EQ(m_pRecord->GetWndChannelId(0), "1000001$1$0$0");
    EXPECT_TRUE(m_pRecord->IsWndPlayback(0));
    EXPECT_TRUE(m_pRecord->GetWndChannelId(1).empty());
    EXPECT_EQ(m_pRecord->GetWndChannelId(2), "1000002$1$0$0");
    EXPECT_TRUE(m_pRecord->IsWndPlayback(2));
    // The selection moves on past each cell it has tried, so after three cells it rests on cell 3.
    EXPECT_EQ(m_pRecord->GetSelectWndIndex(), 3);
    EXPECT_EQ(m_pLive->GetOpenCount(), 0);

    // What plays is the recording of the linked window, not the present.
    ASSERT_TRUE(WaitFor([&] { return m_pRecord->GetWndFrameTime(0) > 0; }));
    // Frame time is in milliseconds. The window from 300 to 240 seconds ago is widened by one
    // second on each side, hence 301 and 239.
    const long long nFrameSeconds = static_cast<long long>(m_pRecord->GetWndFrameTime(0) / 1000);
    EXPECT_GE(nFrameSeconds, nNow - 301);
    EXPECT_LE(nFrameSeconds, nNow - 239);
}

TEST_F(DetailDlgPlayersTest, TheAlarmsOwnCameraPlaysWithoutAPlanAndACellWithNoRecordingSaysSo)
{
    const int64_t nNow = static_cast<int64_t>(std::time(nullptr));
    AlarmInfo_t alarm = Alarm("OWN");
    // The alarm is 60 seconds old, so its own camera plays from nNow-70 to nNow-30; with a second
    // of slack that gives 71 and 29.
    alarm.dAlarmTime = static_cast<double>(nNow - 60);
    alarm.strAlarmTime = LocalText(nNow - 60);
    // The alarm's own camera, which no plan gave a window, and a channel whose window is no time.
    alarm.vecLinkVideo << LinkVideo("1000001$1$0$0", "", "", 1, 1)
                       << LinkVideo("1000002$1$0$0", "0000-00-00 00:00:00", LocalText(nNow - 30), 1, 1);
    Open(alarm);
    m_pTabs->setCurrentIndex(1);

    Velmo::CSmartVideoWnd* pGrid = m_pRecord->GetSmartVideoWnd();
    EXPECT_EQ(m_pRecord->GetWndChannelId(0), "1000001$1$0$0");
    EXPECT_TRUE(m_pRecord->IsWndPlayback(0));
    EXPECT_TRUE(m_pRecord->GetWndChannelId(1).empty());
    // The cell whose window is no time says "No recording".
    EXPECT_EQ(pGrid->GetWndVideoText(1), QString("No recording"));
    ASSERT_TRUE(WaitFor([&] { return m_pRecord->GetWndFrameTime(0) > 0; }));
    const long long nFrameSeconds = static_cast<long long>(m_pRecord->GetWndFrameTime(0) / 1000);
    EXPECT_GE(nFrameSeconds, nNow - 71);
    EXPECT_LE(nFrameSeconds, nNow - 29);

    // Closing leaves no stale word in the cell for the next alarm.
    m_pDlg->OnCloseBtmClicked();
    EXPECT_TRUE(pGrid->GetWndVideoText(1).isEmpty());
}

TEST_F(DetailDlgPlayersTest, SwitchingTabsStopsTheOtherKindOfVideoFirst)
{
    AlarmInfo_t alarm = LiveAlarm(3);
    AlarmInfo_t record = RecordAlarm({"1000001$1$0$0", "1000002$1$0$0"});
    // One alarm with three live channels and two recorded windows.
    alarm.vecLinkVideo = record.vecLinkVideo;
    Open(alarm);
    m_pTabs->setCurrentIndex(2);
    ASSERT_EQ(m_pLive->GetOpenCount(), 3);

    // Each time the record grid moves on to its next cell, a playback has just been asked for: by then
    // no preview may be open any more.
    std::vector<std::pair<int, int>> vecSeen; // (previews open, playbacks open)
    // Records both open counts each time the record grid's focus changes.
    QObject::connect(m_pRecord->GetSmartVideoWnd(), &Velmo::CSmartVideoWnd::sgnScreenFoucsChanged, m_pDlg.get(),
                     [&](int, int) { vecSeen.emplace_back(m_pLive->GetOpenCount(), m_pRecord->GetOpenCount()); });
    m_pTabs->setCurrentIndex(1);
    ASSERT_FALSE(vecSeen.empty());
    for (const auto& seen : vecSeen)
        EXPECT_EQ(seen.first, 0) << "previews open while playback " << seen.second << " was asked for";
    // The first focus change comes right after the first playback, with one playback open.
    EXPECT_EQ(vecSeen.front().second, 1);
    EXPECT_EQ(m_pRecord->GetOpenCount(), 2);

    // And back: the playbacks stop, the previews open again.
    m_pTabs->setCurrentIndex(2);
    EXPECT_EQ(m_pRecord->GetOpenCount(), 0);
    EXPECT_EQ(m_pLive->GetOpenCount(), 3);

    // The snapshot tab stops both kinds, even when both run.
    Velmo::CPlayerCtrl* pCtrl = QAlarmDetailInfoDlgProbe(*m_pDlg).PlayerCtrl();
    // A playback started by hand on the record control, so the snapshot tab has both kinds of
    // video to stop.
    Revana::RecordQueryParam param;
    param.strChannelId = "1000001$1$0$0";
    param.nStreamType = 1;
    param.nEndTime = static_cast<int64_t>(std::time(nullptr)) - 60;
    // A one-minute window that ended a minute ago.
    param.nStartTime = param.nEndTime - 60;
    ASSERT_EQ(pCtrl->QueryRecord(0, param, 22, param.nStartTime, false, "", "", Quorin::ChannelInfo(), true), 0);
    ASSERT_EQ(m_pRecord->GetOpenCount(), 1);
    m_pTabs->setCurrentIndex(0);
    EXPECT_EQ(m_pLive->GetOpenCount(), 0);
    EXPECT_EQ(m_pRecord->GetOpenCount(), 0);
    // Both grids' selection returns to cell 0.
    EXPECT_EQ(m_pLive->GetSelectWndIndex(), 0);
    EXPECT_EQ(m_pRecord->GetSelectWndIndex(), 0);
}

TEST_F(DetailDlgPlayersTest, ANewAlarmStopsTheVideoOfTheSelectedTabAndKeepsTheTab)
{
    AlarmInfo_t first = LiveAlarm(3);
    Open(first);
    m_pTabs->setCurrentIndex(2);
    ASSERT_EQ(m_pLive->GetOpenCount(), 3);

    AlarmInfo_t second = LiveAlarm(1);
    // A new alarm while the dialog is shown keeps the live tab selected but stops its video.
    m_pDlg->SetAlarmInfo(&second);
    EXPECT_EQ(m_pTabs->currentIndex(), 2);
    EXPECT_EQ(m_pLive->GetOpenCount(), 0);

    // Reopened on the live tab, the dialog plays the live video again without a tab change.
    m_pDlg->OnCloseBtmClicked();
    AlarmInfo_t reopened = LiveAlarm(2);
    // Reopening with the live tab already current starts two previews without any tab change.
    Open(reopened);
    EXPECT_EQ(m_pTabs->currentIndex(), 2);
    EXPECT_EQ(m_pLive->GetOpenCount(), 2);

    // Closing forgets the alarm's channels: the next alarm plays only its own.
    m_pDlg->OnCloseBtmClicked();
    AlarmInfo_t third = LiveAlarm(1);
    Open(third);
    m_pTabs->setCurrentIndex(0);
    // Leaving and re-entering the live tab plays only the third alarm's single channel, in a
    // 1-cell grid.
    m_pTabs->setCurrentIndex(2);
    EXPECT_EQ(m_pLive->GetWndDivision(), 1);
    EXPECT_EQ(m_pLive->GetOpenCount(), 1);
}

TEST_F(DetailDlgPlayersTest, OkClosesOnlyOnceThePlatformConfirmedTheHandling)
{
    qRegisterMetaType<Alarm_DealWith_e>("PyrandelUI::Alarm_DealWith_e");
    struct Case
    {
        const char* szCode;
        bool bPublished; // an alarm the platform does not know refuses the handling (API code 1404)
        QString strText;
        const char* szNotice; // null when the handling is confirmed
    };
    // The 256-character text is one over the limit in the notice, so no handling reaches the
    // platform.
    const Case cases[] = {
        {"DETAIL-OK-1", true, QString::fromUtf8("已复测，体温正常"), nullptr},
        {"DETAIL-OK-2", true, QString(256, QChar('x')), "Set Plain Text can not over 255!"},
        {"DETAIL-OK-3", false, "sent home", "The alarm handling was not saved. Please try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szCode);
        // A published alarm is known to the simulator; the unpublished one is refused.
        if (c.bPublished) {
            Json::Value published;
            published["alarmCode"] = c.szCode;
            published["alarmType"] = "15771";
            published["alarmDate"] = "1700000000";
            std::string strAnswer;
            ASSERT_TRUE(s_pSim->Publish(published, &strAnswer)) << strAnswer;
        }
        // The handled list is taken before the click, so a new entry can be counted.
        const Json::Value handledBefore = s_pSim->Handled()["alarms"];

        AlarmInfo_t alarm = LiveAlarm(2);
        alarm.strAlarmCode = c.szCode;
        // The snapshot tab comes first, so choosing the live tab after opening is a real change
        // that starts two previews.
        m_pTabs->setCurrentIndex(0);
        Open(alarm);
        m_pTabs->setCurrentIndex(2);
        ASSERT_EQ(m_pLive->GetOpenCount(), 2);
        // The spies are made after opening, so they see only what the click does.
        QSignalSpy spyHandled(m_pDlg.get(),
                              SIGNAL(sgnDealWithBtnOkClicked(QString, PyrandelUI::Alarm_DealWith_e, QString)));
        QSignalSpy spyNotice(&RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance(),
                             SIGNAL(SignalNotificationAdded(QString)));
        m_pDlg->findChild<QRadioButton*>("m_radioResolve")->click();
        m_pDlg->findChild<QTextEdit*>("textEdit")->setPlainText(c.strText);

        // The simulator's handled list is read right after the click, with no waiting.
        QTest::mouseClick(m_pDlg->findChild<QPushButton*>("m_btnOK"), Qt::LeftButton);
        const Json::Value handled = s_pSim->Handled()["alarms"];
        // Confirmed: the dialog is hidden, its video stopped and its channels forgotten. The
        // signal carries the code, the resolve choice and the text, and one entry is added at the
        // end of the handled list.
        if (!c.szNotice) {
            EXPECT_FALSE(m_pDlg->isVisible());
            EXPECT_EQ(m_pLive->GetOpenCount(), 0);
            EXPECT_TRUE(QAlarmDetailInfoDlgProbe(*m_pDlg).LiveChannels().empty());
            ASSERT_EQ(spyHandled.count(), 1);
            EXPECT_EQ(spyHandled.at(0).at(0).toString(), QString(c.szCode));
            EXPECT_EQ(spyHandled.at(0).at(1).value<Alarm_DealWith_e>(), Alarm_DealWith_Resolve);
            EXPECT_EQ(spyHandled.at(0).at(2).toString(), c.strText);
            ASSERT_EQ(handled.size(), handledBefore.size() + 1);
            EXPECT_EQ(handled[handled.size() - 1]["alarmCode"].asString(), c.szCode);
            EXPECT_EQ(handled[handled.size() - 1]["handleStat"].asInt(), 2);
            continue;
        }
        // Not saved: the dialog stays as the operator left it, video included, for another try.
        EXPECT_TRUE(m_pDlg->isVisible());
        EXPECT_EQ(spyHandled.count(), 0);
        ASSERT_EQ(spyNotice.count(), 1);
        EXPECT_EQ(spyNotice.at(0).at(0).toString(), QString(c.szNotice));
        EXPECT_EQ(handled.size(), handledBefore.size());
        EXPECT_TRUE(m_pDlg->findChild<QRadioButton*>("m_radioResolve")->isChecked());
        EXPECT_EQ(m_pDlg->findChild<QTextEdit*>("textEdit")->toPlainText(), c.strText);
        EXPECT_EQ(m_pLive->GetOpenCount(), 2);
        // Closed by hand, so the next case starts from a hidden dialog.
        m_pDlg->OnCloseBtmClicked();
    }
}

TEST_F(DetailDlgTest, OkWithoutAConfirmedHandlingLeavesTheDialogOpen)
{
    // No services: the handling cannot be sent, so nothing was saved.
    AlarmInfo_t alarm = Alarm("A1");
    alarm.vecLinkRealMonitor << "1000001$1$0$0";
    m_pDlg->SetAlarmInfo(&alarm);
    ShowDialog();
    // Without services OK gets no confirmation, so the dialog stays open and keeps its alarm.
    QTest::mouseClick(Find<QPushButton>(m_pDlg.get(), "m_btnOK"), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(m_pDlg->isVisible());
    EXPECT_EQ(Probe().LiveChannels().size(), 1u);
}

} // namespace
