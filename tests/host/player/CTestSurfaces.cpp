/*
 * Counts what reaches the test widget's slot: null images count as stops, the others as frames
 * with the latest kept, and calls made off the application thread are tallied separately.
 */
#include "CTestSurfaces.h"

#include <QCoreApplication>
#include <QThread>

namespace PlayerTest {

CCountingSink::CCountingSink(QWidget* pParent)
    : QWidget(pParent)
{
    resize(320, 240);
}

void CCountingSink::OnPresentFrame(const QImage& image)
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        ++m_nOffGui;
    if (image.isNull()) {
        ++m_nStops;
        return;
    }
    ++m_nFrames;
    m_imgLast = image;
}

} // namespace PlayerTest
