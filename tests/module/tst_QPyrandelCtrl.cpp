// The monitor page against recording services and a recording live window: tree double-click rules,
// preview marks and the platform connection state.
#include <gtest/gtest.h>

#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QTranslator>
#include <QTreeView>

#include "WaitFor.h"
#include "CPyrandelSortFilterProxyModel.h"
#include "RecordingLiveWindow.h"
#include "RecordingServices.h"
#include "idrel/CLoginParam.h"
#include "orvex/CInterfaceSetManager.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "ui/CAlarmStore.h"
#include "ui/CAlarmSubscription.h"
#include "ui/QPyrandelAlarmPic.h"
#include "ui/QPyrandelCtrl.h"
#include "velmo/CDownLoadManager.h"
#include "velmo/CGlobalPlayInfo.h"
#include "livevideo/QWndRClickAction.h"
#include "velmo/TreeRoles.h"
#include "velmo/TreeWndCtrl.h"
#include "velmo/tagTreeItemType.h"

using namespace PyrandelUI;

namespace {

// Builds a device whose code and device id are the same string, so lookups by device code find it.
// nParam defaults to 0 and reappears as the third OpenVideo argument of its channels' cells: D1 is
// built with 7, so its cells open with 7, while D2 opens with 0.
Quorin::DeviceInfo Device(const std::string& strCode, int nOnline, int nParam = 0)
{
    Quorin::DeviceInfo device;
    device.strCode = device.strDeviceId = strCode;
    device.strName = "Device " + strCode;
    device.nType = 1;
    device.nOnline = nOnline;
    device.nParam = nParam;
    return device;
}

// Builds a channel whose code and channel id are the same string; every channel gets kind 1026
// unless the caller overrides it, as SetUp does for C5v.
Quorin::ChannelInfo Channel(const std::string& strCode, int nOnline)
{
    Quorin::ChannelInfo channel;
    channel.strCode = channel.strChannelId = strCode;
    channel.strName = "Cam " + strCode;
    channel.nOnline = nOnline;
    channel.nKind = 1026;
    channel.nType = 1;
    return channel;
}

using PyrandelTest::WaitFor;

// Each test gets its own services, interface registry, proxy, page and live window, so recorded
// calls and tree contents never carry over between tests; singletons used by some tests are the
// exception.
class PageTest : public ::testing::Test
{
protected:
    // Loads four devices into the service group before the page exists, then wires the page:
    // UseLiveWindow before Init, AttachLiveWindow after it, and the proxy set before
    // LoadDeviceTree so the tree is built through the filter.
    void SetUp() override
    {
        // Three online channels; a second channel offline; an offline device.
        m_services.m_group.AddDevice(Device("D1", 1, 7), {Channel("C1a", 1), Channel("C1b", 1), Channel("C1c", 1)});
        // C2b is offline, which is where the double-click cases for D2 stop opening cells.
        m_services.m_group.AddDevice(Device("D2", 1), {Channel("C2a", 1), Channel("C2b", 0)});
        // A whole offline device; double-clicking it must open nothing.
        m_services.m_group.AddDevice(Device("D3", 0), {Channel("C3a", 0)});
        // A thermal channel beside an ordinary video channel.
        Quorin::ChannelInfo video = Channel("C5v", 1);
        // Only the kind differs from C5t, and the tree test below expects C5t present and C5v
        // absent.
        video.nKind = 1;
        m_services.m_group.AddDevice(Device("D5", 1), {Channel("C5t", 1), video});

        // Created without a parent and deleted in TearDown after the page it was given.
        m_pProxy = new CPyrandelSortFilterProxyModel(nullptr, Velmo::TreeRole_Group);
        m_pProxy->SetUnitFilter(Velmo::tagTreeItemType(1));
        // The channel filter is two item-type flags combined with bitwise OR.
        m_pProxy->SetChnlFilter(Velmo::tagTreeItemType(1) | Velmo::tagTreeItemType(4));

        m_pPage = new QPyrandelCtrl(nullptr);
        m_pWnd = new Fakes::CRecordingLiveWindow(nullptr, 1);
        m_pPage->UseLiveWindow(m_pWnd);
        m_pPage->Init(&m_registry);
        m_pPage->AttachLiveWindow();
        m_pPage->SetProxyModel(m_pProxy);
        m_pPage->LoadDeviceTree();
        // Clears the calls made during set-up, so each test sees only the calls it causes.
        m_pWnd->m_listCall.clear();
    }

