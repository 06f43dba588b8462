// The grid widget's operations: divisions and layouts on screen, selection, exchange, native handles,
// text and pictures, play state, float window, and refusal of cell indices outside 0 to 63.
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include "QtTestMain.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CVideoSurface.h"

using namespace Velmo;

namespace {

// Builds a picture filled with one colour. The default 64x48 size is used for frames handed
// straight to a surface, and the paint-mode test asks for a 40x40 square.
QImage Solid(const QColor& color, const QSize& size = QSize(64, 48))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A picture of the cell's surface as shown now.
QImage GrabCell(CSmartVideoWnd& grid, int nWnd)
{
    // Maps the cell's handle back to its surface and grabs what that surface has painted, so pixel
    // checks see the picture, text and marks together. handlesAreDistinctAndStable asserts that
    // FromHandle gives a surface for every one of the kMaxWnd handles.
    return CVideoSurface::FromHandle(grid.GetWindowHwnd(nWnd))->Grab();
}

// Each of red, green and blue must be within 7 of the target, so slight shifts from scaling or
// smoothing still match. Alpha is not compared.
bool IsColour(const QImage& image, const QPoint& pt, const QColor& color)
{
    const QColor pixel = image.pixelColor(pt);
    return qAbs(pixel.red() - color.red()) < 8 && qAbs(pixel.green() - color.green()) < 8
           && qAbs(pixel.blue() - color.blue()) < 8;
}

} // namespace

// Every slot and every data row runs against a fresh 640x480 grid built in init and deleted in
// cleanup, so no selection, division or picture carries over between cases.
class tst_CSmartVideoWnd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void divisionShowsItsCells_data();
    void divisionShowsItsCells();
    void refusedDivisionLeavesGridUnchanged();
    void irregularDivisionHasOneLargeCell_data();
    void irregularDivisionHasOneLargeCell();
    void splitInfoLayout();
    void refusedSplitInfo();
    void selectionAndFocusSignal();
    void shrinkingMovesSelectionIntoShownCells();
    void handlesAreDistinctAndStable();
    void exchangeMovesContentWithItsHandle();
    void textAndDefaultPicture();
    void pixmapPaintModes_data();
    void pixmapPaintModes();
    void closedPlayStateForgetsTheFrame();
    void requestingCellShowsATurningBusyMark_data();
    void requestingCellShowsATurningBusyMark();
    void oneCellAlone_data();
    void oneCellAlone();
    void floatWindowOverTheCell();
    void indicesOutside0To63Refused_data();
    void indicesOutside0To63Refused();

private:
    // Set by init and reset to null by cleanup; tests use it only in between.
    CSmartVideoWnd* m_pGrid = nullptr;
};

void tst_CSmartVideoWnd::init()
{
    m_pGrid = new CSmartVideoWnd;
    m_pGrid->resize(640, 480);
    // The grid is shown and exposed before any test runs, because visibility checks, geometry and
    // grabs need laid-out, painted surfaces.
    m_pGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pGrid));
}

void tst_CSmartVideoWnd::cleanup()
{
    delete m_pGrid;
    // Cleared so a stale pointer never survives into the next case.
    m_pGrid = nullptr;
}

