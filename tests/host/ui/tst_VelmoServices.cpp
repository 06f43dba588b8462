// Velmo's plain services: play bookkeeping, INI values, skin paths and style sheets, error texts, plugin
// messages and the shared grid layout.
#include <atomic>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "QtTestMain.h"
#include "rurav/KvDir.h"
#include "velmo/CErrorCode.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/CLocalIniFile.h"
#include "velmo/CSmartWndLayout.h"
#include "velmo/CUIPluginMessage.h"
#include "velmo/VelmoSkin.h"

using namespace Velmo;

namespace {
// QVERIFY inside a void helper only returns from the helper on failure, so the calling test goes
// on; Truncate makes every call replace what an earlier row or loop pass wrote, and the file is
// closed when the QFile leaves scope.
void WriteFile(const QString& strPath, const QByteArray& data)
{
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}
} // namespace

// QtTest runs the slots in the order declared, wrapped by initTestCase and cleanupTestCase; while
// they run, the working folder is the temporary folder, so the relative INI names and the "skin"
// folder all land inside it.
class tst_VelmoServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void previewCountsFromManyThreads();
    void countsNeverGoBelowZero();
    void remoteRecordMarksAreKeyedByType();
    void soundInstanceBelongsToTheLastSaver();
    void playInfoIsOneInstance();

    void iniValues_data();
    void iniValues();
    void iniEditOfSameLengthIsSeenAtOnce();

    void skinRootOrder();
    void skinPathOfFolderEndsWithSlash();
    void styleSheetLoadsWithUrlsResolved();
    void missingStyleSheetLeavesTextUntouched();

    void errorTexts_data();
    void errorTexts();

    void pluginEventsArriveQueuedOnGuiThread();
    void smartLayoutStartsTwoByTwo();

private:
    // Removed with everything in it when the test object is destroyed, after cleanupTestCase has
    // already moved the working folder back out.
    QTemporaryDir m_dirWork;
    // Kept only so cleanupTestCase can restore the process working folder.
    QString m_strOldCurrent;
};

void tst_VelmoServices::initTestCase()
{
    QVERIFY(m_dirWork.isValid());
    m_strOldCurrent = QDir::currentPath();
    // Later tests write through RuRAV::KvDir::GetCurrentPath() but read by bare names such as
    // "Localcfg.ini", so both must point at this folder.
    QVERIFY(QDir::setCurrent(m_dirWork.path()));
}

void tst_VelmoServices::cleanupTestCase()
{
    QDir::setCurrent(m_strOldCurrent);
    // An empty root drops any explicit override, the same reset skinRootOrder relies on, so no
    // temporary skin folder stays registered.
    SetSkinRoot(QString());
}

// Eight threads run 2000 rounds each; in every round a thread raises ("ch1", 1) before reading it,
// so with atomic updates the read can never see less than its own increment.
void tst_VelmoServices::previewCountsFromManyThreads()
{
    CGlobalPlayInfo info;
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::atomic_bool bNegativeSeen{false};
    std::vector<std::thread> vecWorker;
    for (int t = 0; t < kThreads; ++t) {
        vecWorker.emplace_back([&info, &bNegativeSeen]() {
            for (int i = 0; i < kRounds; ++i) {
                info.IncreasePreviewCount("ch1", 1);
                info.IncreasePreviewCount("ch2", 0);
                // Any value below 1 here means another thread's decrement overtook this thread's
                // own increment, that is, a lost or torn update.
                if (info.GetPreviewCount("ch1", 1) < 1)
                    bNegativeSeen = true;
                info.DecreasePreviewCount("ch1", 1);
            }
        });
    }
    for (std::thread& worker : vecWorker)
        worker.join();

    QVERIFY(!bNegativeSeen);
    // Every increment on ("ch1", 1) is paired with a decrement, so the total must come back to
    // exactly zero.
    QCOMPARE(info.GetPreviewCount("ch1", 1), 0);
    QVERIFY(!info.IsRunningPreview("ch1", 1));
    // Never decremented, so it must equal 8 × 2000 = 16000; the check after it shows counts are
    // keyed by type as well as channel.
    QCOMPARE(info.GetPreviewCount("ch2", 0), kThreads * kRounds);
    QVERIFY(!info.IsRunningPreview("ch2", 1)); // another count type
}