    void TearDown() override
    {
        // Uninit comes before delete; the init test shows it removes the page from the login
        // observable.
        m_pPage->Uninit();
        delete m_pPage;
        // Deleted after the page, which was given this proxy in SetUp.
        delete m_pProxy;
    }

    // Searches the whole proxy recursively from its first top-level row and returns the first item
    // whose data under nRole equals the code; MatchFixedString compares without case. Returns an
    // invalid index when nothing matches, which the tests use to assert that an item is absent.
    QModelIndex Find(int nRole, const QString& strCode) const
    {
        const QModelIndexList list = m_pProxy->match(m_pProxy->index(0, 0), nRole, strCode, 1,
                                                     Qt::MatchRecursive | Qt::MatchFixedString);
        return list.isEmpty() ? QModelIndex() : list.first();
    }
    // Device and channel codes sit under different roles, so a code is matched only against items
    // of its own kind.
    QModelIndex FindDevice(const QString& strCode) const { return Find(Velmo::TreeRole_DeviceCode, strCode); }
    QModelIndex FindChannel(const QString& strCode) const { return Find(Velmo::TreeRole_ChannelCode, strCode); }

    // Keeps only the recorded calls about cell layout and opening, so connection calls such as
    // SetCmsConnected never disturb the double-click expectations.
    QStringList CellCalls() const
    {
        return m_pWnd->CallsStartingWith(
            {"SetSplitInfo", "SetModuleName", "OpenVideo", "ShowWndText", "SetWndBackground"});
    }

    Fakes::CFakeServices m_services;
    Orvex::CInterfaceSetManager m_registry;
    CPyrandelSortFilterProxyModel* m_pProxy = nullptr;
    QPyrandelCtrl* m_pPage = nullptr;
    Fakes::CRecordingLiveWindow* m_pWnd = nullptr;
};

// Builds the text the window records for one OpenVideo call; Open("C1b", 7, 1) gives
// "OpenVideo(C1b,1,7,1,1,0,'',0,'','','',0)", where only the channel, the device parameter and the
// cell index vary.
QString Open(const QString& strChannel, int nParam, int nWnd)
{
    return QString("OpenVideo(%1,1,%2,%3,1,0,'',0,'','','',0)").arg(strChannel).arg(nParam).arg(nWnd);
}

} // namespace

// Uses its own page and window so the call list starts empty and Init's calls can be checked in
// exact order.
TEST_F(PageTest, InitPreparesLiveWindowAndRegistersWithLogin)
{
    Fakes::CRecordingLiveWindow* pWnd = new Fakes::CRecordingLiveWindow(nullptr, 1);
    QPyrandelCtrl page;
    page.UseLiveWindow(pWnd);
    page.Init(&m_registry);
    page.AttachLiveWindow();
    EXPECT_EQ(pWnd->m_listCall, QStringList({"SetUseType(7)", "Init(2)", "InitLogic"}));
    EXPECT_TRUE(m_services.m_login.m_observable.Has(&page));
    page.Uninit();
    EXPECT_FALSE(m_services.m_login.m_observable.Has(&page));
    EXPECT_TRUE(pWnd->m_listCall.contains("Uninit"));
}