void tst_CSmartVideoWnd::divisionShowsItsCells_data()
{
    QTest::addColumn<int>("nDivision");
    // Covers the square counts 1, 4, 9, 16, 25, 36 and 64 as well as 6, 8, 13 and 20. Each row is
    // named by its count.
    for (int n : {1, 4, 6, 8, 9, 13, 16, 20, 25, 36, 64})
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

// The shown cells have visible, non-overlapping surfaces inside the grid; the others are hidden.
void tst_CSmartVideoWnd::divisionShowsItsCells()
{
    QFETCH(int, nDivision);
    QCOMPARE(m_pGrid->SetWndDivision(nDivision, true), 0);
    QCOMPARE(m_pGrid->GetSmartWndVideoNum(), nDivision);
    QCOMPARE(m_pGrid->GetDivision(), nDivision);
    QList<QRect> listPlay;
    // Every one of the kMaxWnd cells is visited, so cells past the division are checked to be
    // hidden, not only the shown ones laid out.
    for (int i = 0; i < CSmartVideoWnd::kMaxWnd; ++i) {
        QWidget* pSurface = m_pGrid->GetWindowHwnd(i);
        QCOMPARE(pSurface->isVisible(), i < nDivision);
        if (i >= nDivision)
            continue;
        QRect rcPlay;
        // A return of 0 means rcPlay was filled in grid coordinates, which the containment check
        // against rect() relies on.
        QCOMPARE(m_pGrid->GetVideoPlayRect(i, rcPlay), 0);
        QVERIFY(!rcPlay.isEmpty());
        QVERIFY(m_pGrid->rect().contains(rcPlay));
        QCOMPARE(m_pGrid->GetWndVideoSize(i), rcPlay.size());
        // Each new rect is tested against every earlier one, so 64 cells take 64*63/2 = 2016
        // comparisons.
        for (const QRect& rcOther : listPlay)
            QVERIFY(!rcOther.intersects(rcPlay));
        listPlay.append(rcPlay);
    }
}

void tst_CSmartVideoWnd::refusedDivisionLeavesGridUnchanged()
{
    // A valid division comes first so the refused calls have a known state to leave alone.
    QCOMPARE(m_pGrid->SetWndDivision(4, true), 0);
    // 5 falls between accepted counts, 65 is past the 64 cells, and 0 and -4 are not positive.
    // Each must return -1.
    for (int n : {0, 5, 65, -4})
        QCOMPARE(m_pGrid->SetWndDivision(n, true), -1);
    QCOMPARE(m_pGrid->GetSmartWndVideoNum(), 4);
    // Cell 3 shown and cell 4 hidden show the four-cell layout is still on screen, not only kept
    // as a stored count.
    QVERIFY(m_pGrid->GetWindowHwnd(3)->isVisible());
    QVERIFY(!m_pGrid->GetWindowHwnd(4)->isVisible());
}

void tst_CSmartVideoWnd::irregularDivisionHasOneLargeCell_data()
{
    QTest::addColumn<int>("nDivision");
    QTest::addColumn<int>("nLarge");
    QTest::addColumn<int>("nUnits"); // side of the large cell in units
    QTest::newRow("6") << 6 << 0 << 2;
    QTest::newRow("8") << 8 << 0 << 3;
    QTest::newRow("13") << 13 << 5 << 2;
}

void tst_CSmartVideoWnd::irregularDivisionHasOneLargeCell()
{
    QFETCH(int, nDivision);
    QFETCH(int, nLarge);
    QFETCH(int, nUnits);
    QCOMPARE(m_pGrid->SetWndDivision(nDivision, true), 0);
    QRect rcLarge;
    QPoint ptGlobal;
    // Only the rectangle is compared. ptGlobal is overwritten by every call and never read.
    QCOMPARE(m_pGrid->GetWndMgrSize(nLarge, rcLarge, ptGlobal), 0);
    for (int i = 0; i < nDivision; ++i) {
        if (i == nLarge)
            continue;
        QRect rcSmall;
        QCOMPARE(m_pGrid->GetWndMgrSize(i, rcSmall, ptGlobal), 0);
        // Unit edges are truncated, so sizes agree to a pixel per unit.
        QVERIFY(qAbs(rcLarge.width() - nUnits * rcSmall.width()) <= nUnits);
        // Worked example: with nUnits 2 and small cells 213 wide, a large cell from 424 to 428
        // wide passes, since 2*213 = 426 and at most 2 pixels of difference are allowed.
        QVERIFY(qAbs(rcLarge.height() - nUnits * rcSmall.height()) <= nUnits);
    }
}

void tst_CSmartVideoWnd::splitInfoLayout()
{
    tagSplitInfo info;
    info.nRows = 2;
    info.nCols = 2;
    // Each QRect is column, row, column span and row span in grid units, so the first cell spans
    // both columns of the top row.
    info.listCell = {QRect(0, 0, 2, 1), QRect(0, 1, 1, 1), QRect(1, 1, 1, 1)};
    QCOMPARE(m_pGrid->SetWndSplitInfo(&info, true), 0);
    QCOMPARE(m_pGrid->GetSmartWndVideoNum(), 3);
    QRect rcTop, rcLeft;
    QPoint pt;
    m_pGrid->GetWndMgrSize(0, rcTop, pt);
    m_pGrid->GetWndMgrSize(1, rcLeft, pt);
    // On 640x480, 2 rows by 2 columns give units of 320x240. The top cell spanning two columns is
    // therefore 640x240 at the origin, and the lower-left cell is 320x240 at y 240.
    QCOMPARE(rcTop, QRect(0, 0, 640, 240));
    QCOMPARE(rcLeft, QRect(0, 240, 320, 240));
    // Only three cells are listed, so cell 3 must be hidden even though the grid has four units.
    QVERIFY(!m_pGrid->GetWindowHwnd(3)->isVisible());
    // Reading the info back must give the same cells in the same order.
    QCOMPARE(m_pGrid->GetWndSplitInfo().listCell, info.listCell);
}

void tst_CSmartVideoWnd::refusedSplitInfo()
{
    // Nine cells are set first so the refusals can be seen to keep that count.
    QCOMPARE(m_pGrid->SetWndDivision(9, true), 0);
    tagSplitInfo overlap;
    overlap.nRows = 2;
    overlap.nCols = 2;
    // The 2 by 2 first cell already covers column 1, row 1, which the second cell claims again, so
    // the two overlap.
    overlap.listCell = {QRect(0, 0, 2, 2), QRect(1, 1, 1, 1)};
    QCOMPARE(m_pGrid->SetWndSplitInfo(&overlap, true), -1);
    QCOMPARE(m_pGrid->SetWndSplitInfo(nullptr, true), -1);
    QCOMPARE(m_pGrid->GetSmartWndVideoNum(), 9);
}

void tst_CSmartVideoWnd::selectionAndFocusSignal()
{
    // A fresh grid starts with no selection, reported as -1.
    QCOMPARE(m_pGrid->GetWndVideoSelected(), -1);
    QCOMPARE(m_pGrid->SetWndDivision(4, true), 0);
    // The spy is made after the division, so any signal from setting it is not counted.
    QSignalSpy spy(m_pGrid, &CSmartVideoWnd::sgnScreenFoucsChanged);
    QCOMPARE(m_pGrid->SetWndVideoSelected(2), 0);
    QCOMPARE(m_pGrid->GetWndVideoSelected(), 2);
    QCOMPARE(m_pGrid->SetWndVideoSelected(2), 0); // no change, no signal
    QCOMPARE(m_pGrid->SetWndVideoSelected(3), 0);
    // Two signals for three calls show the repeated selection of cell 2 emitted nothing.
    QCOMPARE(spy.count(), 2);
    // Each signal carries the previous index, then the new one, and the first starts from -1.
    QCOMPARE(spy.at(0), QVariantList({-1, 2}));
    QCOMPARE(spy.at(1), QVariantList({2, 3}));
    // A cell that is not shown cannot be selected.
    QCOMPARE(m_pGrid->SetWndVideoSelected(4), -1);
    // A refused selection keeps the one already made.
    QCOMPARE(m_pGrid->GetWndVideoSelected(), 3);
}

void tst_CSmartVideoWnd::shrinkingMovesSelectionIntoShownCells()
{
    QCOMPARE(m_pGrid->SetWndDivision(16, true), 0);
    QCOMPARE(m_pGrid->SetWndVideoSelected(12), 0);
    QSignalSpy spy(m_pGrid, &CSmartVideoWnd::sgnScreenFoucsChanged);
    // Going from 16 to 4 hides cell 12, so the selection falls back to cell 0, and exactly one
    // signal reports the move from 12 to 0.
    QCOMPARE(m_pGrid->SetWndDivision(4, true), 0);
    QCOMPARE(m_pGrid->GetWndVideoSelected(), 0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0), QVariantList({12, 0}));
}

