// A cell's drawing surface fed by a player thread: frames handed over from another thread paint, the
// display region shows part of the picture, a sink outlives its surface safely, and the drawing layer
// draws overlay polylines with GDI-like pens.
#include <atomic>
#include <thread>

#include <QtTest>

#include "QtTestMain.h"
#include "velmo/CFrameSink.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CSurfaceDC.h"
#include "velmo/CVideoSurface.h"

using namespace Velmo;

namespace {

// Fills an RGB32 image with one colour. The default is 80 x 60, which does not have the surface's
// 400 x 300 shape.
QImage Solid(const QColor& color, const QSize& size = QSize(80, 60))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Allows a difference of up to 7 per channel and ignores alpha, so small colour changes from
// drawing still match.
bool IsColour(const QImage& image, const QPoint& pt, const QColor& color)
{
    const QColor pixel = image.pixelColor(pt);
    return qAbs(pixel.red() - color.red()) < 8 && qAbs(pixel.green() - color.green()) < 8
           && qAbs(pixel.blue() - color.blue()) < 8;
}

// Uses integer halves: (40, 30) for an 80 x 60 image.
QPoint Centre(const QImage& image)
{
    return QPoint(image.width() / 2, image.height() / 2);
}

} // namespace

class tst_CVideoSurface : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void frameFromAnotherThreadPaints();
    void burstOfFramesIsCoalesced();
    void playerHandOverThroughTheSlot();
    void displayRegionShowsPartOfThePicture();
    void scaleModes_data();
    void scaleModes();
    void sinkOutlivesItsSurface();
    void pausedUpdatesKeepTheLastPicture();
    void coverPictureHidesTheFrame();
    void overlayPolylineWithPen();
    void penCreation_data();
    void penCreation();

private:
    // init and cleanup run around every test, so each test gets a new grid. m_pSurface points at
    // cell 0's surface inside that grid and is never deleted on its own.
    CSmartVideoWnd* m_pGrid = nullptr;
    CVideoSurface* m_pSurface = nullptr;
};

void tst_CVideoSurface::init()
{
    m_pGrid = new CSmartVideoWnd;
    // The window is 4 pixels wider and taller than the 400 x 300 surface that the next lines
    // expect.
    m_pGrid->resize(404, 304); // one cell with a 400 x 300 surface
    m_pGrid->show();
    // Waits for exposure first, so that the surface exists with its final size before it is looked
    // up and measured.
    QVERIFY(QTest::qWaitForWindowExposed(m_pGrid));
    // Looks up cell 0's surface again through the handle the grid hands out for that cell.
    m_pSurface = CVideoSurface::FromHandle(m_pGrid->GetWindowHwnd(0));
    QVERIFY(m_pSurface);
    QCOMPARE(m_pSurface->size(), QSize(400, 300));
    // Fill stretches any frame over the whole surface, and later checks of pixel positions depend
    // on that.
    m_pSurface->SetScaleMode(CVideoSurface::ScaleFill);
}

void tst_CVideoSurface::cleanup()
{
    delete m_pGrid;
    m_pGrid = nullptr;
    // Also cleared because sinkOutlivesItsSurface deletes the grid itself and sets m_pGrid to
    // null, which makes this cleanup's delete do nothing.
    m_pSurface = nullptr;
}

void tst_CVideoSurface::frameFromAnotherThreadPaints()
{
    // The sink is shared, so the player thread can keep using it apart from the surface.
    std::shared_ptr<CFrameSink> pSink = m_pSurface->GetFrameSink();
    const quint64 nBefore = m_pSurface->GetPaintedFrameCount();
    std::atomic<bool> bAccepted{false};
    // SetFrame reports whether the frame was accepted. The flag is written on the player thread
    // and read here after join.
    std::thread player([&] { bAccepted = pSink->SetFrame(Solid(Qt::red)); });
    player.join();
    QVERIFY(bAccepted);
    // The repaint comes from the GUI thread's event loop, not from the player's call.
    QTRY_VERIFY_WITH_TIMEOUT(m_pSurface->GetPaintedFrameCount() > nBefore, 10000);
    QVERIFY(IsColour(m_pSurface->Grab(), Centre(m_pSurface->Grab()), Qt::red));
    // Under ScaleFill, the 80 x 60 picture is stretched to the whole surface rectangle.
    QCOMPARE(m_pSurface->GetPictureRect(), m_pSurface->rect());
}