// The live window's three kinds of notice reach the operator as notifications of the client.
TEST_F(PageTest, LiveWindowNoticesBecomeNotifications)
{
    // The notifier is a process-wide singleton, so texts from other tests may also be visible;
    // each expected text is only required to appear somewhere in the joined list.
    RuRAV::KvMessageNotify& notify = RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance();
    emit m_pWnd->sgnshowNotify("Camera [Gate A] has been locked!");
    emit m_pWnd->sgnShowPictureNotify("Capture Picture Succeed", "/tmp/a.jpg");
    emit m_pWnd->sgnShowRecordNotify("Save Record Succeed", "/tmp/a.mkv");
    const QStringList listShown = notify.GetVisibleTexts();
    for (const char* szText : {"Camera [Gate A] has been locked!", "Capture Picture Succeed", "Save Record Succeed"})
        EXPECT_TRUE(listShown.join('|').contains(szText)) << szText << " not in " << listShown.join('|').toStdString();
}

// One row of the double-click table: bDevice chooses lookup by device or by channel code, and an
// empty listExpected means no cell call at all.
struct DoubleClickCase
{
    const char* szName;
    bool bDevice;
    const char* szCode;
    QStringList listExpected;
};

class PageDoubleClickTest : public PageTest, public ::testing::WithParamInterface<DoubleClickCase>
{};

TEST_P(PageDoubleClickTest, OpensTheRightCells)
{
    const DoubleClickCase& c = GetParam();
    const QModelIndex index = c.bDevice ? FindDevice(c.szCode) : FindChannel(c.szCode);
    // Stops before the double-click, so a missing tree item is reported as such and not as wrong
    // calls.
    ASSERT_TRUE(index.isValid()) << c.szCode << " is not in the tree";
    m_pPage->OnTreeDoubleClicked(index);
    EXPECT_EQ(CellCalls(), c.listExpected);
}

// Test names come from szName; in every case SetSplitInfo comes once first and each opened cell is
// preceded by SetModuleName. D1 double-clicked opens only its first two channels into cells 0 and
// 1, though it has three. C1b double-clicked opens all three channels of D1 into cells 0 to 2, not
// only itself. Under D2, C2a opens in cell 0 and the offline C2b gets text and a background in
// cell 1 instead of video.
INSTANTIATE_TEST_SUITE_P(
    TreeRules, PageDoubleClickTest,
    ::testing::Values(DoubleClickCase{"OfflineDeviceDoesNothing", true, "D3", {}},
                      DoubleClickCase{"OfflineChannelDoesNothing", false, "C2b", {}},
                      DoubleClickCase{"DeviceOpensFirstTwoChannels",
                                      true,
                                      "D1",
                                      {"SetSplitInfo", "SetModuleName(002001)", Open("C1a", 7, 0),
                                       "SetModuleName(002001)", Open("C1b", 7, 1)}},
                      DoubleClickCase{"DeviceStopsAtOfflineSecondChannel",
                                      true,
                                      "D2",
                                      {"SetSplitInfo", "SetModuleName(002001)", Open("C2a", 0, 0),
                                       "ShowWndText(1,Channel Cam C2b is offline!)", "SetWndBackground(1,1)"}},
                      DoubleClickCase{"ChannelOpensEveryChannelOfItsDevice",
                                      false,
                                      "C1b",
                                      {"SetSplitInfo", "SetModuleName(002001)", Open("C1a", 7, 0),
                                       "SetModuleName(002001)", Open("C1b", 7, 1), "SetModuleName(002001)",
                                       Open("C1c", 7, 2)}},
                      DoubleClickCase{"ChannelStopsAtFirstOfflineChannel",
                                      false,
                                      "C2a",
                                      {"SetSplitInfo", "SetModuleName(002001)", Open("C2a", 0, 0),
                                       "ShowWndText(1,Channel Cam C2b is offline!)", "SetWndBackground(1,1)"}}),
    [](const ::testing::TestParamInfo<DoubleClickCase>& caseInfo) { return std::string(caseInfo.param.szName); });

// An invalid index must not reach the live window.
TEST_F(PageTest, InvalidIndexDoesNothing)
{
    m_pPage->OnTreeDoubleClicked(QModelIndex());
    EXPECT_TRUE(CellCalls().isEmpty());
}

