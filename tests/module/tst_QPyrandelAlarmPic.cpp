// The alarm strip: placeholder and spacer, which pictures are shown and in what order, double-clicks, deleting
// an alarm with its files, bad picture files, and the size of what a label keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include "CLogReader.h"
#include "kvl/DPrintLog.h"
#include "ui/QPyrandelAlarmPic.h"
#include "ui/QPyrandelDefine.h"

using namespace PyrandelUI;

namespace {

const int kOverTemperature = 15771;
const int kUnderTemperature = 5129;

// Builds an alarm with only its code and type set; every other field keeps AlarmInfo_t's default,
// so tests that need the type text, time or temperature set them themselves, as Described does.
AlarmInfo_t Alarm(const QString& strId, int nType = kOverTemperature)
{
    AlarmInfo_t alarm;
    alarm.strAlarmCode = strId;
    alarm.nAlarmType = nType;
    return alarm;
}

// Draws the test picture: a solid fill of (40, 60, 90) with a white ellipse over the middle half
// of each side, so corners and edge midpoints carry the fill colour that later tests sample to
// tell a snapshot from a placeholder or from letterbox bars; for 1920x1080 the ellipse spans x
// 480..1439 and y 270..809.
QImage Frame(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 60, 90));
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    painter.drawEllipse(
        image.rect().adjusted(size.width() / 4, size.height() / 4, -size.width() / 4, -size.height() / 4));
    return image;
}

using LogReader = PyrandelTest::CLogReader;

// Fixture: each test gets its own temporary directory for picture files, a 900x200 strip already
// on screen and m_log, whose Text() the tests search for lines the strip logged.
class AlarmPicTest : public ::testing::Test
{
protected:
    // The strip is exposed before any picture is added, so sizes, visibility and layout checks
    // below measure a laid-out widget; Settle then runs the events that showing posted.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_pStrip.reset(new QPyrandelAlarmPic(nullptr));
        m_pStrip->resize(900, 200);
        m_pStrip->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pStrip.get()));
        Settle();
    }

    // Runs posted events and the event loop three times, since handling one batch of layout or
    // resize events can post more before the row is in its final place.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    }

    // Saves a Frame of the given size and format into the temporary directory and returns its full
    // path; a failed save only records a failure, so the test goes on with the path.
    QString Picture(const QString& strName, const QSize& size = QSize(1920, 1080), const char* szFormat = "JPEG")
    {
        const QString strPath = m_dir.filePath(strName);
        EXPECT_TRUE(Frame(size).save(strPath, szFormat));
        return strPath;
    }

    // Writes the bytes exactly as given, with no check that they form a picture; the QFile closes
    // when it goes out of scope, so the bytes are on disk before the path is returned.
    QString RawFile(const QString& strName, const QByteArray& bytes)
    {
        const QString strPath = m_dir.filePath(strName);
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return strPath;
    }

    // Feeds one picture of one alarm through the strip's add slot, then settles so the row is laid
    // out before the caller inspects it.
    void Add(const QString& strId, const QString& strPath, int nType = kOverTemperature)
    {
        AlarmInfo_t alarm = Alarm(strId, nType);
        m_pStrip->OnAddAlarmPic(&alarm, strPath);
        Settle();
    }

    // The picture labels the strip shows, left to right as the operator sees them.
    std::vector<QLabel*> Row() const
    {
        // Labels hidden inside m_wgExceptionPic are left out, and the rest are ordered by where
        // they stand, not by the order in which they were created.
        auto* pPictures = m_pStrip->findChild<QWidget*>("m_wgExceptionPic");
        std::vector<QLabel*> vec;
        for (QLabel* pLabel : pPictures->findChildren<QLabel*>()) {
            if (pLabel->isVisibleTo(pPictures))
                vec.push_back(pLabel);
        }
        // Each left edge is mapped into m_wgExceptionPic, so labels nested in other widgets still
        // compare in the same coordinates.
        std::sort(vec.begin(), vec.end(), [pPictures](QLabel* pA, QLabel* pB) {
            return pA->mapTo(pPictures, QPoint()).x() < pB->mapTo(pPictures, QPoint()).x();
        });
        return vec;
    }

    // Looks only at the direct items of horizontalLayout_2 and returns false if that layout is
    // missing; tests expect a spacer beside real tiles and none while the placeholder fills the
    // view.
    bool HasSpacer() const
    {
        auto* pOuter = m_pStrip->findChild<QHBoxLayout*>("horizontalLayout_2");
        for (int i = 0; pOuter && i < pOuter->count(); ++i) {
            if (pOuter->itemAt(i)->spacerItem())
                return true;
        }
        return false;
    }

    QScrollArea* ScrollArea() const { return m_pStrip->findChild<QScrollArea*>("scrollArea"); }

    // The alarm id each label of the row opens, left to right ("" for a label that opens nothing).
    QStringList OpenedIds() const
    {
        QStringList list;
        // One spy serves all labels: comparing its count before and after each double-click tells
        // whether that label emitted, so a row holding only the placeholder gives a list with one
        // empty string.
        QSignalSpy spy(m_pStrip.get(), SIGNAL(sgnOpenAlarmDetail(QString)));
        for (QLabel* pLabel : Row()) {
            const int nBefore = spy.count();
            QTest::mouseDClick(pLabel, Qt::LeftButton);
            list << (spy.count() > nBefore ? spy.last().at(0).toString() : QString());
        }
        return list;
    }

    // The pictures stand side by side from the left edge, as high as the row, the newest in sight.
    void ExpectRowPacked() const
    {
        auto* pPictures = m_pStrip->findChild<QWidget*>("m_wgExceptionPic");
        const int nRowHeight = m_pStrip->findChild<QWidget*>("scrollAreaWidgetContents")->height();
        // nX is where the next label has to start: a label at x 0 that is 350 wide has right()
        // 349, so the next one is expected at 350, leaving no gap.
        int nX = 0;
        for (QLabel* pLabel : Row()) {
            const QRect rect(pLabel->mapTo(pPictures, QPoint()), pLabel->size());
            EXPECT_EQ(rect.x(), nX);
            EXPECT_EQ(rect.y(), 0);
            EXPECT_EQ(rect.height(), nRowHeight);
            // A tile is at most 350 wide; KeptPixmapTest checks the same cap.
            EXPECT_LE(rect.width(), 350);
            nX = rect.right() + 1;
        }
        // The front label is the newest; an empty visibleRegion means it lies wholly outside the
        // viewport.
        if (!Row().empty() && Row().front()->visibleRegion().isEmpty()) {
            // Held still after the test's own clicks: then the mark announces what came in out of sight.
            auto* pMark = m_pStrip->findChild<QWidget*>("m_btnNewAlarms");
            EXPECT_TRUE(pMark && pMark->isVisible()) << "the newest picture is out of sight unannounced";
        }
    }

    // An empty strip shows exactly one label: the placeholder picture, as wide as the scroll area
    // less 6, with no spacer beside it, and a double-click on it opens no alarm.
    void ExpectPlaceholderOnly() const
    {
        const auto vecRow = Row();
        ASSERT_EQ(vecRow.size(), 1u);
        EXPECT_FALSE(vecRow[0]->pixmap(Qt::ReturnByValue).isNull()) << "placeholder picture not loaded";
        EXPECT_EQ(vecRow[0]->width(), ScrollArea()->width() - 6);
        EXPECT_FALSE(HasSpacer());
        EXPECT_EQ(OpenedIds(), QStringList{QString()});
    }

    // Members are destroyed in reverse order, so the strip goes before the directory its pictures
    // live in, and m_log goes first.
    QTemporaryDir m_dir;
    // A unique_ptr lets a test destroy the strip or replace it by one that was never shown.
    std::unique_ptr<QPyrandelAlarmPic> m_pStrip;
    LogReader m_log;
};