void tst_CSmartVideoWnd::handlesAreDistinctAndStable()
{
    // Surface handles and float window handles go into one set. 2*kMaxWnd distinct entries means
    // no two cells share a handle and no float window reuses a surface.
    QSet<QWidget*> setHandle;
    for (int i = 0; i < CSmartVideoWnd::kMaxWnd; ++i) {
        NativeWnd hWnd = m_pGrid->GetWindowHwnd(i);
        QVERIFY(hWnd);
        QVERIFY(CVideoSurface::FromHandle(hWnd));
        // The reverse lookup gives back each handle's own index.
        QCOMPARE(m_pGrid->GetWndIndexByHwnd(hWnd), i);
        QVERIFY(m_pGrid->GetFloatWndHwnd(i) != hWnd);
        setHandle.insert(hWnd);
        setHandle.insert(m_pGrid->GetFloatWndHwnd(i));
    }
    QCOMPARE(setHandle.size(), 2 * CSmartVideoWnd::kMaxWnd);
    // A handle survives a change of division.
    NativeWnd hWnd5 = m_pGrid->GetWindowHwnd(5);
    // Division 16 shows cell 5 and division 1 hides it. The handle must stay the same through
    // both, so surfaces are kept rather than rebuilt.
    m_pGrid->SetWndDivision(16, true);
    m_pGrid->SetWndDivision(1, true);
    QCOMPARE(m_pGrid->GetWindowHwnd(5), hWnd5);
    // Neither a null handle nor the grid widget itself is a cell, so both give -1.
    QCOMPARE(m_pGrid->GetWndIndexByHwnd(nullptr), -1);
    QCOMPARE(m_pGrid->GetWndIndexByHwnd(m_pGrid), -1);
}

