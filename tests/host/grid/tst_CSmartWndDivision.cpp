// The grid's layout rules without pixels: which divisions exist, how many cells each has, which are
// irregular, which tagSplitInfo layouts are usable, and that pixel rectangles tile the area exactly.
#include <QtTest>

#include "QtTestMain.h"
#include "CSmartWndDivision.h"

using namespace Velmo;

namespace {

// Pixels of the area covered by more than one rectangle, or by none.
struct Coverage
{
    // Counts pixels, not rectangles: a pixel hit by three rectangles adds one to nOverlap, not
    // two.
    int nOverlap = 0;
    int nUncovered = 0;
};

// Writes each rectangle into a per-pixel hit counter for the area, then counts the pixels hit more
// than once and the pixels never hit. Any part of a rectangle outside the area is skipped, so a
// rectangle that sticks out is not counted as overlap.
Coverage Cover(const QList<QRect>& listRect, const QSize& size)
{
    QVector<int> vecHits(size.width() * size.height(), 0);
    for (const QRect& rc : listRect) {
        // QRect right() and bottom() are inclusive (left + width - 1), so QRect(0, 0, 2, 2) hits
        // pixels 0..1 in each direction, which is exactly 4 pixels.
        for (int y = rc.top(); y <= rc.bottom(); ++y)
            for (int x = rc.left(); x <= rc.right(); ++x)
                if (x >= 0 && y >= 0 && x < size.width() && y < size.height())
                    ++vecHits[y * size.width() + x];
    }
    Coverage coverage;
    for (int nHits : vecHits) {
        // The bool comparisons add as 0 or 1.
        coverage.nOverlap += nHits > 1;
        coverage.nUncovered += nHits == 0;
    }
    return coverage;
}

} // namespace

class tst_CSmartWndDivision : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each plain slot once per row of the table that its *_data slot of the same name
    // fills.
    void divisions_data();
    void divisions();
    void refusedDivisions_data();
    void refusedDivisions();
    void irregularLargeCellPlace_data();
    void irregularLargeCellPlace();
    void splitInfoValidity_data();
    void splitInfoValidity();
    void pixelRectsOfCustomLayout();
};

void tst_CSmartWndDivision::divisions_data()
{
    QTest::addColumn<int>("nDivision");
    QTest::addColumn<int>("nRows");
    QTest::addColumn<int>("nCols");
    QTest::addColumn<bool>("bIrregular");
    // Columns: the division asked for, the expected unit grid as rows by columns, and whether one
    // cell spans several units.
    QTest::newRow("1") << 1 << 1 << 1 << false;
    QTest::newRow("4") << 4 << 2 << 2 << false;
    // 6 on a 3 x 3 grid: one 2 x 2 cell takes 4 of the 9 units and 5 single units remain, so 1 + 5
    // = 6 cells.
    QTest::newRow("6") << 6 << 3 << 3 << true;
    // 8 on a 4 x 4 grid: a 3 x 3 cell takes 9 of the 16 units and 7 single units remain, so 1 + 7
    // = 8 cells.
    QTest::newRow("8") << 8 << 4 << 4 << true;
    QTest::newRow("9") << 9 << 3 << 3 << false;
    // 13 on a 4 x 4 grid: a 2 x 2 cell plus the 12 remaining single units.
    QTest::newRow("13") << 13 << 4 << 4 << true;
    QTest::newRow("16") << 16 << 4 << 4 << false;
    // The only grid here that is not square: 4 rows by 5 columns.
    QTest::newRow("20") << 20 << 4 << 5 << false;
    QTest::newRow("25") << 25 << 5 << 5 << false;
    QTest::newRow("36") << 36 << 6 << 6 << false;
    QTest::newRow("64") << 64 << 8 << 8 << false;
}

// Every allowed division: its cell count, its unit grid, exactly one large cell for the irregular ones,
// and pixel cells that cover an odd-sized area without gap or overlap.
void tst_CSmartWndDivision::divisions()
{
    QFETCH(int, nDivision);
    QFETCH(int, nRows);
    QFETCH(int, nCols);
    QFETCH(bool, bIrregular);

    QVERIFY(CSmartWndDivision::IsAllowed(nDivision));
    // ForDivision's layout is checked against IsValid, so the built-in divisions obey the same
    // rules as a custom tagSplitInfo.
    const tagSplitInfo info = CSmartWndDivision::ForDivision(nDivision);
    QVERIFY(CSmartWndDivision::IsValid(info));
    QCOMPARE(info.GetCellCount(), nDivision);
    QCOMPARE(info.nRows, nRows);
    QCOMPARE(info.nCols, nCols);

    const QList<QRect> listUnit = CSmartWndDivision::UnitRects(info);
    QCOMPARE(listUnit.size(), nDivision);
    int nLarge = 0;
    for (const QRect& rc : listUnit)
        nLarge += rc.width() > 1 || rc.height() > 1;
    QCOMPARE(nLarge, bIrregular ? 1 : 0);

    // 637 = 7 x 7 x 13 and 419 is prime, so neither side divides evenly by any row or column count
    // above 1 in the table. The leftover pixels must be given to some cells, not dropped or given
    // twice.
    const QSize sizeArea(637, 419);
    const QList<QRect> listPixel = CSmartWndDivision::PixelRects(info, sizeArea);
    QCOMPARE(listPixel.size(), nDivision);
    const Coverage coverage = Cover(listPixel, sizeArea);
    QCOMPARE(coverage.nOverlap, 0);
    QCOMPARE(coverage.nUncovered, 0);
}