void tst_CVideoSurface::burstOfFramesIsCoalesced()
{
    std::shared_ptr<CFrameSink> pSink = m_pSurface->GetFrameSink();
    const quint64 nPaintedBefore = m_pSurface->GetPaintedFrameCount();
    std::thread player([&] {
        // Only the last of the 500 frames is blue, so a blue surface proves that the newest frame
        // is the one kept.
        for (int i = 0; i < 500; ++i)
            pSink->SetFrame(Solid(i == 499 ? Qt::blue : Qt::green));
    });
    player.join();
    // The sink counts every frame handed to it, including the ones that were never painted.
    QCOMPARE(pSink->GetFrameCount(), quint64(500));
    // GetFrame shows the stored frame before any paint, and the next line then waits for the paint
    // itself.
    QTRY_VERIFY_WITH_TIMEOUT(IsColour(m_pSurface->GetFrame(), QPoint(0, 0), Qt::blue), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_pSurface->GetPaintedFrameCount() > nPaintedBefore, 10000);
    // Handed over while the GUI thread was not running: a few repaints at most, not one per frame.
    QVERIFY(m_pSurface->GetPaintedFrameCount() - nPaintedBefore < 50);
    QVERIFY(IsColour(m_pSurface->Grab(), Centre(m_pSurface->Grab()), Qt::blue));
}

// Players that deliver on the GUI thread find the surface's slot by its signature.
void tst_CVideoSurface::playerHandOverThroughTheSlot()
{
    // indexOfMethod returns -1 when no method has exactly this normalized signature.
    QVERIFY(m_pSurface->metaObject()->indexOfMethod("OnPresentFrame(QImage)") >= 0);
    // DirectConnection runs the slot at once on this thread, so HasFrame can be checked right
    // after without waiting.
    QVERIFY(
        QMetaObject::invokeMethod(m_pSurface, "OnPresentFrame", Qt::DirectConnection, Q_ARG(QImage, Solid(Qt::red))));
    QVERIFY(m_pSurface->HasFrame());
    QTRY_VERIFY(m_pSurface->GetPaintedFrameCount() > 0);
    QVERIFY(IsColour(m_pSurface->Grab(), QPoint(10, 10), Qt::red));
    // A null picture: the stream stopped.
    QVERIFY(QMetaObject::invokeMethod(m_pSurface, "OnPresentFrame", Qt::DirectConnection, Q_ARG(QImage, QImage())));
    QVERIFY(!m_pSurface->HasFrame());
    // Once the frame is cleared, the surface paints black.
    QVERIFY(IsColour(m_pSurface->Grab(), QPoint(10, 10), Qt::black));
}

// A picture red on its left half and blue on its right; the region of the right half fills the surface.
void tst_CVideoSurface::displayRegionShowsPartOfThePicture()
{
    // The picture is 200 x 100: red for x 0..99 and blue for x 100..199.
    QImage picture = Solid(Qt::red, QSize(200, 100));
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            picture.setPixelColor(x, y, Qt::blue);
    m_pSurface->SetFrame(picture);
    QTRY_VERIFY(m_pSurface->HasFrame());
    QImage shown = m_pSurface->Grab();
    // Filled to 400 x 300, surface x 50 maps to picture x 25 (red) and x 350 maps to picture x 175
    // (blue).
    QVERIFY(IsColour(shown, QPoint(50, 150), Qt::red));
    QVERIFY(IsColour(shown, QPoint(350, 150), Qt::blue));

    // A region set from another thread is applied later, so the next line waits for it instead of
    // reading it at once.
    std::thread player([&] { m_pSurface->GetFrameSink()->SetDisplayRegion(QRect(100, 0, 100, 100)); });
    player.join();
    QTRY_COMPARE(m_pSurface->GetDisplayRegion(), QRect(100, 0, 100, 100));
    shown = m_pSurface->Grab();
    // Picture columns 100..199 are stretched over all 400 surface pixels, so both edges show blue.
    QVERIFY(IsColour(shown, QPoint(20, 150), Qt::blue));
    QVERIFY(IsColour(shown, QPoint(380, 150), Qt::blue));

    // A region outside the picture shows the whole picture rather than nothing.
    m_pSurface->SetDisplayRegion(QRect(500, 500, 10, 10));
    QTRY_COMPARE(m_pSurface->GetDisplayRegion(), QRect(500, 500, 10, 10));
    // With the whole picture back, surface x 20 maps to picture x 10, which is red.
    QVERIFY(IsColour(m_pSurface->Grab(), QPoint(20, 150), Qt::red));
}

void tst_CVideoSurface::scaleModes_data()
{
    QTest::addColumn<int>("eScale");
    QTest::addColumn<QRect>("rcPicture");
    // A square picture in a 400 x 300 surface.
    QTest::newRow("fill") << int(CVideoSurface::ScaleFill) << QRect(0, 0, 400, 300);
    QTest::newRow("fisheye") << int(CVideoSurface::ScaleFisheye) << QRect(0, 0, 400, 300);
    // The square stays square at the surface height of 300, centred at (400 - 300) / 2 = 50.
    QTest::newRow("original") << int(CVideoSurface::ScaleOriginal) << QRect(50, 0, 300, 300);
    // 400 x 300 is already 4:3, so this mode fills the surface.
    QTest::newRow("4:3") << int(CVideoSurface::Scale4To3) << QRect(0, 0, 400, 300);
    // 400 x 9 / 16 = 225 pixels tall, and the top is (300 - 225) / 2 = 37.5. The check below
    // allows 1 pixel, which covers rounding 37.5 to 38.
    QTest::newRow("16:9") << int(CVideoSurface::Scale16To9) << QRect(0, 38, 400, 225);
}