void tst_CSmartVideoWnd::exchangeMovesContentWithItsHandle()
{
    m_pGrid->SetWndDivision(4, true);
    NativeWnd h0 = m_pGrid->GetWindowHwnd(0);
    NativeWnd h3 = m_pGrid->GetWindowHwnd(3);
    m_pGrid->SetWndVideoText(0, "zero");
    m_pGrid->SetWndVideoText(3, "three");
    m_pGrid->SetPlayState(0, CSmartVideoWnd::PlayPlaying);
    // Text, play state and zoom are set so that after the swap each can be seen to have moved with
    // its handle. Only cell 0 gets a play state and zoom.
    m_pGrid->SetZoomFlag(0, true);
    QRect rcPlay3;
    // Cell 3's play rect is read before the swap, to check where cell 0's surface ends up.
    m_pGrid->GetVideoPlayRect(3, rcPlay3);
    QSignalSpy spyOrder(m_pGrid, &CSmartVideoWnd::sgnChangeWndOrder);

    QCOMPARE(m_pGrid->ExchangeTwoWnd(0, 3), 0);
    QCOMPARE(m_pGrid->GetWindowHwnd(3), h0);
    QCOMPARE(m_pGrid->GetWindowHwnd(0), h3);
    QCOMPARE(m_pGrid->GetWndVideoText(3), QString("zero"));
    QCOMPARE(m_pGrid->GetWndVideoText(0), QString("three"));
    QCOMPARE(m_pGrid->GetPlayState(3), int(CSmartVideoWnd::PlayPlaying));
    QVERIFY(m_pGrid->GetZoomFlag(3));
    QVERIFY(!m_pGrid->GetZoomFlag(0));
    // The moved surface now sits where cell 3 is.
    QCOMPARE(h0->geometry(), rcPlay3);
    // A programmatic exchange is not reported as a drag.
    QCOMPARE(spyOrder.count(), 0);
    // An index out of range on either side is refused.
    QCOMPARE(m_pGrid->ExchangeTwoWnd(0, 64), -1);
    QCOMPARE(m_pGrid->ExchangeTwoWnd(-1, 2), -1);
}

void tst_CSmartVideoWnd::textAndDefaultPicture()
{
    QCOMPARE(m_pGrid->SetWndVideoText(0, "Channel 1 is offline!"), 0);
    QCOMPARE(m_pGrid->GetWndVideoText(0), QString("Channel 1 is offline!"));
    // The text is painted over the picture, centred: the middle row has light pixels, the corners not.
    const QImage image = GrabCell(*m_pGrid, 0);
    int nLight = 0;
    const int nMiddle = image.height() / 2;
    // Counts pixels with gray above 180 in a 17-row band, from the middle minus 8 to plus 8,
    // across the full width. More than 20 is taken as painted text.
    for (int y = nMiddle - 8; y <= nMiddle + 8; ++y)
        for (int x = 0; x < image.width(); ++x)
            nLight += qGray(image.pixel(x, y)) > 180;
    QVERIFY(nLight > 20);
    // The top-left corner must stay black, so the light pixels come from the text and not from a
    // light background.
    QVERIFY(IsColour(image, QPoint(2, 2), Qt::black));

    // An empty QPixmap in centre mode counts as the default picture.
    QCOMPARE(m_pGrid->SetWndPixmap(0, QPixmap(), QRectF(0, 0, 1, 1), CSmartVideoWnd::PixmapCentre), 0);
    QVERIFY(m_pGrid->IsWndDefaultPixmap(0));
    QCOMPARE(m_pGrid->ClearWndPixmap(0, true), 0);
    // Clearing also drops the default, so the cell has no picture at all.
    QVERIFY(!m_pGrid->IsWndDefaultPixmap(0));
    QVERIFY(!m_pGrid->HasWndPixmap(0));
    // Mode 7 is expected to be refused, while the same empty picture with the centre mode was
    // accepted above.
    QCOMPARE(m_pGrid->SetWndPixmap(0, QPixmap(), QRectF(0, 0, 1, 1), 7), -1);
}