// The helpers here find children by these names, so a renamed child in the form breaks them all,
// not only this test.
TEST_F(AlarmPicTest, NewStripShowsOnlyThePlaceholderInItsForm)
{
    ExpectPlaceholderOnly();
    EXPECT_EQ(m_pStrip->objectName(), "QPyrandelAlarmPic");
    EXPECT_EQ(m_pStrip->maximumHeight(), 200);
    for (const char* szName :
         {"m_wgInfoArea", "m_lableExPic", "scrollArea", "scrollAreaWidgetContents", "m_wgExceptionPic"})
        EXPECT_NE(m_pStrip->findChild<QWidget*>(szName), nullptr) << szName;
    auto* pTitle = m_pStrip->findChild<QLabel*>("m_lableExPic");
    ASSERT_NE(pTitle, nullptr);
    EXPECT_EQ(pTitle->text(), "exception pic");
    EXPECT_EQ(m_pStrip->findChild<QWidget*>("m_wgInfoArea")->height(), 28);
    EXPECT_EQ(ScrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(m_pStrip->findChild<QWidget*>("scrollAreaWidgetContents")->height(), ScrollArea()->height() - 5);
}

// One way an add has to be ignored: a null alarm, the type to give the alarm, or an empty path;
// szName becomes the test name's suffix.
struct IgnoredAdd
{
    const char* szName;
    bool bNullAlarm;
    int nType;
    bool bEmptyPath;
};

class IgnoredAddTest : public AlarmPicTest, public ::testing::WithParamInterface<IgnoredAdd>
{};

// Whatever is wrong with the alarm, its type or its path, the strip keeps only its placeholder.
TEST_P(IgnoredAddTest, AddsNothing)
{
    const IgnoredAdd& row = GetParam();
    // With bEmptyPath the path is a null QString; otherwise a valid JPEG, so only the row's own
    // fault can keep the picture out.
    const QString strPath = row.bEmptyPath ? QString() : Picture("valid.jpg");
    AlarmInfo_t alarm = Alarm("A", row.nType);
    m_pStrip->OnAddAlarmPic(row.bNullAlarm ? nullptr : &alarm, strPath);
    Settle();
    ExpectPlaceholderOnly();
}

// The lambda turns each row's szName into the test name, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(Rows, IgnoredAddTest,
                         ::testing::Values(IgnoredAdd{"OtherAlarmType", false, 5130, false},
                                           IgnoredAdd{"TypeZero", false, 0, false},
                                           IgnoredAdd{"EmptyPath", false, kOverTemperature, true},
                                           IgnoredAdd{"NullAlarm", true, kOverTemperature, false}),
                         [](const ::testing::TestParamInfo<IgnoredAdd>& caseInfo) {
                             return std::string(caseInfo.param.szName);
                         });

// Two pictures of one alarm make two labels, each opening that alarm on a double-click, while a
// single click emits nothing; the log records the first and the second picture path.
TEST_F(AlarmPicTest, BothPicturesOfAnAlarmOpenItOnDoubleClickOnly)
{
    Add("A", Picture("a1.jpg"));
    // The type is passed explicitly but equals the default, so both pictures belong to one
    // over-temperature alarm.
    Add("A", Picture("a2.jpg"), kOverTemperature);
    const auto vecRow = Row();
    ASSERT_EQ(vecRow.size(), 2u);
    // Once real tiles stand in the row, the spacer takes the room the placeholder filled.
    EXPECT_TRUE(HasSpacer());

    QSignalSpy spy(m_pStrip.get(), SIGNAL(sgnOpenAlarmDetail(QString)));
    for (QLabel* pLabel : vecRow)
        QTest::mouseClick(pLabel, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0) << "a single click must not open the alarm";
    EXPECT_EQ(OpenedIds(), (QStringList{"A", "A"}));

    const QString strLog = m_log.Text();
    EXPECT_TRUE(strLog.contains(QString::fromUtf8("第一张图片路径：%1").arg(m_dir.filePath("a1.jpg"))))
        << qPrintable(strLog);
    EXPECT_TRUE(strLog.contains(QString::fromUtf8("第二张图片路径：%1").arg(m_dir.filePath("a2.jpg"))));
    EXPECT_TRUE(strLog.contains("DblClick JumpToException alarmId=A"));
}