// The preview mark counts opens and closes: two opens and one close leave a count of 1, so the
// channel still runs and shows status 2; the final close brings it to 0 and removes the status
// role entirely.
TEST_F(PageTest, PreviewMarkFollowsHostCount)
{
    Velmo::CGlobalPlayInfo& playInfo = RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance();
    const QModelIndex channel = FindChannel("C1c");
    ASSERT_TRUE(channel.isValid());

    m_pPage->OnUpdatePreviewCount("C1c", true);
    m_pPage->OnUpdatePreviewCount("C1c", true);
    m_pPage->OnUpdatePreviewCount("C1c", false);
    EXPECT_TRUE(playInfo.IsRunningPreview("C1c", 1));
    EXPECT_EQ(FindChannel("C1c").data(Velmo::TreeRole_BusinessStatus).toInt(), 2);

    m_pPage->OnUpdatePreviewCount("C1c", false);
    EXPECT_FALSE(playInfo.IsRunningPreview("C1c", 1));
    EXPECT_FALSE(FindChannel("C1c").data(Velmo::TreeRole_BusinessStatus).isValid());
}

// D1 opens only C1a and C1b, so C1c stays unmarked; CloseAllVideo then forwards CloseAllVideo(0)
// to the window, drops both counts to 0 and clears the marks.
TEST_F(PageTest, OpenedCellsMarkTheTreeAndCloseAllClearsIt)
{
    Velmo::CGlobalPlayInfo& playInfo = RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance();
    m_pPage->OnTreeDoubleClicked(FindDevice("D1"));
    EXPECT_EQ(FindChannel("C1a").data(Velmo::TreeRole_BusinessStatus).toInt(), 2);
    EXPECT_EQ(FindChannel("C1b").data(Velmo::TreeRole_BusinessStatus).toInt(), 2);
    EXPECT_FALSE(FindChannel("C1c").data(Velmo::TreeRole_BusinessStatus).isValid());

    m_pPage->CloseAllVideo();
    EXPECT_TRUE(m_pWnd->m_listCall.contains("CloseAllVideo(0)"));
    EXPECT_EQ(playInfo.GetPreviewCount("C1a", 1), 0);
    EXPECT_EQ(playInfo.GetPreviewCount("C1b", 1), 0);
    EXPECT_FALSE(FindChannel("C1a").data(Velmo::TreeRole_BusinessStatus).isValid());
}