// A decrement at zero must be ignored rather than stored as -1; otherwise the following increment
// would leave the count at 0 and hide a running preview.
void tst_VelmoServices::countsNeverGoBelowZero()
{
    CGlobalPlayInfo info;
    info.DecreasePreviewCount("ch", 1);
    info.IncreasePreviewCount("ch", 1);
    QVERIFY(info.IsRunningPreview("ch", 1)); // the stray decrease did not hide the start
    info.DecreasePreviewCount("ch", 1);
    // Second decrement after the count already reached zero; it must clamp at 0.
    info.DecreasePreviewCount("ch", 1);
    QCOMPARE(info.GetPreviewCount("ch", 1), 0);
    // The same clamp holds for remote-record counts on a key that was never raised.
    info.DecreaseRemoteRecord("ch", 2);
    QCOMPARE(info.GetRemoteRecordCount("ch", 2), 0);
}

// Remote-record marks are keyed by the pair (channel, type), so lowering type 99 clears only that
// mark, and type 1 on another channel stays unset.
void tst_VelmoServices::remoteRecordMarksAreKeyedByType()
{
    CGlobalPlayInfo info;
    info.IncreaseRemoteRecord("ch", 99); // start pending
    QVERIFY(info.IsRemoteRecord("ch", 99));
    QVERIFY(!info.IsRemoteRecord("ch", 1));
    info.DecreaseRemoteRecord("ch", 99);
    info.IncreaseRemoteRecord("ch", 1); // recording the main stream
    QVERIFY(!info.IsRemoteRecord("ch", 99));
    QVERIFY(info.IsRemoteRecord("ch", 1));
    QVERIFY(!info.IsRemoteRecord("other", 1));
}

// One owner slot holds the open sound instance. Each save replaces the previous owner, a stop or
// detach naming a non-owner is ignored, and the calls without an argument clear the slot whoever
// owns it.
void tst_VelmoServices::soundInstanceBelongsToTheLastSaver()
{
    CGlobalPlayInfo info;
    // The ints are never read; only their addresses matter, as distinct identities.
    int nPreviewA = 0;
    int nPreviewB = 0;
    int nPlayback = 0;
    info.SaveOpenSoundPreviewInstance(&nPreviewA);
    info.SaveOpenSoundPreviewInstance(&nPreviewB);
    QCOMPARE(info.GetOpenSoundInstance(), static_cast<void*>(&nPreviewB));

    info.StopSoundWithInstance(&nPreviewA); // not the owner any more: nothing changes
    QCOMPARE(info.GetOpenSoundInstance(), static_cast<void*>(&nPreviewB));
    // Detaching with the current owner's pointer empties the slot.
    info.DetachComponent(&nPreviewB);
    QCOMPARE(info.GetOpenSoundInstance(), nullptr);

    info.SaveOpenSoundPlaybackInstance(&nPlayback);
    QVERIFY(info.IsOpenSoundPlayback());
    // Without an argument the stop applies to whatever instance is held, and it also clears the
    // playback flag set by the save above.
    info.StopSoundWithInstance();
    QCOMPARE(info.GetOpenSoundInstance(), nullptr);
    QVERIFY(!info.IsOpenSoundPlayback());

    info.SaveOpenSoundPreviewInstance(&nPreviewA);
    // The argument-less detach clears a preview owner as well.
    info.DetachComponent();
    QCOMPARE(info.GetOpenSoundInstance(), nullptr);
}

// Both Instance() calls must return the same object, and state set through one reference must be
// visible through the other.
void tst_VelmoServices::playInfoIsOneInstance()
{
    CGlobalPlayInfo& info = RuRAV::KvSingleton<CGlobalPlayInfo>::Instance();
    QCOMPARE(&RuRAV::KvSingleton<CGlobalPlayInfo>::Instance(), &info);
    info.IncreasePreviewCount("shared", 1);
    QVERIFY(RuRAV::KvSingleton<CGlobalPlayInfo>::Instance().IsRunningPreview("shared", 1));
    // Undoes the increment so the process-wide singleton leaves this test with its count back at
    // zero.
    info.DecreasePreviewCount("shared", 1);
}

