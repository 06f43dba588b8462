// The default skin holds every file the module and the kit ask GetSkinPath for, each one loadable, and the
// style sheets style the widgets they name.
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

#include "QtTestMain.h"
#include "velmo/VelmoSkin.h"

using namespace Velmo;

// Test class for the default skin. Each private slot is a Qt Test function; those ending in _data
// fill the table that the function of the same name without the suffix reads row by row through
// QFETCH. initTestCase runs once before all of them, so every later GetSkinPath and GetSkinRoot
// call sees the root it settles.
class tst_DefaultSkin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictureLoads_data();
    void pictureLoads();
    void styleSheetLoads_data();
    void styleSheetLoads();
    void pageSheetStylesTheTree();
    void toolbarSheetGivesEveryButtonAnIcon();
    void skinStaysSmall();
};

void tst_DefaultSkin::initTestCase()
{
    // Removes PYRANDEL_SKIN_DIR from the process environment and resets the root before the first
    // lookup. The check fails with the root that GetSkinRoot then reports, so a missing anchor
    // picture shows which folder was searched.
    qunsetenv("PYRANDEL_SKIN_DIR");
    SetSkinRoot(QString());
    QVERIFY2(QFile::exists(GetSkinPath("PyrandelUI", "Pyrandel.png")), qPrintable(GetSkinRoot()));
}

void tst_DefaultSkin::pictureLoads_data()
{
    QTest::addColumn<QString>("strFolder");
    QTest::addColumn<QString>("strFile");

    // Each row is named folder/file, e.g. "PyrandelUI/Pyrandel.png", so a failing row names the
    // exact picture. The upper-case .PNG entry is passed through exactly as written.
    const QStringList listPyrandel{"Pyrandel.png", "Pyrandel_01.png", "BTN_TOOLBAR_PYRANDEL_MENU.png",
                                   "exception_pic_default.png", "pic_no_exception.PNG"};
    for (const QString& strFile : listPyrandel)
        QTest::newRow(qPrintable("PyrandelUI/" + strFile)) << "PyrandelUI" << strFile;

    // Entries with a fisheye/ prefix go in as the file argument of GetSkinPath, so the lookup must
    // reach a subfolder of QPlayerWnd as well as the folder itself.
    const QStringList listMenu{"StopNormal.svg",
                               "CloseNormal.svg",
                               "AudioOnPress.svg",
                               "AudioOffNormal.svg",
                               "Talking.svg",
                               "TalkNormal.svg",
                               "Recording.svg",
                               "RecordNormal.svg",
                               "remotevideorecording.svg",
                               "remotevideo-n.svg",
                               "SnapNormal.svg",
                               "SnapLinkCase.svg",
                               "captures-n.svg",
                               "supervise-n.svg",
                               "AlarmNormal.svg",
                               "VideoAdjustNormal.svg",
                               "FullScreenNormal.svg",
                               "PlayBackNormal.svg",
                               "fisheye/fisheye_menu_c.svg",
                               "fisheye/fisheye_fit_wall_c.svg",
                               "fisheye/fisheye_fit_wall_n.svg",
                               "fisheye/fisheye_fit_top_c.svg",
                               "fisheye/fisheye_fit_top_n.svg",
                               "fisheye/fisheye_fit_terra_c.svg",
                               "fisheye/fisheye_fit_terra_n.svg"};
    for (const QString& strFile : listMenu)
        QTest::newRow(qPrintable("QPlayerWnd/" + strFile)) << "QPlayerWnd" << strFile;

    const QStringList listCommon{"tree_device_online.png",
                                 "tree_device_offline.png",
                                 "tree_channel_online.png",
                                 "tree_channel_offline.png",
                                 "tree_channel_previewing.png",
                                 "dialog_close.png",
                                 "notify_text.png",
                                 "notify_picture.png",
                                 "notify_record.png",
                                 "msgbox_info.png",
                                 "search.png"};
    for (const QString& strFile : listCommon)
        QTest::newRow(qPrintable("Common/" + strFile)) << "Common" << strFile;
}

void tst_DefaultSkin::pictureLoads()
{
    QFETCH(QString, strFolder);
    QFETCH(QString, strFile);
    const QString strPath = GetSkinPath(strFolder, strFile);
    // The path goes into the failure message so a row shows where it looked.
    QVERIFY2(QFile::exists(strPath), qPrintable(strPath));

    // Only lower-case .svg names take this branch. The text check proves the file is an SVG
    // document even when the plugin is missing and the row is skipped below.
    if (strFile.endsWith(".svg")) {
        QFile file(strPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<svg"));
        // The SVG plugin is optional (the menu then shows no icon); say so rather than pass unseen.
        if (!QImageReader::supportedImageFormats().contains("svg"))
            QSKIP("Qt's SVG image plugin is not installed: the picture cannot be decoded here");
    }
    // On failure, the reader's errorString goes into the message next to the path, so a decode
    // problem is told apart from a missing file.
    QImageReader reader(strPath);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(strPath + ": " + reader.errorString()));
    // 12 by 12 pixels is the smallest size accepted, so a picture that decodes but is only a dot
    // or a sliver still fails.
    QVERIFY(image.width() >= 12 && image.height() >= 12);
}