// A, B and C arrive in that order, B of the under-temperature type; the newest goes to the left,
// so the row reads C, B, A.
TEST_F(AlarmPicTest, NewestAlarmStandsAtTheLeft)
{
    Add("A", Picture("a.jpg"));
    Add("B", Picture("b.jpg"), kUnderTemperature);
    Add("C", Picture("c.jpg"));
    EXPECT_EQ(OpenedIds(), (QStringList{"C", "B", "A"}));
    ExpectRowPacked();

    // A lower strip: the pictures follow the row's height and keep their width.
    m_pStrip->resize(m_pStrip->width(), 150);
    // After the height drops from 200 to 150, the packing check is repeated against the new row
    // height.
    Settle();
    ExpectRowPacked();
    EXPECT_EQ(OpenedIds(), (QStringList{"C", "B", "A"}));
}

// Alarms keep arriving while the page is on another tab: the strip has never been shown yet.
TEST_F(AlarmPicTest, PicturesAddedBeforeTheStripIsShownAppearWhenItIs)
{
    // Replaces the fixture's shown strip with a new one that is sized but never shown, so both
    // adds reach a strip that has not been laid out.
    m_pStrip.reset(new QPyrandelAlarmPic(nullptr));
    m_pStrip->resize(900, 200);
    Add("A", Picture("a.jpg"));
    Add("B", Picture("b.jpg"));
    m_pStrip->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pStrip.get()));
    Settle();
    EXPECT_EQ(OpenedIds(), (QStringList{"B", "A"}));
    ExpectRowPacked();
    // Each kept pixmap matches its label's contents in device pixels, so it was scaled to the size
    // the label got once shown; contents 350x190 at a ratio of 2 give 700x380.
    for (QLabel* pLabel : Row()) {
        EXPECT_EQ(pLabel->pixmap(Qt::ReturnByValue).size(),
                  pLabel->contentsRect().size() * m_pStrip->devicePixelRatioF());
    }
}

// Far more pictures than fit in the view: they stay in order, side by side, while some leave from the middle.
TEST_F(AlarmPicTest, LongRowStaysInOrderWhileAlarmsLeave)
{
    // One 640x360 picture is copied under each alarm's own name, since deleting an alarm removes
    // its files and no two alarms may share one.
    const QString strPicture = Picture("shared.jpg", QSize(640, 360));
    QStringList listExpected;
    for (int i = 0; i < 150; ++i) {
        const QString strId = QString("N%1").arg(i);
        const QString strPath = m_dir.filePath(strId + ".jpg");
        ASSERT_TRUE(QFile::copy(strPicture, strPath));
        // Types alternate: even i is under-temperature and odd i is over-temperature.
        Add(strId, strPath, i % 2 ? kOverTemperature : kUnderTemperature);
        // prepend mirrors newest-at-left: after N0, N1 and N2 the list reads N2, N1, N0.
        listExpected.prepend(strId);
    }
    EXPECT_EQ(OpenedIds(), listExpected);
    ExpectRowPacked();

    // Deletes every third alarm outside 40..79: 50 multiples of 3 lie below 150, 13 of them inside
    // that range, so 37 go here; the next loop removes 40 more, leaving 73 of 150.
    for (int i = 0; i < 150; i += 3) {
        if (i >= 40 && i < 80)
            continue;
        m_pStrip->OnDeleteAlarmPic(QString("N%1").arg(i));
        // removeOne takes the id out of the expected list without changing the order of the rest.
        listExpected.removeOne(QString("N%1").arg(i));
    }
    for (int i = 40; i < 80; ++i) { // whole pages of the row
        m_pStrip->OnDeleteAlarmPic(QString("N%1").arg(i));
        listExpected.removeOne(QString("N%1").arg(i));
    }
    Settle();
    EXPECT_EQ(OpenedIds(), listExpected);
    ExpectRowPacked();

    // A new alarm after the deletions still lands leftmost, ahead of the 73 survivors.
    Add("Latest", Picture("latest.jpg"));
    listExpected.prepend("Latest");
    EXPECT_EQ(OpenedIds(), listExpected);
    ExpectRowPacked();
}

// ---- Under the operator's hand ----

class HoldStillTest : public AlarmPicTest
{
protected:
    // Starts each test with eight tiles, H0 to H7, all copies of one 640x360 picture.
    void SetUp() override
    {
        AlarmPicTest::SetUp();
        m_strPicture = Picture("shared.jpg", QSize(640, 360));
        for (int i = 0; i < 8; ++i)
            AddNext();
    }

    // Each call copies the shared picture under the next id H<n>, so m_nNext - 1 is the newest
    // alarm's number, 7 right after SetUp.
    void AddNext()
    {
        const QString strId = QString("H%1").arg(m_nNext++);
        const QString strPath = m_dir.filePath(strId + ".jpg");
        ASSERT_TRUE(QFile::copy(m_strPicture, strPath));
        Add(strId, strPath);
    }

    QWidget* Viewport() const { return ScrollArea()->viewport(); }
    QScrollBar* Bar() const { return ScrollArea()->horizontalScrollBar(); }

    // childAt returns the topmost widget at that point of the strip; the cast gives null when no
    // label is there, such as over the spacer.
    QLabel* LabelAt(const QPoint& ptViewport) const
    {
        return qobject_cast<QLabel*>(m_pStrip->childAt(Viewport()->mapTo(m_pStrip.get(), ptViewport)));
    }