void tst_CSmartWndDivision::refusedDivisions_data()
{
    QTest::addColumn<int>("nDivision");
    // Counts below, between and above the allowed ones. 49 is a 7 x 7 square and is still refused,
    // so being a square count is not enough to be allowed.
    for (int n : {-1, 0, 2, 3, 5, 7, 10, 12, 15, 32, 49, 65, 100})
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

void tst_CSmartWndDivision::refusedDivisions()
{
    QFETCH(int, nDivision);
    QVERIFY(!CSmartWndDivision::IsAllowed(nDivision));
}

void tst_CSmartWndDivision::irregularLargeCellPlace_data()
{
    QTest::addColumn<int>("nDivision");
    QTest::addColumn<int>("nLargeIndex");
    QTest::addColumn<QRect>("rcLarge");
    // 6 and 8: the large cell at the top left, numbered first; 13: the large cell in the middle of a
    // 4 x 4 grid, numbered after the first row and the cell left of it.
    QTest::newRow("6") << 6 << 0 << QRect(0, 0, 2, 2);
    QTest::newRow("8") << 8 << 0 << QRect(0, 0, 3, 3);
    // QRect(1, 1, 2, 2) covers units x 1..2 and y 1..2, the four middle units of the 4 x 4 grid.
    QTest::newRow("13") << 13 << 5 << QRect(1, 1, 2, 2);
}

void tst_CSmartWndDivision::irregularLargeCellPlace()
{
    QFETCH(int, nDivision);
    QFETCH(int, nLargeIndex);
    QFETCH(QRect, rcLarge);
    const QList<QRect> listUnit = CSmartWndDivision::UnitRects(CSmartWndDivision::ForDivision(nDivision));
    QCOMPARE(listUnit.at(nLargeIndex), rcLarge);
    // Cells are numbered row by row (by their top-left unit).
    for (int i = 1; i < listUnit.size(); ++i) {
        const QRect& rcPrev = listUnit.at(i - 1);
        const QRect& rc = listUnit.at(i);
        // Requires a strictly later row, or the same row and a strictly later column, so two cells
        // with the same top-left unit also fail.
        QVERIFY2(rc.top() > rcPrev.top() || (rc.top() == rcPrev.top() && rc.left() > rcPrev.left()),
                 qPrintable(QString("cell %1 out of order").arg(i)));
    }
}

void tst_CSmartWndDivision::splitInfoValidity_data()
{
    QTest::addColumn<int>("nRows");
    QTest::addColumn<int>("nCols");
    QTest::addColumn<QList<QRect>>("listCell");
    QTest::addColumn<bool>("bValid");
    // An empty cell list means a regular nRows x nCols grid. 8 x 8 = 64 cells is accepted here and
    // 8 x 9 = 72 is refused.
    QTest::newRow("regular 3x2") << 3 << 2 << QList<QRect>() << true;
    QTest::newRow("regular 8x8") << 8 << 8 << QList<QRect>() << true;
    QTest::newRow("regular too many") << 8 << 9 << QList<QRect>() << false;
    QTest::newRow("no rows") << 0 << 2 << QList<QRect>() << false;
    QTest::newRow("negative cols") << 2 << -1 << QList<QRect>() << false;
    QTest::newRow("wide top, two below") << 2 << 2
                                         << QList<QRect>{QRect(0, 0, 2, 1), QRect(0, 1, 1, 1), QRect(1, 1, 1, 1)}
                                         << true;
    // A valid list need not cover every unit: three of the four units stay unused.
    QTest::newRow("units left empty") << 2 << 2 << QList<QRect>{QRect(0, 0, 1, 1)} << true;
    // The two cells share unit (1, 0).
    QTest::newRow("overlap") << 2 << 2 << QList<QRect>{QRect(0, 0, 2, 1), QRect(1, 0, 1, 2)} << false;
    // The cell spans x 1..2, which goes past the last column index 1.
    QTest::newRow("outside units") << 2 << 2 << QList<QRect>{QRect(1, 1, 2, 1)} << false;
    QTest::newRow("negative place") << 2 << 2 << QList<QRect>{QRect(-1, 0, 1, 1)} << false;
    // A zero-width cell is refused even though its place lies inside the grid.
    QTest::newRow("empty cell") << 2 << 2 << QList<QRect>{QRect(0, 0, 0, 1)} << false;
    QList<QRect> list65;
    for (int i = 0; i < 65; ++i)
        list65.append(QRect(i % 9, i / 9, 1, 1));
    QTest::newRow("65 cells") << 9 << 9 << list65 << false;
}

void tst_CSmartWndDivision::splitInfoValidity()
{
    QFETCH(int, nRows);
    QFETCH(int, nCols);
    QFETCH(QList<QRect>, listCell);
    QFETCH(bool, bValid);
    // The fields are set after default construction, so the default listCell is replaced by the
    // row's list.
    tagSplitInfo info;
    info.nRows = nRows;
    info.nCols = nCols;
    info.listCell = listCell;
    QCOMPARE(CSmartWndDivision::IsValid(info), bValid);
}

void tst_CSmartWndDivision::pixelRectsOfCustomLayout()
{
    tagSplitInfo info;
    info.nRows = 2;
    info.nCols = 3;
    // The first cell listed is the 2 x 2 block on the right, not the top-left unit.
    info.listCell = {QRect(1, 0, 2, 2), QRect(0, 0, 1, 1), QRect(0, 1, 1, 1)};
    const QList<QRect> listPixel = CSmartWndDivision::PixelRects(info, QSize(300, 200));
    // The list order is the cell order, whatever the places.
    QCOMPARE(listPixel.at(0), QRect(100, 0, 200, 200));
    QCOMPARE(listPixel.at(1), QRect(0, 0, 100, 100));
    QCOMPARE(listPixel.at(2), QRect(0, 100, 100, 100));
}

PYRANDEL_QTEST_APPLESS_MAIN(tst_CSmartWndDivision)
#include "tst_CSmartWndDivision.moc"