void tst_CSmartVideoWnd::pixmapPaintModes_data()
{
    QTest::addColumn<int>("nMode");
    QTest::addColumn<QRectF>("rcSource");
    QTest::addColumn<QPointF>("ptProbe"); // a point away from the centre, as fractions of the cell
    QTest::addColumn<QColor>("colorProbe");
    QTest::addColumn<QColor>("colorCentre");
    const QRectF rcAll(0, 0, 1, 1);
    // The corner probe tells stretch, which fills the wide cell with red, from fit, which leaves
    // black at the sides of a square picture.
    const QPointF ptCorner(0.0, 0.0);
    QTest::newRow("stretch") << int(CSmartVideoWnd::PixmapStretch) << rcAll << ptCorner << QColor(Qt::red)
                             << QColor(Qt::red);
    QTest::newRow("fit") << int(CSmartVideoWnd::PixmapFit) << rcAll << ptCorner << QColor(Qt::black) << QColor(Qt::red);
    // At 0.4 the probe is off centre but still inside the cell, where centre mode must show black,
    // because the 40x40 picture is drawn without scaling.
    QTest::newRow("centre") << int(CSmartVideoWnd::PixmapCentre) << rcAll << QPointF(0.4, 0.4) << QColor(Qt::black)
                            << QColor(Qt::red);
    // Only the right half of the picture (blue), stretched over the whole cell.
    QTest::newRow("stretch right half") << int(CSmartVideoWnd::PixmapStretch) << QRectF(0.5, 0, 0.5, 1)
                                        << QPointF(0.25, 0.25) << QColor(Qt::blue) << QColor(Qt::blue);
}

// A square picture, red on its left half and blue on its right (only red for the full-picture rows, so
// that the centre of the cell is red), in a wide cell.
void tst_CSmartVideoWnd::pixmapPaintModes()
{
    QFETCH(int, nMode);
    QFETCH(QRectF, rcSource);
    QFETCH(QPointF, ptProbe);
    QFETCH(QColor, colorProbe);
    QFETCH(QColor, colorCentre);
    QImage picture = Solid(Qt::red, QSize(40, 40));
    // Only rows whose source starts past the left edge get the blue right half. Full-picture rows
    // stay all red, so the cell centre is red for them.
    if (rcSource.left() > 0) {
        for (int y = 0; y < 40; ++y)
            for (int x = 20; x < 40; ++x)
                picture.setPixelColor(x, y, Qt::blue);
    }
    QCOMPARE(m_pGrid->SetWndPixmap(0, QPixmap::fromImage(picture), rcSource, nMode), 0);
    QVERIFY(m_pGrid->HasWndPixmap(0));
    QVERIFY(!m_pGrid->IsWndDefaultPixmap(0));
    const QImage image = GrabCell(*m_pGrid, 0);
    // Fractions are scaled by width-1 and height-1 so that 1.0 lands on the last pixel. For a
    // 320-wide grab, 0.4 gives x = int(127.6) = 127.
    const QPoint ptAt(int(ptProbe.x() * (image.width() - 1)), int(ptProbe.y() * (image.height() - 1)));
    QVERIFY(IsColour(image, ptAt, colorProbe));
    QVERIFY(IsColour(image, QPoint(image.width() / 2, image.height() / 2), colorCentre));
}