    // The alarm a double-click at this point of the viewport opens, as a hand would do it.
    QString AlarmAt(const QPoint& ptViewport) const
    {
        // The point goes from viewport to strip coordinates and then into the label's own, so the
        // double-click lands where a hand at that spot would press.
        const QPoint ptStrip = Viewport()->mapTo(m_pStrip.get(), ptViewport);
        QWidget* pChild = m_pStrip->childAt(ptStrip);
        auto* pLabel = qobject_cast<QLabel*>(pChild);
        if (!pLabel)
            return QString();
        QSignalSpy spy(m_pStrip.get(), SIGNAL(sgnOpenAlarmDetail(QString)));
        QTest::mouseDClick(pLabel, Qt::LeftButton, Qt::NoModifier, pLabel->mapFrom(m_pStrip.get(), ptStrip));
        return spy.isEmpty() ? QString() : spy.last().at(0).toString();
    }

    // Moves the pointer to the viewport point and sends Enter straight to the strip, so the strip
    // sees a pointer over it; PointerOut sends the matching Leave.
    void PointerIn(const QPoint& ptViewport)
    {
        QTest::mouseMove(Viewport(), ptViewport);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(m_pStrip.get(), &enter);
        Settle();
    }

    void PointerOut()
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(m_pStrip.get(), &leave);
        Settle();
    }

    // Looked up by name; null if the strip has no m_btnNewAlarms button.
    QPushButton* Mark() const { return m_pStrip->findChild<QPushButton*>("m_btnNewAlarms"); }

    QString m_strPicture;
    int m_nNext = 0;
};

// One way the operator holds the row still; szName names the test case.
struct HoldCase
{
    const char* szName;
    int nHow; // 0 pointer over the strip, 1 a click a moment ago, 2 scrolled away from the newest end
};

class HoldStillCaseTest : public HoldStillTest, public ::testing::WithParamInterface<HoldCase>
{};