void tst_DefaultSkin::styleSheetLoads_data()
{
    QTest::addColumn<QString>("strFolder");
    QTest::addColumn<QString>("strFile");

    // Row names are the sheet's base name and the file is that name plus .qss, e.g. row
    // QPyrandelCtrl reads PyrandelUI/QPyrandelCtrl.qss.
    for (const char* pName : {"QPyrandelCtrl", "QPyrandelAlarmPic", "QAlarmDetailInfoDlg", "QAlarmDealWithDlg"})
        QTest::newRow(pName) << "PyrandelUI" << QString(pName) + ".qss";
    // The same file name also lives in the QPyrandelCtrl folder. This row gets its own name so its
    // result can be told apart from the PyrandelUI row.
    QTest::newRow("QPyrandelCtrl/QPyrandelAlarmPic") << "QPyrandelCtrl"
                                                     << "QPyrandelAlarmPic.qss";
    for (const char* pName : {"QBasePlayWnd", "QRealMonitorWnd", "VideoWndToolBar", "QRealMonitorMenu",
                              "CSplitTraceMenuDlg", "CSaveTaskDlg"})
        QTest::newRow(pName) << "QPlayerWnd" << QString(pName) + ".qss";
    for (const char* pName : {"KvDialog", "KvMessageNotify"})
        QTest::newRow(pName) << "Common" << QString(pName) + ".qss";
}

namespace {
// A Qt message handler is a plain function pointer and cannot capture, so the warnings go into
// this file-level list, which is cleared at the start of each styleSheetLoads row.
QStringList g_listParseWarnings;

// While installed, it keeps only warnings whose text contains "Could not parse" and drops every
// other message, so a failing row prints just the sheet errors.
void CollectParseWarnings(QtMsgType eType, const QMessageLogContext&, const QString& strMessage)
{
    if (eType == QtWarningMsg && strMessage.contains("Could not parse"))
        g_listParseWarnings << strMessage;
}
} // namespace

void tst_DefaultSkin::styleSheetLoads()
{
    QFETCH(QString, strFolder);
    QFETCH(QString, strFile);
    QString strSheet;
    // loadStyleSheet reports success through its return value and fills strSheet. A sheet holding
    // only whitespace still fails the next check.
    QVERIFY2(loadStyleSheet(GetSkinPath(strFolder, strFile), strSheet), qPrintable(strFile));
    QVERIFY(!strSheet.trimmed().isEmpty());

    // The sheet parses when a widget of its name applies it.
    g_listParseWarnings.clear();
    // The previous handler is kept so it can be put back before any QVERIFY can return early from
    // the row and leave the collector installed.
    const QtMessageHandler previous = qInstallMessageHandler(CollectParseWarnings);
    QWidget widget;
    // The widget takes the sheet's base name, e.g. VideoWndToolBar for VideoWndToolBar.qss, so
    // rules keyed on that object name match it. The BTN_CLOSE child gives rules for that button a
    // widget to apply to.
    widget.setObjectName(QFileInfo(strFile).completeBaseName());
    auto* pChild = new QPushButton(&widget);
    pChild->setObjectName("BTN_CLOSE");
    widget.setStyleSheet(strSheet);
    // Polishing both widgets makes Qt parse and apply the sheet without showing anything; any
    // parse warnings are emitted during these calls.
    widget.ensurePolished();
    pChild->ensurePolished();
    qInstallMessageHandler(previous);
    QVERIFY2(g_listParseWarnings.isEmpty(), qPrintable(g_listParseWarnings.join('\n')));

    // Every picture a sheet names is in the skin.
    QRegularExpression reUrl("url\\(\"?([^\")]+)\"?\\)");
    auto it = reUrl.globalMatch(strSheet);
    while (it.hasNext()) {
        const QString strUrl = it.next().captured(1);
        QVERIFY2(QFile::exists(strUrl), qPrintable(strFile + " names " + strUrl));
    }
}

void tst_DefaultSkin::pageSheetStylesTheTree()
{
    QString strSheet;
    QVERIFY(loadStyleSheet(GetSkinPath("PyrandelUI", "QPyrandelCtrl.qss"), strSheet));
    QWidget page;
    page.setObjectName("QPyrandelCtrl");
    auto* pTree = new QTreeView(&page);
    pTree->setObjectName("DeviceTreeView");
    page.setStyleSheet(strSheet);
    // The page is shown and exposed so the sheet has been applied to the tree's palette before the
    // palette is read.
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Dark page, light text.
    QVERIFY(qGray(pTree->palette().color(QPalette::Base).rgb()) < 80);
    QVERIFY(qGray(pTree->palette().color(QPalette::Text).rgb()) > 160);
}

void tst_DefaultSkin::toolbarSheetGivesEveryButtonAnIcon()
{
    QString strSheet;
    QVERIFY(loadStyleSheet(GetSkinPath("QPlayerWnd", "VideoWndToolBar.qss"), strSheet));
    // Each of these 14 object names must appear after a # somewhere in the sheet text. This reads
    // the text only; no widget is built.
    for (const char* pName : {"BTN_CLOSE", "BTN_PICSEARCHTZ", "BTN_RECORD", "BTN_UPLOADWORKDESK", "BTN_PIC", "BTN_TALK",
                              "BTN_VOICE", "BTN_QUICKPLAY", "BTN_LOCK", "BTN_ALARMSEND", "BTN_OPENDOOR",
                              "BTN_CLOSEDOOR", "BTN_SHAREVIDEO", "BTN_VIEWOPERATION"})
        QVERIFY2(strSheet.contains(QString("#%1").arg(pName)), pName);
}

void tst_DefaultSkin::skinStaysSmall()
{
    qint64 nBytes = 0;
    // Walks every file under the skin root, subfolders included, and adds up the sizes reported by
    // QFileInfo.
    QDirIterator it(GetSkinRoot(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        nBytes += it.fileInfo().size();
    }
    // The limit is 1024 × 1024 = 1,048,576 bytes, and the total is printed on failure.
    QVERIFY2(nBytes < 1024 * 1024, qPrintable(QString::number(nBytes)));
}

PYRANDEL_QTEST_MAIN(tst_DefaultSkin)
#include "tst_DefaultSkin.moc"