void tst_CSmartVideoWnd::closedPlayStateForgetsTheFrame()
{
    // The frame is given to the surface directly, so the test sees only how the grid's play state
    // acts on a frame it did not supply.
    CVideoSurface* pSurface = CVideoSurface::FromHandle(m_pGrid->GetWindowHwnd(0));
    pSurface->SetFrame(Solid(Qt::green));
    // Polls until the surface reports the frame, since it may not hold it straight after SetFrame.
    QTRY_VERIFY(pSurface->HasFrame());
    QCOMPARE(m_pGrid->SetPlayState(0, CSmartVideoWnd::PlayRequesting), 0);
    // Requesting keeps the last frame; only the closed state must drop it.
    QVERIFY(pSurface->HasFrame());
    QCOMPARE(m_pGrid->SetPlayState(0, CSmartVideoWnd::PlayClosed), 0);
    QVERIFY(!pSurface->HasFrame());
    // The state is read back after the frame is gone, so dropping the frame does not change the
    // stored state.
    QCOMPARE(m_pGrid->GetPlayState(0), int(CSmartVideoWnd::PlayClosed));
}

void tst_CSmartVideoWnd::requestingCellShowsATurningBusyMark_data()
{
    QTest::addColumn<int>("nState");
    QTest::addColumn<bool>("bBusy");
    QTest::newRow("requesting") << int(CSmartVideoWnd::PlayRequesting) << true;
    QTest::newRow("playing") << int(CSmartVideoWnd::PlayPlaying) << false;
    QTest::newRow("timeout") << int(CSmartVideoWnd::PlayTimeout) << false;
    QTest::newRow("failed") << int(CSmartVideoWnd::PlayFailed) << false;
    QTest::newRow("closed") << int(CSmartVideoWnd::PlayClosed) << false;
    QTest::newRow("idle") << int(CSmartVideoWnd::PlayIdle) << false;
}

// Only the requesting state shows the mark, painted in the middle of the cell over a dark picture; the
// grid's one timer turns it while a cell requests and stops with the last one.
void tst_CSmartVideoWnd::requestingCellShowsATurningBusyMark()
{
    QFETCH(int, nState);
    QFETCH(bool, bBusy);
    m_pGrid->SetWndDivision(4, true);
    CVideoSurface* pSurface = CVideoSurface::FromHandle(m_pGrid->GetWindowHwnd(1));
    // The black frame makes any bright pixel near the centre come from the busy mark.
    pSurface->SetFrame(Solid(Qt::black));
    QTRY_VERIFY(pSurface->HasFrame());
    // Every row first enters requesting, so each other state is tested as a move out of it, which
    // must clear the mark and stop the timer.
    QCOMPARE(m_pGrid->SetPlayState(1, CSmartVideoWnd::PlayRequesting), 0);
    QCOMPARE(m_pGrid->SetPlayState(1, nState), 0);
    QCOMPARE(pSurface->IsBusy(), bBusy);
    QCOMPARE(m_pGrid->IsBusyTimerActive(), bBusy);
    // The mark's dots lie on a ring around the centre: some pixel of its box is bright.
    const QImage image = GrabCell(*m_pGrid, 1);
    const QPoint ptCentre = image.rect().center();
    bool bBright = false;
    // Scans a 61 by 61 box around the centre and stops at the first pixel with gray above 150.
    for (int y = ptCentre.y() - 30; y <= ptCentre.y() + 30 && !bBright; ++y)
        for (int x = ptCentre.x() - 30; x <= ptCentre.x() + 30 && !bBright; ++x)
            bBright = qGray(image.pixel(x, y)) > 150;
    QCOMPARE(bBright, bBusy);
    if (bBusy) {
        const int nStep = pSurface->GetBusyStep();
        // The step is read once, then polled until it changes, which shows the timer is turning
        // the mark.
        QTRY_VERIFY(pSurface->GetBusyStep() != nStep);
        QCOMPARE(m_pGrid->SetPlayState(1, CSmartVideoWnd::PlayPlaying), 0);
        // Cell 1 was the only requesting cell, so leaving that state must stop the grid's single
        // timer.
        QVERIFY(!m_pGrid->IsBusyTimerActive());
    }
}