// An invalid QVariant in "expected" means ReadValue must report no value at all, not an empty
// string.
void tst_VelmoServices::iniValues_data()
{
    QTest::addColumn<QString>("strSection");
    QTest::addColumn<QString>("strKey");
    QTest::addColumn<QString>("strFile");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("value in the working folder") << "Https"
                                                 << "enable"
                                                 << "Localcfg.ini" << QVariant("0");
    QTest::newRow("second section") << "Video"
                                    << "display"
                                    << "Localcfg.ini" << QVariant("2");
    // Read back as one string "a,b", not split into a list at the comma.
    QTest::newRow("text with commas stays one text") << "Video"
                                                     << "folders"
                                                     << "Localcfg.ini" << QVariant("a,b");
    QTest::newRow("absent key") << "Https"
                                << "port"
                                << "Localcfg.ini" << QVariant();
    QTest::newRow("absent section") << "Proxy"
                                    << "enable"
                                    << "Localcfg.ini" << QVariant();
    QTest::newRow("absent file") << "Https"
                                 << "enable"
                                 << "Missing.ini" << QVariant();
    // iniValues turns this name into the full path of Other.ini in a second temporary folder,
    // where enable is 1; a 1 therefore proves that file was read, not Localcfg.ini.
    QTest::newRow("absolute path") << "Https"
                                   << "enable"
                                   << "<abs>" << QVariant("1");
    // A file that is not valid INI must give no value rather than a partial one.
    QTest::newRow("not an ini file") << "Https"
                                     << "enable"
                                     << "garbage.ini" << QVariant();
    // The quotes and the spaces around "=" are not part of the value.
    QTest::newRow("quoted text with blanks") << "Video"
                                             << "title"
                                             << "Localcfg.ini" << QVariant("North Gate");
    // With an empty section, the header name "Video" must not match as a key.
    QTest::newRow("section name is not a key") << ""
                                               << "Video"
                                               << "Localcfg.ini" << QVariant();
    // Keys above the first header are reached with an empty section name.
    QTest::newRow("key before the first section") << ""
                                                  << "version"
                                                  << "Localcfg.ini" << QVariant("3");
}

// Every row rewrites both files and builds its own second folder, so no row depends on an earlier
// one.
void tst_VelmoServices::iniValues()
{
    QFETCH(QString, strSection);
    QFETCH(QString, strKey);
    QFETCH(QString, strFile);
    QFETCH(QVariant, expected);

    WriteFile(RuRAV::KvDir::GetCurrentPath() + "/Localcfg.ini",
              "\xEF\xBB\xBFversion = 3\n; written by the client\n[Https]\nenable=0\n"
              "[Video]\ndisplay=2\nfolders=a,b\ntitle = \"North Gate\"\n");
    // The explicit length makes exactly these 12 bytes be written, with nothing cut or added.
    WriteFile(RuRAV::KvDir::GetCurrentPath() + "/garbage.ini", QByteArray("\x01\x02\x03 not ini", 12));
    // Removed when the row ends, together with Other.ini.
    QTemporaryDir dirOther;
    WriteFile(dirOther.filePath("Other.ini"), "[Https]\nenable=1\n");
    if (strFile == "<abs>")
        strFile = dirOther.filePath("Other.ini");

    const QVariant value = CLocalIniFile::ReadValue(strSection, strKey, strFile);
    // Validity is compared first, so a missing value and an empty text are told apart.
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(value.toString(), expected.toString());
}

// Regression: an edit of the same length within the same moment was read from a stale cache.
void tst_VelmoServices::iniEditOfSameLengthIsSeenAtOnce()
{
    // Each pass writes a value of the same length right after the last read, so a check on length
    // and time alone would return the old value; every read must show the value just written.
    const QString strPath = RuRAV::KvDir::GetCurrentPath() + "/Edited.ini";
    for (const char* pValue : {"1", "0", "1", "0"}) {
        WriteFile(strPath, QByteArray("[Https]\nenable=") + pValue + "\n");
        QCOMPARE(CLocalIniFile::ReadValue("Https", "enable", "Edited.ini").toString(), QString(pValue));
    }
}

// The root is chosen in this order: the explicit SetSkinRoot value, then an existing folder named
// by PYRANDEL_SKIN_DIR, then "skin" in the working folder, then the built-in skin; each answer is
// an absolute path.
void tst_VelmoServices::skinRootOrder()
{
    QTemporaryDir dirEnv;
    QTemporaryDir dirSet;
    // Clears any override first, so the environment variable is actually consulted.
    SetSkinRoot(QString());

    qputenv("PYRANDEL_SKIN_DIR", dirEnv.path().toUtf8());
    QCOMPARE(GetSkinRoot(), QDir(dirEnv.path()).absolutePath());

    // An explicit root wins over the environment.
    SetSkinRoot(dirSet.path());
    QCOMPARE(GetSkinRoot(), QDir(dirSet.path()).absolutePath());
    SetSkinRoot(QString());

    // A missing folder in the environment falls through to "skin" in the working folder.
    qputenv("PYRANDEL_SKIN_DIR", QByteArray("/nonexistent/skin"));
    // Made inside the temporary working folder and removed right after, so later tests see no
    // "skin" folder.
    QDir(RuRAV::KvDir::GetCurrentPath()).mkdir("skin");
    QCOMPARE(GetSkinRoot(), QDir(RuRAV::KvDir::GetCurrentPath() + "/skin").absolutePath());
    QDir(RuRAV::KvDir::GetCurrentPath() + "/skin").removeRecursively();

    // Last, the skin the library was built with, which holds the module's files.
    qunsetenv("PYRANDEL_SKIN_DIR");
    // With no variable and no local folder, the module's own sheet must still be found.
    QVERIFY(QFile::exists(GetSkinPath("PyrandelUI", "QPyrandelCtrl.qss")));
}