// Each notice is sent from a joined std::thread, so it arrives off the GUI thread. Two identical
// disconnects must yield a single SetCmsConnected(0). WaitFor polls the page's flag, then
// processEvents runs the queued work, which must call the window on the test's own thread. Event 2
// with result 5 changes nothing; only event 2 with result 0 restores the connection.
TEST_F(PageTest, ConnectionStateFromHostThreadIsHandledOnGuiThreadOnce)
{
    auto notifyFromHostThread = [this](int nEventType, int nResult) {
        std::thread hostThread([this, nEventType, nResult] {
            m_pPage->NotifyObserver(std::make_shared<Idrel::CLoginParam>(nEventType, nResult));
        });
        hostThread.join();
    };
    const QStringList listDown = {"SetCmsConnected(0)"};
    const QStringList listDownUp = {"SetCmsConnected(0)", "SetCmsConnected(1)"};

    notifyFromHostThread(3, 0);
    notifyFromHostThread(3, 0);
    ASSERT_TRUE(WaitFor([&] { return m_pPage->IsCmsDisconnected(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pWnd->CallsStartingWith({"SetCmsConnected"}), listDown);
    EXPECT_EQ(m_pWnd->m_pCmsThread, QThread::currentThread());

    notifyFromHostThread(2, 5); // a failed reconnect changes nothing
    notifyFromHostThread(2, 0);
    ASSERT_TRUE(WaitFor([&] { return !m_pPage->IsCmsDisconnected(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pWnd->CallsStartingWith({"SetCmsConnected"}), listDownUp);
}

// A business other than login and a null parameter must both leave the page connected;
// processEvents lets any queued handling run before the check.
TEST_F(PageTest, OtherBusinessIsIgnored)
{
    m_pPage->NotifyObserver(std::make_shared<Orvex::BaseParam>(Orvex::Business_Preview, 3, 0));
    m_pPage->NotifyObserver(nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_pPage->IsCmsDisconnected());
}

TEST_F(PageTest, PicturesOnlyComeFromThePictureServer)
{
    // The download carries the session token: a picture path that names another host must not be fetched.
    Velmo::CDownLoadManager* pDownLoad = m_pPage->findChild<Velmo::CDownLoadManager*>();
    ASSERT_NE(pDownLoad, nullptr);
    // Of the two comma-separated paths, only the one on the picture server is queued, giving one
    // pending download.
    m_pPage->AddAlarm(PyrandelUI::AlarmInfoMsg(
        R"({"alarmCode":"P1","alarmType":"15771","alarmDate":"1700000000","alarmPicture":"@evil.example/x.jpg,/ok.jpg"})"));
    EXPECT_EQ(pDownLoad->GetPendingCount(), 1);
}

TEST_F(PageTest, FinishedDownloadsBecomeTilesAndFailuresAreOnlyLogged)
{
    // Two pictures make two tasks (ids 0 and 1); the real transfers fail against nothing listening, and the
    // finished-download path is driven by hand as the download manager would.
    m_pPage->AddAlarm(PyrandelUI::AlarmInfoMsg(
        R"({"alarmCode":"D1","alarmType":"5129","alarmDate":"1700000000","alarmPicture":"/a.jpg,/b.jpg"})"));
    // A real decodable JPEG in the page's picture folder, handed to the finished-download slot as
    // if the manager had written it.
    const QString strFile = QDir(PyrandelUI::QPyrandelCtrl::GetPictureFolder()).filePath("given.jpg");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(strFile, "JPG"));

    m_pPage->OnDownLoadFinish(1, 3, strFile);  // failed: logged, nothing added
    m_pPage->OnDownLoadFinish(42, 0, strFile); // unknown task: ignored
    m_pPage->OnDownLoadFinish(0, 0, strFile);  // the first picture arrived
    // Only task 0's file is kept on the alarm; the failed and unknown tasks added nothing.
    const PyrandelUI::AlarmInfo_t* pAlarm = m_pPage->FindAlarm("D1");
    ASSERT_NE(pAlarm, nullptr);
    EXPECT_EQ(pAlarm->vecPicPath, QList<QString>({strFile}));
    // The strip's row is found by object name, and each tile in it is one QLabel.
    QWidget* pRow = m_pPage->GetAlarmPic()->findChild<QWidget*>("m_wgExceptionPic");
    ASSERT_NE(pRow, nullptr);
    EXPECT_EQ(pRow->findChildren<QLabel*>().size(), 1);

    // The real transfers' failures come later and change nothing.
    ASSERT_TRUE(WaitFor([&] { return m_pPage->GetAlarmStore()->GetPendingDownloads() == 0; }));
    EXPECT_EQ(m_pPage->FindAlarm("D1")->vecPicPath.size(), 1);
}

// C5t and C5v differ only in kind (1026 against 1), so the proxy's channel filter alone decides
// which one the tree shows.
TEST_F(PageTest, TreeShowsOnlyThermalChannels)
{
    EXPECT_TRUE(FindChannel("C5t").isValid());
    EXPECT_FALSE(FindChannel("C5v").isValid());
}

// ---- Alarm store: every alarm gets a tile, handled stays handled, nothing after Uninit -----------------

namespace {

// What the store reported for the strip, as "pic:<code>" and "placeholder:<code>".
class StoreJournal
{
public:
    // Entries are appended in the order the store emits its signals, so a list comparison also
    // checks that order.
    explicit StoreJournal(CAlarmStore* pStore)
    {
        QObject::connect(pStore, &CAlarmStore::sgnAddAlarmPic,
                         [this](AlarmInfo_t* pAlarm, const QString&) { m_list << "pic:" + pAlarm->strAlarmCode; });
        QObject::connect(pStore, &CAlarmStore::sgnAddAlarmPlaceholder,
                         [this](AlarmInfo_t* pAlarm) { m_list << "placeholder:" + pAlarm->strAlarmCode; });
    }
    QStringList m_list;
};

// Creates the picture folder first, since a test may save a picture before any download has made
// it.
QString SaveJpeg(const QString& strName)
{
    QDir().mkpath(CAlarmStore::GetPictureFolder());
    const QString strFile = QDir(CAlarmStore::GetPictureFolder()).filePath(strName);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(strFile, "JPG");
    return strFile;
}

// A null szPictures leaves out the alarmPicture key entirely, while "" gives the key with an empty
// value; the tests treat these two cases differently. Alarm("E1", "") yields
// ...,"alarmDate":"1700000000","alarmPicture":""}.
AlarmInfoMsg Alarm(const char* szCode, const char* szPictures)
{
    return AlarmInfoMsg(QString(R"({"alarmCode":"%1","alarmType":"15771","alarmDate":"1700000000"%2})")
                            .arg(szCode)
                            .arg(szPictures ? QString(R"(,"alarmPicture":"%1")").arg(szPictures) : QString()));
}

} // namespace

// Both alarms get a placeholder at once, in the order added, and neither queues a download.
TEST_F(PageTest, AlarmWithoutPictureStillGetsATile)
{
    StoreJournal journal(m_pPage->GetAlarmStore());
    m_pPage->AddAlarm(Alarm("NOPIC", nullptr));              // no picture named
    m_pPage->AddAlarm(Alarm("EVIL", "@evil.example/x.jpg")); // refused: not on the picture server
    EXPECT_EQ(journal.m_list, QStringList({"placeholder:NOPIC", "placeholder:EVIL"}));
    // The strip shows a tile for each of them.
    QWidget* pRow = m_pPage->GetAlarmPic()->findChild<QWidget*>("m_wgExceptionPic");
    ASSERT_NE(pRow, nullptr);
    EXPECT_EQ(pRow->findChildren<QLabel*>().size(), 2);
    EXPECT_EQ(m_pPage->GetAlarmStore()->GetPendingDownloads(), 0);

    // With no picture server address, even an ordinary path gets a placeholder.
    m_pPage->GetAlarmStore()->SetImageAddress(QString()); // no picture server at all
    m_pPage->AddAlarm(Alarm("NOSERVER", "/a.jpg"));
    EXPECT_EQ(journal.m_list.last(), "placeholder:NOSERVER");
}

// Task ids follow the order pictures are added: F1 takes 0 and 1, F2 takes 2. Task 0 fails, so F1
// gets a placeholder; task 2 is undecodable, so F2 gets one and the file is deleted; task 1 then
// succeeds, giving pic:F1. F1 gets only one placeholder although it has two pictures.
TEST_F(PageTest, FailedOrUndecodablePictureGivesOnePlaceholderThatAPictureReplaces)
{
    StoreJournal journal(m_pPage->GetAlarmStore());
    // Tasks 0, 1 and 2; the real transfers cannot succeed, the results are driven by hand.
    m_pPage->AddAlarm(Alarm("F1", "/a.jpg,/b.jpg"));
    m_pPage->AddAlarm(Alarm("F2", "/c.jpg"));
    const QString strGood = SaveJpeg("good.jpg");
    const QString strBroken = QDir(CAlarmStore::GetPictureFolder()).filePath("broken.jpg");
    QFile broken(strBroken);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture at all");
    broken.close();

    m_pPage->OnDownLoadFinish(0, Velmo::CDownLoadManager::DownLoad_HttpError, strGood);
    m_pPage->OnDownLoadFinish(2, 0, strBroken);
    m_pPage->OnDownLoadFinish(1, 0, strGood);
    EXPECT_EQ(journal.m_list, QStringList({"placeholder:F1", "placeholder:F2", "pic:F1"}));
    EXPECT_FALSE(QFile::exists(strBroken)) << "an undecodable download is not kept";
    EXPECT_EQ(m_pPage->FindAlarm("F2")->vecPicPath.size(), 0);
}

// Once H1 is resolved, neither a late success nor a late failure for its task 0 reports anything,
// and the late file is removed.
TEST_F(PageTest, HandledAlarmDoesNotComeBackWithALatePicture)
{
    StoreJournal journal(m_pPage->GetAlarmStore());
    m_pPage->AddAlarm(Alarm("H1", "/a.jpg"));
    m_pPage->OnDealWithBtnOkClicked("H1", Alarm_DealWith_Resolve, "done");
    const QString strLate = SaveJpeg("late.jpg");
    m_pPage->OnDownLoadFinish(0, 0, strLate);
    m_pPage->OnDownLoadFinish(0, 3, strLate); // a failure reported for it neither
    EXPECT_TRUE(journal.m_list.isEmpty());
    EXPECT_FALSE(QFile::exists(strLate));

    // Left unprocessed (5), an alarm keeps its tile and takes its pictures.
    m_pPage->AddAlarm(Alarm("H2", "/b.jpg"));
    // H2 takes task 1 because task ids keep counting from H1's task 0.
    m_pPage->OnDealWithBtnOkClicked("H2", Alarm_DealWith_UnProcess, QString());
    m_pPage->OnDownLoadFinish(1, 0, SaveJpeg("kept.jpg"));
    EXPECT_EQ(journal.m_list, QStringList({"pic:H2"}));
}

// An empty path still queues one download, where a missing key queues none.
TEST_F(PageTest, EmptyPicturePathFetchesThePictureServerAddressItself)
{
    m_pPage->AddAlarm(Alarm("E1", ""));
    EXPECT_EQ(m_pPage->GetAlarmStore()->GetPendingDownloads(), 1);
}

// Uninit removes the picture folder and cancels both pending downloads, with WaitFor polling until
// the count reaches 0. An alarm added afterwards queues nothing and must not create the folder
// again.
TEST_F(PageTest, UninitCancelsDownloadsAndNothingMakesThePictureFolderAgain)
{
    m_pPage->AddAlarm(Alarm("U1", "/a.jpg,/b.jpg"));
    Velmo::CDownLoadManager* pDownLoad = m_pPage->findChild<Velmo::CDownLoadManager*>();
    ASSERT_EQ(pDownLoad->GetPendingCount(), 2);
    m_pPage->Uninit();
    EXPECT_FALSE(QDir(CAlarmStore::GetPictureFolder()).exists());
    ASSERT_TRUE(WaitFor([&] { return pDownLoad->GetPendingCount() == 0; }));
    m_pPage->AddAlarm(Alarm("U2", "/c.jpg"));
    EXPECT_EQ(pDownLoad->GetPendingCount(), 0);
    EXPECT_FALSE(QDir(CAlarmStore::GetPictureFolder()).exists());
}

TEST_F(PageTest, PicturesAreNamedByDateAndTime)
{
    m_pPage->AddAlarm(Alarm("N1", "/a.jpg"));
    const QString strBefore = QDateTime::currentDateTime().toString("yyyyMMdd");
    // Connected after AddAlarm, which still catches the finish because that arrives later; WaitFor
    // polls for it.
    Velmo::CDownLoadManager* pDownLoad = m_pPage->findChild<Velmo::CDownLoadManager*>();
    QString strPath;
    QObject::connect(pDownLoad, &Velmo::CDownLoadManager::SignalDownLoadFinish,
                     [&](int, int, QString strFilePath) { strPath = strFilePath; });
    ASSERT_TRUE(WaitFor([&] { return !strPath.isEmpty(); }));
    // yyyyMMddhhmmss_<task>: the month, not the minutes, follows the year.
    EXPECT_TRUE(QFileInfo(strPath).fileName().startsWith(strBefore)) << qPrintable(strPath);
    // The name begins with the current date and ends with the task id, here 0 for the first
    // download.
    EXPECT_TRUE(QFileInfo(strPath).fileName().endsWith("_0")) << qPrintable(strPath);
}

TEST_F(PageTest, AlarmTypeTextsUseThePageTranslationContext)
{
    // A catalogue keyed to the page's context, as a translator would write it.
    class CCatalogue : public QTranslator
    {
    public:
        // Answers only the page's context and one source text and returns an empty string for
        // everything else.
        QString translate(const char* szContext, const char* szSource, const char*, int) const override
        {
            if (QByteArray(szContext) == "QPyrandelCtrl" && QByteArray(szSource) == "Alarm Oevr Heating")
                return QString::fromUtf8("体温过高报警");
            return QString();
        }
        bool isEmpty() const override { return false; }
    };
    CCatalogue catalogue;
    // Installed only around AddAlarm, so the test shows the type text is resolved when the alarm
    // is added.
    QCoreApplication::installTranslator(&catalogue);
    m_pPage->AddAlarm(Alarm("T1", nullptr));
    QCoreApplication::removeTranslator(&catalogue);
    EXPECT_EQ(m_pPage->FindAlarm("T1")->strAlarmType, QString::fromUtf8("体温过高报警"));
}

// The live cell's menu: the window has its own right-click action, "Locating to Tree" selects the cell's
// channel in the tree and the full-screen entry puts the tree and the strip away and brings them back.
TEST_F(PageTest, MenuLocatesTheCellsChannelInTheTreeAndTogglesFullScreen)
{
    EXPECT_NE(m_pWnd->GetRClickAction(), nullptr);
    m_pPage->OnTreeDoubleClicked(FindDevice("D1"));
    // After D1's double-click, cell 1 holds C1b.
    ASSERT_NE(m_pWnd->GetLiveWndInfo(1), nullptr);
    ASSERT_EQ(m_pWnd->GetLiveWndInfo(1)->strChannelId, "C1b");
    auto* pTree = m_pPage->findChild<Velmo::TreeWndCtrl*>();
    ASSERT_NE(pTree, nullptr);
    QTreeView* pView = pTree->GetTreeView();
    // Clears the current index so any selection afterwards can only come from the locate request.
    pView->setCurrentIndex(QModelIndex());

    m_pWnd->EmitRCLocatingToTree(1);
    EXPECT_EQ(pView->currentIndex().data(Velmo::TreeRole_ChannelCode).toString(), "C1b");
    EXPECT_TRUE(pView->selectionModel()->isSelected(pView->currentIndex()));
    EXPECT_TRUE(pView->isExpanded(pView->currentIndex().parent()));
    // An empty cell locates nothing and leaves the tree alone.
    m_pWnd->EmitRCLocatingToTree(5);
    EXPECT_EQ(pView->currentIndex().data(Velmo::TreeRole_ChannelCode).toString(), "C1b");

    QWidget* pTreeBox = m_pPage->findChild<QWidget*>("m_pTreeTopBox");
    ASSERT_NE(pTreeBox, nullptr);
    // Shown so that isHidden and the window state reflect the toggling; the first signal enters
    // full screen and the second leaves it.
    m_pPage->show();
    emit m_pWnd->sgnChangeVideoScreen();
    EXPECT_TRUE(m_pWnd->IsFullScreen());
    EXPECT_TRUE(pTreeBox->isHidden());
    EXPECT_TRUE(m_pPage->GetAlarmPic()->isHidden());
    EXPECT_TRUE(m_pPage->window()->windowState() & Qt::WindowFullScreen);
    emit m_pWnd->sgnChangeVideoScreen();
    EXPECT_FALSE(m_pWnd->IsFullScreen());
    EXPECT_FALSE(pTreeBox->isHidden());
    EXPECT_FALSE(m_pPage->window()->windowState() & Qt::WindowFullScreen);
}