void tst_CVideoSurface::scaleModes()
{
    QFETCH(int, eScale);
    QFETCH(QRect, rcPicture);
    // The grid's setters return 0 on success, as this check and the later ones expect.
    QCOMPARE(m_pGrid->SetWndScaleById(0, eScale, true), 0);
    QCOMPARE(m_pGrid->GetWndScale(0), eScale);
    m_pSurface->SetFrame(Solid(Qt::green, QSize(120, 120)));
    QTRY_VERIFY(m_pSurface->HasFrame());
    // Called only for its effect: the paint it forces updates GetPictureRect.
    m_pSurface->Grab();
    const QRect rcShown = m_pSurface->GetPictureRect();
    QVERIFY2(qAbs(rcShown.left() - rcPicture.left()) <= 1 && qAbs(rcShown.top() - rcPicture.top()) <= 1
                 && qAbs(rcShown.width() - rcPicture.width()) <= 1 && qAbs(rcShown.height() - rcPicture.height()) <= 1,
             qPrintable(QString("shown %1,%2 %3x%4")
                            .arg(rcShown.left())
                            .arg(rcShown.top())
                            .arg(rcShown.width())
                            .arg(rcShown.height())));
}

void tst_CVideoSurface::sinkOutlivesItsSurface()
{
    std::shared_ptr<CFrameSink> pSink = m_pSurface->GetFrameSink();
    QVERIFY(pSink->IsAttached());
    // Left unpainted on purpose, so that a repaint is still queued when the grid is deleted.
    pSink->SetFrame(Solid(Qt::red)); // a repaint is pending when the surface goes
    delete m_pGrid;
    m_pGrid = nullptr;
    m_pSurface = nullptr;
    // Deleting the grid removes the surface, and the sink notices that it is no longer attached.
    QVERIFY(!pSink->IsAttached());
    std::atomic<int> nRefused{0};
    std::thread player([&] {
        for (int i = 0; i < 100; ++i)
            nRefused += !pSink->SetFrame(Solid(Qt::green));
        nRefused += !pSink->SetDisplayRegion(QRect(0, 0, 5, 5));
        nRefused += !pSink->Clear();
    });
    player.join();
    // 100 SetFrame calls plus SetDisplayRegion plus Clear make 102 calls, so every one of them was
    // refused.
    QCOMPARE(nRefused.load(), 102);
    // Runs the events left over from the earlier SetFrame, so any delivery to the deleted surface
    // would happen here.
    QCoreApplication::processEvents(); // nothing queued for the dead surface may run
}

void tst_CVideoSurface::pausedUpdatesKeepTheLastPicture()
{
    m_pSurface->SetFrame(Solid(Qt::red));
    QTRY_VERIFY(m_pSurface->GetPaintedFrameCount() > 0);
    QCOMPARE(m_pGrid->SetWndUpdateEnabled(0, false), 0);
    const quint64 nPainted = m_pSurface->GetPaintedFrameCount();
    m_pSurface->SetFrame(Solid(Qt::blue));
    // While updates are paused the new frame is still stored; only painting stops.
    QTRY_VERIFY(IsColour(m_pSurface->GetFrame(), QPoint(0, 0), Qt::blue));
    QTest::qWait(50);
    // After 50 ms the paint count must be unchanged.
    QCOMPARE(m_pSurface->GetPaintedFrameCount(), nPainted);
    QCOMPARE(m_pGrid->SetWndUpdateEnabled(0, true), 0);
    QTRY_VERIFY(m_pSurface->GetPaintedFrameCount() > nPainted);
    QPixmap pause;
    QCOMPARE(m_pGrid->GetPausePix(0, pause), 0);
    // The pause pixmap holds the blue picture, sampled at the surface centre (200, 150).
    QVERIFY(IsColour(pause.toImage(), QPoint(200, 150), Qt::blue));
}