void tst_CSmartVideoWnd::oneCellAlone_data()
{
    QTest::addColumn<int>("nDivision");
    QTest::addColumn<int>("nWnd");
    QTest::addColumn<int>("nResult");
    QTest::newRow("firstOfFour") << 4 << 0 << 0;
    QTest::newRow("lastOfSixteen") << 16 << 15 << 0;
    QTest::newRow("largeCellOfSix") << 6 << 0 << 0;
    // Cell 4 exists among the 64 but is not shown in a four-cell division, so making it alone is
    // refused.
    QTest::newRow("beyondTheLayout") << 4 << 4 << -1;
    QTest::newRow("negative") << 4 << -2 << -1;
    QTest::newRow("outside0To63") << 4 << 64 << -1;
}

// The cell alone covers the grid and takes every point; the others are hidden; -1 restores the layout.
void tst_CSmartVideoWnd::oneCellAlone()
{
    QFETCH(int, nDivision);
    QFETCH(int, nWnd);
    QFETCH(int, nResult);
    m_pGrid->SetWndDivision(nDivision, true);
    QCOMPARE(m_pGrid->SetWndAlone(nWnd), nResult);
    // A refused call leaves no alone cell and the normal layout, where point (3,3) falls in cell
    // 0.
    if (nResult != 0) {
        QCOMPARE(m_pGrid->GetWndAlone(), -1);
        QCOMPARE(m_pGrid->GetWndAt(QPoint(3, 3)), 0);
        return;
    }
    QCOMPARE(m_pGrid->GetWndAlone(), nWnd);
    // Making a cell alone also selects it, while the division count stays the same.
    QCOMPARE(m_pGrid->GetWndVideoSelected(), nWnd);
    QCOMPARE(m_pGrid->GetSmartWndVideoNum(), nDivision);
    for (int i = 0; i < nDivision; ++i)
        QCOMPARE(m_pGrid->GetWindowHwnd(i)->isVisible(), i == nWnd);
    // Allows the alone cell to be up to 4 pixels narrower than the grid, the same gap expected
    // after the resize below.
    QVERIFY(m_pGrid->GetWindowHwnd(nWnd)->geometry().width() >= m_pGrid->width() - 4);
    QCOMPARE(m_pGrid->GetWndAt(QPoint(3, 3)), nWnd);
    // Points 3 pixels in from two opposite corners both fall in the alone cell.
    QCOMPARE(m_pGrid->GetWndAt(QPoint(m_pGrid->width() - 3, m_pGrid->height() - 3)), nWnd);
    // Hidden cells cannot be selected.
    if (nDivision > 1)
        QCOMPARE(m_pGrid->SetWndVideoSelected(nWnd == 0 ? 1 : 0), -1);
    // The alone cell follows the grid's size.
    m_pGrid->resize(800, 600);
    // Polls because the resize reaches the cell only after layout. The expected width is 800 - 4 =
    // 796.
    QTRY_COMPARE(m_pGrid->GetWindowHwnd(nWnd)->width(), 800 - 4);

    QCOMPARE(m_pGrid->SetWndAlone(-1), 0);
    QCOMPARE(m_pGrid->GetWndAlone(), -1);
    for (int i = 0; i < nDivision; ++i)
        QVERIFY(m_pGrid->GetWindowHwnd(i)->isVisible());
    // After restoring, point (3,3) belongs to cell 0 again.
    QCOMPARE(m_pGrid->GetWndAt(QPoint(3, 3)), 0);
}

void tst_CSmartVideoWnd::floatWindowOverTheCell()
{
    m_pGrid->SetWndDivision(4, true);
    QWidget* pFloat = m_pGrid->GetFloatWndHwnd(1);
    // Float windows start hidden until asked for.
    QVERIFY(!pFloat->isVisible());
    QCOMPARE(m_pGrid->SetFloatWndVisible(1, true), 0);
    QVERIFY(pFloat->isVisible());
    QRect rcPlay;
    m_pGrid->GetVideoPlayRect(1, rcPlay);
    // The shown float window lies entirely inside its cell's play rect.
    QVERIFY(rcPlay.contains(pFloat->geometry()));
    // The float window goes with its cell when the division hides the cell.
    m_pGrid->SetWndDivision(1, true);
    // Division 1 hides cell 1 and its float window. Going back to 4 brings the float window back,
    // because it was never switched off.
    QVERIFY(!pFloat->isVisible());
    m_pGrid->SetWndDivision(4, true);
    QVERIFY(pFloat->isVisible());
    QCOMPARE(m_pGrid->SetFloatWndVisible(1, false), 0);
    QVERIFY(!pFloat->isVisible());
}