// An empty file name gives the module folder with a trailing slash, so appending a name gives the
// same path as asking for it directly: <root>/PyrandelUI/ + Pyrandel.png.
void tst_VelmoServices::skinPathOfFolderEndsWithSlash()
{
    QTemporaryDir dirSkin;
    SetSkinRoot(dirSkin.path());
    QCOMPARE(GetSkinPath("PyrandelUI", ""), dirSkin.path() + "/PyrandelUI/");
    QCOMPARE(GetSkinPath("PyrandelUI", "") + "Pyrandel.png", GetSkinPath("PyrandelUI", "Pyrandel.png"));
    SetSkinRoot(QString());
}

// Relative url() values, quoted or not, are rewritten as quoted paths under the sheet's folder,
// e.g. url(toolbar/close.png) becomes url("<dir>/toolbar/close.png"); resource (":/") and absolute
// URLs are left as written.
void tst_VelmoServices::styleSheetLoadsWithUrlsResolved()
{
    QTemporaryDir dirSkin;
    QDir().mkpath(dirSkin.filePath("QPlayerWnd"));
    const QString strPath = dirSkin.filePath("QPlayerWnd/VideoWndToolBar.qss");
    WriteFile(strPath, "#BTN_CLOSE { image: url(toolbar/close.png); }\n"
                       "#BTN_PIC { image: url(\"toolbar/pic.png\"); }\n"
                       "#BTN_LOCK { image: url(:/res/lock.png); }\n"
                       "#BTN_TALK { image: url(/abs/talk.png); }\n"
                       "QLabel { color: #ddd; } /* \xc3\xa4 */\n");
    QString strText;
    QVERIFY(loadStyleSheet(strPath, strText));
    const QString strDir = QFileInfo(strPath).absolutePath();
    // QVERIFY2 prints the loaded text, so a failed rewrite can be seen directly.
    QVERIFY2(strText.contains("url(\"" + strDir + "/toolbar/close.png\")"), qPrintable(strText));
    QVERIFY(strText.contains("url(\"" + strDir + "/toolbar/pic.png\")"));
    QVERIFY(strText.contains("url(:/res/lock.png)"));
    QVERIFY(strText.contains("url(/abs/talk.png)"));
    // The non-ASCII bytes in the CSS comment must come back as the same text QString::fromUtf8
    // gives.
    QVERIFY(strText.contains(QString::fromUtf8("\xc3\xa4")));
}

// On failure, whether from a missing file or an empty path, loadStyleSheet returns false and
// leaves the output string as it was.
void tst_VelmoServices::missingStyleSheetLeavesTextUntouched()
{
    QString strText = "kept";
    QVERIFY(!loadStyleSheet("/nonexistent/QPyrandelCtrl.qss", strText));
    QVERIFY(!loadStyleSheet(QString(), strText));
    QCOMPARE(strText, QString("kept"));
}

// An empty strAbsent means errorTexts checks for no absent text in that row.
void tst_VelmoServices::errorTexts_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<int>("nCode");
    QTest::addColumn<bool>("bWithCode");
    QTest::addColumn<QStringList>("listParts");
    QTest::addColumn<QString>("strAbsent");

    QTest::newRow("timeout with code") << "Failed to open audio" << -2 << true
                                       << QStringList{"Failed to open audio", "timed out", "-2"} << QString();
    QTest::newRow("without code") << "Failed to open audio" << -2 << false
                                  << QStringList{"Failed to open audio", "timed out"} << QString("-2");
    // With no text, the result holds the code's meaning and number, and the test expects no colon
    // in it.
    QTest::newRow("empty text gives the meaning")
        << "" << 401 << true << QStringList{"Not authorized", "401"} << QString(":");
    QTest::newRow("not found") << "Camera [Gate] Lock video failed" << 404 << true
                               << QStringList{"Camera [Gate] Lock video failed", "Not found", "404"} << QString();
    // Only the meaning and the code are listed, but errorTexts still checks that the result starts
    // with the given text.
    QTest::newRow("refused") << "Capture Picture Failed" << -3 << true << QStringList{"Refused", "-3"} << QString();
    // A code outside the known ones gives "Unknown error" together with its number.
    QTest::newRow("unknown code") << "Start Remote Record Failed" << 101850 << true
                                  << QStringList{"Unknown error", "101850"} << QString();
}