void tst_CVideoSurface::coverPictureHidesTheFrame()
{
    m_pSurface->SetFrame(Solid(Qt::red));
    QTRY_VERIFY(m_pSurface->HasFrame());
    // The default picture (mode 2, empty pixmap) covers the stream's last frame.
    m_pGrid->SetWndPixmap(0, QPixmap(), QRectF(0, 0, 1, 1), CSmartVideoWnd::PixmapCentre);
    QImage shown = m_pSurface->Grab();
    QVERIFY(!IsColour(shown, QPoint(3, 3), Qt::red));
    // Checking both a corner and the centre means neither a centred picture nor a partial one can
    // let the red frame through.
    QVERIFY(!IsColour(shown, Centre(shown), Qt::red));
    m_pGrid->ClearWndPixmap(0, true);
    shown = m_pSurface->Grab();
    // Once the cover is cleared, the stored red frame shows again without a new SetFrame.
    QVERIFY(IsColour(shown, QPoint(3, 3), Qt::red));
}

// The overlay of a split-trace cell: a pen is created, selected, a polyline drawn, the old pen restored.
void tst_CVideoSurface::overlayPolylineWithPen()
{
    m_pSurface->SetFrame(Solid(Qt::black));
    QTRY_VERIFY(m_pSurface->HasFrame());
    int nCalls = 0;
    // Starts non-null, so the later null check fails if the callback never runs or if the pen
    // selected afterwards is not the null default.
    HPEN_T hRestored = reinterpret_cast<HPEN_T>(1);
    m_pSurface->SetOverlayCallback([&](CSurfaceDC* pDC) {
        ++nCalls;
        QCOMPARE(pDC->GetSize(), QSize(400, 300));
        // A solid pen 4 pixels wide with red 0, green 255, blue 0.
        HPEN_T hPen = CSurfaceDC::CreatePen(CSurfaceDC::kPenSolid, 4, 0, 255, 0);
        QVERIFY(hPen);
        // SelectPen returns the pen selected before, which is put back below.
        HPEN_T hOld = pDC->SelectPen(hPen);
        pDC->MoveTo(10, 150);
        pDC->LineTo(390, 150);
        // Draws an L shape: a horizontal line at y 150 from x 10 to 390, then down to y 290. The
        // point (390, 220) lies on the vertical part.
        pDC->LineTo(390, 290);
        QCOMPARE(pDC->GetCurrentPosition(), QPoint(390, 290));
        pDC->SelectPen(hOld);
        hRestored = pDC->GetCurrentPen();
        // The pen is deleted only after it has been deselected.
        CSurfaceDC::DeletePen(hPen);
    });
    // The overlay callback runs during the paint that Grab causes.
    const QImage shown = m_pSurface->Grab();
    QVERIFY(nCalls >= 1);
    QVERIFY(!hRestored); // the default pen is back
    QVERIFY(IsColour(shown, QPoint(200, 150), Qt::green));
    QVERIFY(IsColour(shown, QPoint(390, 220), Qt::green));
    // (200, 100) lies off both lines, so the black frame shows there.
    QVERIFY(IsColour(shown, QPoint(200, 100), Qt::black));
    // A null callback removes the overlay, and the next grab shows no green line.
    m_pSurface->SetOverlayCallback(nullptr);
    QVERIFY(IsColour(m_pSurface->Grab(), QPoint(200, 150), Qt::black));
}

void tst_CVideoSurface::penCreation_data()
{
    QTest::addColumn<int>("nStyle");
    QTest::addColumn<int>("nWidth");
    QTest::addColumn<int>("nRed");
    QTest::addColumn<bool>("bCreated");
    QTest::newRow("solid") << int(CSurfaceDC::kPenSolid) << 2 << 255 << true;
    // Width 0 is accepted, as is a colour channel of 0.
    QTest::newRow("hairline") << int(CSurfaceDC::kPenSolid) << 0 << 0 << true;
    // Any style other than kPenSolid, such as 1, is refused.
    QTest::newRow("other style") << 1 << 2 << 255 << false;
    QTest::newRow("negative width") << int(CSurfaceDC::kPenSolid) << -1 << 255 << false;
    // Widths 2 and 4 are accepted and 1000 is refused.
    QTest::newRow("huge width") << int(CSurfaceDC::kPenSolid) << 1000 << 255 << false;
    // 256 lies outside the 0..255 range of a channel.
    QTest::newRow("bad colour") << int(CSurfaceDC::kPenSolid) << 2 << 256 << false;
}

void tst_CVideoSurface::penCreation()
{
    QFETCH(int, nStyle);
    QFETCH(int, nWidth);
    QFETCH(int, nRed);
    QFETCH(bool, bCreated);
    HPEN_T hPen = CSurfaceDC::CreatePen(nStyle, nWidth, nRed, 10, 20);
    QCOMPARE(hPen != nullptr, bCreated);
    if (hPen) {
        QCOMPARE(hPen->color, QColor(nRed, 10, 20));
        QCOMPARE(hPen->nWidth, nWidth);
    }
    // Also reached with a null pen when creation was refused, and the test expects that call to be
    // accepted.
    CSurfaceDC::DeletePen(hPen);
}

PYRANDEL_QTEST_MAIN(tst_CVideoSurface)
#include "tst_CVideoSurface.moc"