void tst_CSmartVideoWnd::indicesOutside0To63Refused_data()
{
    QTest::addColumn<int>("nWnd");
    QTest::newRow("-1") << -1;
    QTest::newRow("64") << 64;
    QTest::newRow("1000") << 1000;
    // The rows cover just below 0, just above 63, far above, and the smallest int.
    QTest::newRow("min") << std::numeric_limits<int>::min();
}

void tst_CSmartVideoWnd::indicesOutside0To63Refused()
{
    QFETCH(int, nWnd);
    CSmartVideoWnd& grid = *m_pGrid;
    QRect rc;
    QPoint pt;
    QPixmap pixmap;
    // Every per-cell setter must return -1. Getters return an empty string, a null pointer, -1,
    // false or an empty size instead.
    QCOMPARE(grid.SetWndVideoSelected(nWnd), -1);
    QCOMPARE(grid.SetWndVideoText(nWnd, "x"), -1);
    QCOMPARE(grid.GetWndVideoText(nWnd), QString());
    QCOMPARE(grid.SetWndPixmap(nWnd, QPixmap(), QRectF(0, 0, 1, 1), 2), -1);
    QCOMPARE(grid.ClearWndPixmap(nWnd, true), -1);
    QCOMPARE(grid.GetPausePix(nWnd, pixmap), -1);
    QCOMPARE(grid.SetWndScaleById(nWnd, 1, true), -1);
    QCOMPARE(grid.SetPlayState(nWnd, 1), -1);
    QCOMPARE(grid.GetPlayState(nWnd), -1);
    QCOMPARE(grid.SetWndUpdateEnabled(nWnd, false), -1);
    QVERIFY(!grid.GetWindowHwnd(nWnd));
    QVERIFY(!grid.GetFloatWndHwnd(nWnd));
    QCOMPARE(grid.GetWndMgrSize(nWnd, rc, pt), -1);
    QCOMPARE(grid.GetVideoPlayRect(nWnd, rc), -1);
    QCOMPARE(grid.GetVideoPlayGlobalRect(nWnd, rc), -1);
    QVERIFY(grid.GetWndVideoSize(nWnd).isEmpty());
    QCOMPARE(grid.UpdateToolBar(nWnd), -1);
    QCOMPARE(grid.SetToolBarVisible(nWnd, true), -1);
    QCOMPARE(grid.SetToolBarFixed(nWnd), -1);
    QCOMPARE(grid.SetToolBarHeightTo0(nWnd), -1);
    QCOMPARE(grid.ResetToolBar(nWnd), -1);
    QVERIFY(!grid.GetToolBar(nWnd));
    QCOMPARE(grid.SetFloatWndVisible(nWnd, true), -1);
    QCOMPARE(grid.SetZoomFlag(nWnd, true), -1);
    QVERIFY(!grid.GetZoomFlag(nWnd));
    QCOMPARE(grid.EnableRangeSelect(nWnd, true), -1);
    QCOMPARE(grid.EnableSimulatePTZ(nWnd, true), -1);
    // Here the cell index is the second argument.
    QCOMPARE(grid.SetWndFishModeOpen(true, nWnd), -1);
    QCOMPARE(grid.SetSmartTrackOpen(true, nWnd), -1);
    QCOMPARE(grid.SetWndSplitMode(nWnd, 1), -1);
    QCOMPARE(grid.SetScaleWidthAndHeight(nWnd, 10, 10), -1);
    QCOMPARE(grid.SetSelectedFishFrame(nWnd, {1}, QPoint()), -1);
    // Both argument positions of the exchange are checked.
    QCOMPARE(grid.ExchangeTwoWnd(nWnd, 0), -1);
    QCOMPARE(grid.ExchangeTwoWnd(0, nWnd), -1);
}

PYRANDEL_QTEST_MAIN(tst_CSmartVideoWnd)
#include "tst_CSmartVideoWnd.moc"