TEST_P(HoldStillCaseTest, TheTileUnderAPointStaysTheSameAlarmWhileAlarmsArrive)
{
    // The viewport's centre both sets up the hold and is the point whose tile is checked
    // afterwards.
    const QPoint pt(Viewport()->width() / 2, Viewport()->height() / 2);
    switch (GetParam().nHow) {
    case 0: PointerIn(pt); break;
    case 1: {
        auto* pLabel = qobject_cast<QLabel*>(m_pStrip->childAt(Viewport()->mapTo(m_pStrip.get(), pt)));
        ASSERT_NE(pLabel, nullptr);
        QTest::mouseClick(pLabel, Qt::LeftButton); // the first click of a double-click, then the hand moves
        // The pointer leaves right after the click, so only the recent click, not hovering, holds
        // the row.
        PointerOut();
        break;
    }
    default:
        // Scrolls 400 pixels towards the older alarms, away from the newest end at 0.
        Bar()->setValue(400);
        Settle();
        break;
    }
    // Looked at without clicking: a click would itself hold the row still.
    const int nValueBefore = Bar()->value();
    QLabel* pBefore = LabelAt(pt);
    ASSERT_NE(pBefore, nullptr);
    // Each new tile goes in at the left and widens the row; for the same label to stay under pt,
    // the scroll value has to grow by each new tile's width, which the check after the loop
    // confirms.
    for (int i = 0; i < 3; ++i) {
        AddNext();
        EXPECT_EQ(LabelAt(pt), pBefore) << "after alarm " << i;
    }
    EXPECT_GT(Bar()->value(), nValueBefore);
    // The three alarms that came in while the row was held count as unseen, and the mark announces
    // them.
    EXPECT_EQ(m_pStrip->GetUnseenCount(), 3);
    ASSERT_NE(Mark(), nullptr);
    EXPECT_TRUE(Mark()->isVisible());
    // A double-click at the held point still opens an alarm after all the inserts.
    EXPECT_FALSE(AlarmAt(pt).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, HoldStillCaseTest,
                         ::testing::Values(HoldCase{"PointerOver", 0}, HoldCase{"JustClicked", 1},
                                           HoldCase{"ScrolledAway", 2}),
                         [](const ::testing::TestParamInfo<HoldCase>& caseInfo) {
                             return std::string(caseInfo.param.szName);
                         });

// With no pointer over the strip, no recent click and the bar at 0, a new alarm keeps the bar at 0
// and its tile, H8, stands at x 5, so nothing counts as unseen and the mark stays hidden.
TEST_F(HoldStillTest, AtTheNewestEndWithoutAHandTheNewestComesIntoView)
{
    PointerOut();
    AddNext();
    EXPECT_EQ(Bar()->value(), 0);
    EXPECT_EQ(AlarmAt(QPoint(5, Viewport()->height() / 2)), QString("H%1").arg(m_nNext - 1));
    EXPECT_EQ(m_pStrip->GetUnseenCount(), 0);
    EXPECT_FALSE(Mark()->isVisible());
}

TEST_F(HoldStillTest, TheMarkCountsUnseenAlarmsAndScrollsBackWhenClicked)
{
    PointerOut();
    // Moves to the oldest end, the bar's maximum, so the next alarms arrive out of sight.
    Bar()->setValue(Bar()->maximum());
    Settle();
    EXPECT_FALSE(Mark()->isVisible());
    AddNext();
    AddNext();
    AddNext();
    // A second picture of an alarm already counted is no new alarm.
    Add(QString("H%1").arg(m_nNext - 1), Picture("second.jpg", QSize(640, 360)));
    // The three new alarms are H8 to H10; the second picture of H10 keeps the count at 3, not 4.
    EXPECT_EQ(m_pStrip->GetUnseenCount(), 3);
    ASSERT_TRUE(Mark()->isVisible());
    // The text begins with the count; "3 new alarm" matches a singular or a plural ending.
    EXPECT_TRUE(Mark()->text().startsWith("3 new alarm")) << qPrintable(Mark()->text());

    // A click on the mark brings the bar back to 0, clears the count, hides the mark and puts the
    // newest alarm leftmost.
    QTest::mouseClick(Mark(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(Bar()->value(), 0);
    EXPECT_FALSE(Mark()->isVisible());
    EXPECT_EQ(m_pStrip->GetUnseenCount(), 0);
    EXPECT_EQ(AlarmAt(QPoint(5, Viewport()->height() / 2)), QString("H%1").arg(m_nNext - 1));
}

TEST_F(HoldStillTest, TheWheelScrollsTheRowSideways)
{
    const QPoint pt(Viewport()->width() / 2, Viewport()->height() / 2);
    ASSERT_EQ(Bar()->value(), 0);
    // Sends a purely vertical wheel turn to the viewport; angleDelta is (0, nDeltaY) and
    // pixelDelta is empty, and -120 is one notch towards the user.
    auto wheel = [&](int nDeltaY) {
        QWheelEvent event(QPointF(pt), QPointF(Viewport()->mapToGlobal(pt)), QPoint(), QPoint(0, nDeltaY), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Viewport(), &event);
        Settle();
    };
    wheel(-120);
    const int nOneNotch = Bar()->value();
    EXPECT_GT(nOneNotch, 0) << "a wheel turn towards the user scrolls to older alarms";
    wheel(-240);
    // Steps add up linearly: if one notch moved 60 pixels, two more give 180; the 360 turn then
    // takes all 180 back to 0.
    EXPECT_EQ(Bar()->value(), 3 * nOneNotch);
    wheel(360);
    EXPECT_EQ(Bar()->value(), 0);
}

// A long shift keeps thousands of tiles: only those near the view hold decoded pixels, the others get their
// picture back from its compressed form when the operator scrolls to them.
TEST_F(HoldStillTest, OnlyTilesNearTheViewHoldTheirPixels)
{
    const qreal dDpr = m_pStrip->devicePixelRatioF();
    // The rightmost label is the oldest, H0; its pixels are captured while only eight tiles exist
    // and it still holds them.
    QLabel* pOldest = Row().back();
    const QImage imageOldest = pOldest->pixmap(Qt::ReturnByValue).toImage();
    ASSERT_FALSE(imageOldest.isNull());
    for (int i = 0; i < 40; ++i)
        AddNext();
    ASSERT_EQ(Bar()->value(), 0);
    // Adding 40 tiles keeps the same label object at the end, so pOldest can be checked again
    // later.
    ASSERT_EQ(Row().back(), pOldest);
    ASSERT_GT(Bar()->maximum(), 4 * Viewport()->width()) << "the row is too short to leave tiles far out of view";
    QLabel* pNewest = Row().front();
    EXPECT_FALSE(pNewest->pixmap(Qt::ReturnByValue).isNull());
    // A null pixmap means the label has dropped its decoded pixels.
    EXPECT_TRUE(pOldest->pixmap(Qt::ReturnByValue).isNull()) << "a tile far out of view keeps its pixels";

    Bar()->setValue(Bar()->maximum());
    Settle();
    const QImage imageBack = pOldest->pixmap(Qt::ReturnByValue).toImage();
    ASSERT_FALSE(imageBack.isNull()) << "a tile scrolled into view shows no picture";
    // The restored picture is rescaled to the label's contents in device pixels, the same size it
    // had before it was dropped.
    EXPECT_EQ(imageBack.size(), pOldest->contentsRect().size() * dDpr);
    EXPECT_EQ(imageBack.size(), imageOldest.size());
    // The same picture, up to what compression changes.
    for (const QPoint& pt : {QPoint(imageBack.width() / 2, imageBack.height() / 2), QPoint(3, 3)}) {
        const QColor colorWas = imageOldest.pixelColor(pt);
        const QColor colorNow = imageBack.pixelColor(pt);
        // The summed red, green and blue differences at the white centre and the fill-coloured
        // corner stay within 30.
        EXPECT_LE(qAbs(colorWas.red() - colorNow.red()) + qAbs(colorWas.green() - colorNow.green())
                      + qAbs(colorWas.blue() - colorNow.blue()),
                  30)
            << pt.x() << "," << pt.y();
    }
    // After scrolling to the oldest end, the newest tile is now the one far away, and it drops its
    // pixels in turn.
    EXPECT_TRUE(pNewest->pixmap(Qt::ReturnByValue).isNull()) << "the newest tile, now far away, keeps its pixels";

    Bar()->setValue(0);
    Settle();
    EXPECT_FALSE(pNewest->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(AlarmAt(QPoint(5, Viewport()->height() / 2)), QString("H%1").arg(m_nNext - 1));
}

// The parameter is how many pictures alarm X gets, 1 to 4.
class DeleteAlarmTest : public AlarmPicTest, public ::testing::WithParamInterface<int>
{};

TEST_P(DeleteAlarmTest, RemovesEveryLabelAndFileOfTheAlarm)
{
    const int nPictures = GetParam();
    QStringList listFiles;
    // X's pictures sit between an older and a newer alarm, so removing them leaves neighbours on
    // both sides to close up.
    Add("Older", Picture("older.jpg"));
    for (int i = 0; i < nPictures; ++i) {
        listFiles << Picture(QString("x%1.jpg").arg(i));
        Add("X", listFiles.last());
    }
    Add("Newer", Picture("newer.jpg"));
    ASSERT_EQ(Row().size(), static_cast<size_t>(nPictures + 2));

    // An id the strip does not hold changes nothing.
    m_pStrip->OnDeleteAlarmPic("unknown");
    Settle();
    EXPECT_EQ(Row().size(), static_cast<size_t>(nPictures + 2));

    // Deleting X removes each of its labels and picture files, leaves other alarms' files and logs
    // the alarm id.
    m_pStrip->OnDeleteAlarmPic("X");
    Settle();
    EXPECT_EQ(OpenedIds(), (QStringList{"Newer", "Older"})) << "a label of X was left behind";
    ExpectRowPacked();
    for (const QString& strFile : listFiles)
        EXPECT_FALSE(QFile::exists(strFile)) << qPrintable(strFile);
    EXPECT_TRUE(QFile::exists(m_dir.filePath("older.jpg")));
    EXPECT_TRUE(HasSpacer());
    EXPECT_TRUE(m_log.Text().contains("AlarmId=X"));

    m_pStrip->OnDeleteAlarmPic("Newer");
    Settle();
    EXPECT_EQ(OpenedIds(), QStringList{"Older"});
    ExpectRowPacked();
    // Deleting the last alarms removes their files too, and the placeholder returns in its
    // empty-strip form.
    m_pStrip->OnDeleteAlarmPic("Older");
    Settle();
    EXPECT_FALSE(QFile::exists(m_dir.filePath("older.jpg")));
    EXPECT_FALSE(QFile::exists(m_dir.filePath("newer.jpg")));
    ExpectPlaceholderOnly();
}

INSTANTIATE_TEST_SUITE_P(Pictures, DeleteAlarmTest, ::testing::Values(1, 2, 3, 4));

// Only deleting an alarm removes its files; destroying the strip leaves a.jpg on disk.
TEST_F(AlarmPicTest, DestroyingTheStripKeepsThePictureFiles)
{
    Add("A", Picture("a.jpg"));
    m_pStrip.reset();
    EXPECT_TRUE(QFile::exists(m_dir.filePath("a.jpg")));
}

// One kind of file that does not decode; nKind picks how BadPath builds it.
struct BadFile
{
    const char* szName;
    int nKind; // 0 text, 1 empty, 2 JPEG cut before its picture data, 3 missing, 4 truncated PNG
};

class BadFileTest : public AlarmPicTest, public ::testing::WithParamInterface<BadFile>
{
protected:
    // Creates the file for this row's nKind and returns its path; nKind 3 returns a path that is
    // never written.
    QString BadPath()
    {
        switch (GetParam().nKind) {
        case 0: return RawFile("note.jpg", "this is not a picture\n");
        case 1: return RawFile("empty.jpg", QByteArray());
        case 2: {
            QFile file(Picture("whole.jpg"));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // FF DA is the JPEG start-of-scan marker; keeping only what precedes it leaves the
            // headers with no picture data.
            return RawFile("cut.jpg", bytes.left(bytes.indexOf("\xFF\xDA")));
        }
        case 3: return m_dir.filePath("never-downloaded.jpg");
        default: {
            QFile file(Picture("whole.png", QSize(640, 480), "PNG"));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // Keeps the first half of a 640x480 PNG.
            return RawFile("cut.png", bytes.left(bytes.size() / 2));
        }
        }
    }
};

// A picture that does not decode is logged and leaves no empty label; its alarm is still seen, as a
// placeholder tile, when it has no tile yet.
TEST_P(BadFileTest, LogsAndLeavesOnlyThePlaceholderTile)
{
    const QString strBad = BadPath();
    // The undecodable file still gives alarm A one tile that opens it, with the spacer beside it
    // and an error line in the log.
    Add("A", strBad);
    EXPECT_EQ(OpenedIds(), QStringList{"A"});
    EXPECT_TRUE(HasSpacer());
    EXPECT_TRUE(m_log.Text().contains("ERROR UI\\QPyrandelAlarmPic")) << qPrintable(m_log.Text());
    EXPECT_TRUE(m_log.Text().contains("OnAddAlarmPic: pic load fail"));

    // The same file as a later picture of a shown alarm leaves no empty label either.
    Add("B", Picture("b.jpg"));
    // B already has a tile from b.jpg, so the bad second picture adds nothing and the row stays B,
    // A.
    Add("B", strBad);
    EXPECT_EQ(OpenedIds(), (QStringList{"B", "A"}));
    // Deleting both alarms brings the strip back to its empty form.
    m_pStrip->OnDeleteAlarmPic("B");
    m_pStrip->OnDeleteAlarmPic("A");
    Settle();
    ExpectPlaceholderOnly();
}

INSTANTIATE_TEST_SUITE_P(Rows, BadFileTest,
                         ::testing::Values(BadFile{"NotAnImage", 0}, BadFile{"Empty", 1},
                                           BadFile{"JpegWithoutPictureData", 2}, BadFile{"Missing", 3},
                                           BadFile{"TruncatedPng", 4}),
                         [](const ::testing::TestParamInfo<BadFile>& caseInfo) {
                             return std::string(caseInfo.param.szName);
                         });

// Cameras leave out the end-of-image marker, and a download may end early: whatever Qt decodes is shown.
TEST_F(AlarmPicTest, JpegWithoutEndMarkerIsShown)
{
    QFile file(Picture("whole.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The saved JPEG ends with the FF D9 end-of-image marker, so dropping its last two bytes
    // removes exactly that marker.
    ASSERT_TRUE(bytes.endsWith("\xFF\xD9"));
    Add("NoMarker", RawFile("no-marker.jpg", bytes.left(bytes.size() - 2)));
    // The second file also lacks the marker but has 64 zero bytes after the picture data.
    Add("Trailing", RawFile("trailing.jpg", bytes.left(bytes.size() - 2) + QByteArray(64, '\0')));
    const auto vecRow = Row();
    ASSERT_EQ(vecRow.size(), 2u);
    for (QLabel* pLabel : vecRow) {
        // The snapshot itself, not the placeholder: its corner has the picture's colour.
        const QImage image = pLabel->pixmap(Qt::ReturnByValue).toImage();
        // Pixel (2, 2) lies in the fill corner, so within 12 per channel it matches Frame's (40,
        // 60, 90).
        const QColor color = image.pixelColor(2, 2);
        EXPECT_NEAR(color.red(), 40, 12);
        EXPECT_NEAR(color.green(), 60, 12);
        EXPECT_NEAR(color.blue(), 90, 12);
    }
}

// A JPEG header that claims a 60000 x 60000 picture is refused before decoding; its alarm is still seen.
TEST_F(AlarmPicTest, PictureBombIsRefusedBeforeDecoding)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Frame(QSize(16, 16)).save(&buffer, "JPEG"));
    const int nFrame = bytes.indexOf("\xFF\xC0"); // marker, length, precision, height, width
    ASSERT_GT(nFrame, 0);
    // After marker (2 bytes), length (2) and precision (1), the height starts at +5 and the width
    // at +7, each a 16-bit value set to the two bytes the inline comment gives as 60000.
    for (int nAt : {nFrame + 5, nFrame + 7}) {
        bytes[nAt] = static_cast<char>(0xEA); // 60000
        bytes[nAt + 1] = static_cast<char>(0x60);
    }
    // The picture is refused, but its alarm still gets a tile that opens it, and the log names the
    // size the header claims.
    Add("BOMB", RawFile("bomb.jpg", bytes));
    EXPECT_EQ(OpenedIds(), QStringList{"BOMB"});
    EXPECT_TRUE(m_log.Text().contains("OnAddAlarmPic: picture too large (60000x60000)")) << qPrintable(m_log.Text());
}

class PlaceholderTileTest : public AlarmPicTest
{
protected:
    // Fills in the type text, time and temperature that a placeholder tile draws; the type text is
    // used as it stands.
    static AlarmInfo_t Described(const QString& strId, const QString& strTemperature)
    {
        AlarmInfo_t alarm = Alarm(strId);
        alarm.strAlarmType = "Alarm Oevr Heating";
        alarm.strAlarmTime = "2026-12-13 04:05:06";
        alarm.strTemperature = strTemperature;
        return alarm;
    }

    // Takes the alarm by value, so callers may pass a temporary; its address is handed to the
    // slot.
    void AddPlaceholder(AlarmInfo_t alarm)
    {
        m_pStrip->OnAddAlarmPlaceholder(&alarm);
        Settle();
    }

    // Returns the label's pixmap as a QImage, so tiles can be compared pixel by pixel.
    static QImage Shown(QLabel* pLabel) { return pLabel->pixmap(Qt::ReturnByValue).toImage(); }
};

TEST_F(PlaceholderTileTest, ShowsTheAlarmsFactsAndOpensIt)
{
    AddPlaceholder(Described("A", "38.2"));
    AddPlaceholder(Described("B", "35.1"));
    AlarmInfo_t bare = Alarm("C");
    AddPlaceholder(bare);
    EXPECT_EQ(OpenedIds(), (QStringList{"C", "B", "A"}));
    EXPECT_TRUE(HasSpacer());
    EXPECT_TRUE(m_log.Text().contains("placeholder tile for alarmId=A"));
    const auto vecRow = Row();
    for (QLabel* pLabel : vecRow)
        EXPECT_FALSE(pLabel->pixmap(Qt::ReturnByValue).isNull());
    // The texts are drawn on the picture: alarms with other facts look different, the bare one differs again.
    EXPECT_NE(Shown(vecRow[2]), Shown(vecRow[1]));
    EXPECT_NE(Shown(vecRow[2]), Shown(vecRow[0]));
    EXPECT_NE(Shown(vecRow[1]), Shown(vecRow[0]));

    // Removing a placeholder tile closes the gap as removing a picture tile does.
    m_pStrip->OnDeleteAlarmPic("B");
    Settle();
    EXPECT_EQ(OpenedIds(), (QStringList{"C", "A"}));
    ExpectRowPacked();
    m_pStrip->OnDeleteAlarmPic("A");
    m_pStrip->OnDeleteAlarmPic("C");
    Settle();
    ExpectPlaceholderOnly();
}

TEST_F(PlaceholderTileTest, ALaterPictureTakesItsPlace)
{
    AddPlaceholder(Described("A", "38.2"));
    Add("B", Picture("b.jpg"));
    // B is newer, so the second label, Row()[1], is A's placeholder.
    const QImage imagePlaceholder = Shown(Row()[1]);

    // A picture that fails changes nothing; one that loads replaces the placeholder where it stands.
    Add("A", RawFile("broken.jpg", "not a picture"));
    EXPECT_EQ(OpenedIds(), (QStringList{"B", "A"}));
    EXPECT_EQ(Shown(Row()[1]), imagePlaceholder);
    const QString strPicture = Picture("a.jpg");
    // The picture that loads takes over A's tile where it stands: the row still reads B, A.
    Add("A", strPicture);
    EXPECT_EQ(OpenedIds(), (QStringList{"B", "A"}));
    ExpectRowPacked();
    // The corner now has Frame's fill colour, not the placeholder's.
    const QColor color = Shown(Row()[1]).pixelColor(2, 2);
    EXPECT_NEAR(color.blue(), 90, 12);
    EXPECT_NEAR(color.red(), 40, 12);

    // Now it is a picture tile: a second picture joins it, a placeholder call changes nothing.
    Add("A", Picture("a2.jpg"));
    AddPlaceholder(Described("A", "38.2"));
    AddPlaceholder(Described("B", "36.0"));
    // The second picture of A stands leftmost, ahead of B; the placeholder calls for A and for B
    // add nothing, so the row reads A, B, A.
    EXPECT_EQ(OpenedIds(), (QStringList{"A", "B", "A"}));
    // Deleting A removes both its labels and a.jpg, the picture that replaced the placeholder.
    m_pStrip->OnDeleteAlarmPic("A");
    Settle();
    EXPECT_EQ(OpenedIds(), QStringList{"B"});
    EXPECT_FALSE(QFile::exists(strPicture));
}

// Marks every text of the strip's context.
class StripTranslator : public QTranslator
{
public:
    // Reporting itself as not empty keeps Qt asking this translator.
    bool isEmpty() const override { return false; }
    QString translate(const char* szContext, const char* szSource, const char* = nullptr, int = -1) const override
    {
        // Texts in the strip's context come back wrapped in brackets; an empty QString elsewhere
        // leaves Qt using the source text.
        return QByteArray(szContext) == "QPyrandelAlarmPic" ? "[" + QString::fromUtf8(szSource) + "]" : QString();
    }
};

TEST_F(PlaceholderTileTest, TextsAreTranslatedInTheStripsContext)
{
    AddPlaceholder(Described("A", "38.2"));
    const QImage imagePlain = Shown(Row()[0]);
    m_pStrip->OnDeleteAlarmPic("A");

    // The fixture's strip was built before this translator existed, so a new strip is built inside
    // the block to see the form's texts translated.
    StripTranslator translator;
    QCoreApplication::installTranslator(&translator);
    {
        QPyrandelAlarmPic strip(nullptr);
        EXPECT_EQ(strip.findChild<QLabel*>("m_lableExPic")->text(), QString("[exception pic]"));
        EXPECT_EQ(strip.windowTitle(), QString("[QPyrandelAlarmPic]"));
    }
    // The temperature's unit on a placeholder is the strip's text too.
    AddPlaceholder(Described("A", "38.2"));
    // The same alarm drawn while the translator is installed looks different from the plain one.
    EXPECT_NE(Shown(Row()[0]), imagePlain);
    // Removed before the local translator is destroyed at the end of the test.
    QCoreApplication::removeTranslator(&translator);
}

TEST_F(PlaceholderTileTest, IgnoresWhatIsNoTemperatureAlarm)
{
    // A null alarm and an alarm of type 5130 both leave the strip in its empty form.
    m_pStrip->OnAddAlarmPlaceholder(nullptr);
    AddPlaceholder(Alarm("X", 5130));
    ExpectPlaceholderOnly();
    // Two placeholder calls for A, one with an empty temperature, leave a single tile for A.
    AddPlaceholder(Described("A", ""));
    AddPlaceholder(Described("A", "39.0"));
    EXPECT_EQ(OpenedIds(), QStringList{"A"});
}

// One picture size and format to save; szName names the test case and the file extension comes
// from szFormat.
struct PictureSize
{
    const char* szName;
    QSize size;
    const char* szFormat;
};

class KeptPixmapTest : public AlarmPicTest, public ::testing::WithParamInterface<PictureSize>
{};

TEST_P(KeptPixmapTest, IsNoLargerThanTheLabelShowsIt)
{
    const PictureSize& row = GetParam();
    Add("A", Picture(QString("pic.") + row.szFormat, row.size, row.szFormat));
    const auto vecRow = Row();
    ASSERT_EQ(vecRow.size(), 1u);
    QLabel* pLabel = vecRow[0];
    const QPixmap pixmap = pLabel->pixmap(Qt::ReturnByValue);
    ASSERT_FALSE(pixmap.isNull());
    // With scaled contents the label stretches its pixmap to its contents, so a larger pixmap
    // would only cost memory.
    EXPECT_TRUE(pLabel->hasScaledContents());

    const qreal dDpr = m_pStrip->devicePixelRatioF();
    const int nHeight = m_pStrip->findChild<QWidget*>("scrollAreaWidgetContents")->height();
    // The kept pixmap is at most 350 by the row height in logical pixels, multiplied by the device
    // pixel ratio.
    EXPECT_LE(pixmap.width(), qRound(350 * dDpr));
    EXPECT_LE(pixmap.height(), qRound(nHeight * dDpr));
    EXPECT_LE(pLabel->width(), 350);
    // Only pictures at least 350 wide get the exact-size check; SmallJpeg, 200 wide, is left out.
    if (row.size.width() >= 350) {
        // Exactly the label's contents: the label then has no reason to keep a rescaled second copy.
        EXPECT_EQ(pixmap.size(), pLabel->contentsRect().size() * dDpr);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, KeptPixmapTest,
                         ::testing::Values(PictureSize{"FullHdJpeg", QSize(1920, 1080), "JPEG"},
                                           PictureSize{"LargePng", QSize(4000, 3000), "PNG"},
                                           PictureSize{"TallBmp", QSize(400, 1200), "BMP"},
                                           PictureSize{"SmallJpeg", QSize(200, 100), "JPEG"}),
                         [](const ::testing::TestParamInfo<PictureSize>& caseInfo) {
                             return std::string(caseInfo.param.szName);
                         });

// One picture shape and where bars are expected: at the left and right, above and below, or
// neither.
struct AspectCase
{
    const char* szName;
    QSize size;
    bool bBarsAtSides;
    bool bBarsAboveBelow;
};

class AspectTest : public AlarmPicTest, public ::testing::WithParamInterface<AspectCase>
{};

// Pictures keep their aspect ratio: letterboxed on their tile, never stretched.
TEST_P(AspectTest, PictureIsLetterboxedNotStretched)
{
    const AspectCase& row = GetParam();
    Add("A", Picture("pic.png", row.size, "PNG"));
    ASSERT_EQ(Row().size(), 1u);
    const QImage image = Row()[0]->pixmap(Qt::ReturnByValue).toImage();
    ASSERT_FALSE(image.isNull());
    // A sample counts as picture when it has the fill's blue and red within 12; the midpoints of
    // the left and top edges lie outside the ellipse, so anything else there is a bar.
    auto isPicture = [](const QColor& color) { return qAbs(color.blue() - 90) < 12 && qAbs(color.red() - 40) < 12; };
    EXPECT_EQ(!isPicture(image.pixelColor(0, image.height() / 2)), row.bBarsAtSides);
    EXPECT_EQ(!isPicture(image.pixelColor(image.width() / 2, 0)), row.bBarsAboveBelow);
    // Without bars the shown width-to-height ratio must match the source within 0.05, about 1.78
    // for 1920x1080.
    if (!row.bBarsAtSides && !row.bBarsAboveBelow) {
        const double dShown = double(image.width()) / image.height();
        const double dSource = double(row.size.width()) / row.size.height();
        EXPECT_NEAR(dShown, dSource, 0.05);
    }
}

// 400x1200 is too narrow for its tile and needs bars at the sides; 4000x500 is too flat and needs
// them above and below.
INSTANTIATE_TEST_SUITE_P(Rows, AspectTest,
                         ::testing::Values(AspectCase{"FullHd", QSize(1920, 1080), false, false},
                                           AspectCase{"Tall", QSize(400, 1200), true, false},
                                           AspectCase{"Wide", QSize(4000, 500), false, true}),
                         [](const ::testing::TestParamInfo<AspectCase>& caseInfo) {
                             return std::string(caseInfo.param.szName);
                         });

} // namespace