void tst_VelmoServices::errorTexts()
{
    QFETCH(QString, strText);
    QFETCH(int, nCode);
    QFETCH(bool, bWithCode);
    QFETCH(QStringList, listParts);
    QFETCH(QString, strAbsent);

    const QString strResult = CErrorCode::GetErrorCodeInfo(strText, nCode, bWithCode, false);
    for (const QString& strPart : listParts)
        QVERIFY2(strResult.contains(strPart), qPrintable(strResult));
    if (!strAbsent.isEmpty())
        QVERIFY2(!strResult.contains(strAbsent), qPrintable(strResult));
    // The given text always leads the result; with an empty text this check passes trivially.
    QVERIFY(strResult.startsWith(strText));
}

// PostEvent queues the event instead of calling the slot, so receivers run later in the event loop
// of the test's thread, even when the post comes from a plain std::thread, and events arrive in
// the order posted.
void tst_VelmoServices::pluginEventsArriveQueuedOnGuiThread()
{
    CUIPluginMessage& message = RuRAV::KvSingleton<CUIPluginMessage>::Instance();
    QCOMPARE(&RuRAV::KvSingleton<CUIPluginMessage>::Instance(), &message);
    QList<PluginMsg_Param> listReceived;
    QList<QThread*> listThread;
    // With this object as context, the lambda runs in the test object's thread, whatever thread
    // posts.
    QMetaObject::Connection connection = connect(&message, &CUIPluginMessage::SignalPluginEvent, this,
                                                 [&](const PluginMsg_Param& param) {
                                                     listReceived << param;
                                                     listThread << QThread::currentThread();
                                                 });

    PluginMsg_Param param;
    param.nMsgType = 155;
    param.strSender = "PyrandelUI";
    param.value = QVariantList{"ch1", QString()};
    message.PostEvent(param);
    QVERIFY(listReceived.isEmpty()); // never on the sender's stack

    // Joined before waiting, so both events are queued before the event loop runs.
    std::thread worker([&message]() {
        PluginMsg_Param other;
        other.nMsgType = 162;
        message.PostEvent(other);
    });
    worker.join();

    // QTRY_COMPARE keeps running the event loop until its timeout, and that is what delivers the
    // queued events.
    QTRY_COMPARE(listReceived.size(), 2);
    QCOMPARE(listReceived.at(0).nMsgType, 155);
    QCOMPARE(listReceived.at(0).value.toList().value(0).toString(), QString("ch1"));
    QCOMPARE(listReceived.at(1).nMsgType, 162);
    QCOMPARE(listThread.at(1), QThread::currentThread());
    // Needed because the lambda captures locals by reference while the singleton outlives this
    // test.
    disconnect(connection);
}

// The shared layout starts as a 2×2 grid with four cells; once a cell list is set, the count
// follows that list, 2 here, not 3 × 3 = 9.
void tst_VelmoServices::smartLayoutStartsTwoByTwo()
{
    CSmartWndLayout* pLayout = CSmartWndLayout::instance();
    QCOMPARE(pLayout, CSmartWndLayout::instance());
    QCOMPARE(pLayout->GetSplitInfo().nRows, 2);
    QCOMPARE(pLayout->GetSplitInfo().nCols, 2);
    QCOMPARE(pLayout->GetSplitInfo().GetCellCount(), 4);

    tagSplitInfo info;
    info.nRows = 3;
    info.nCols = 3;
    // The first rectangle spans a 2×2 block of grid cells, the second one single cell.
    info.listCell = {QRect(0, 0, 2, 2), QRect(2, 0, 1, 1)};
    pLayout->SetSplitInfo(info);
    QCOMPARE(pLayout->GetSplitInfoPtr()->GetCellCount(), 2);
    // Puts the shared singleton back to a 2×2 grid with an empty cell list.
    pLayout->SetSplitInfo(tagSplitInfo{2, 2, {}});
}

PYRANDEL_QTEST_MAIN(tst_VelmoServices)
#include "tst_VelmoServices.moc"
