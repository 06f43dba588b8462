#include "CSimVideoScene.h"

#include "CSimFisheyeLens.h"
#include "CSimPtzHead.h"
#include "CSimSnapshotRenderer.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iostream>
#include <random>

namespace PyrandelSim {

namespace {

// A walker leaves the frame by this much (in frame widths) before the next one enters.
constexpr double kMargin = 0.12;
constexpr double kTrack = 1.0 + 2.0 * kMargin;
constexpr double kPi = 3.14159265358979323846;
constexpr double kScaleLowC = 20.0;
constexpr double kScaleHighC = 42.0;

// splitmix64: cheap and well mixed, so neighbouring passes get unrelated temperatures.
uint64_t Mix(uint64_t nValue)
{
    nValue += 0x9e3779b97f4a7c15ull;
    nValue = (nValue ^ (nValue >> 30)) * 0xbf58476d1ce4e5b9ull;
    nValue = (nValue ^ (nValue >> 27)) * 0x94d049bb133111ebull;
    return nValue ^ (nValue >> 31);
}

QColor Heat(double dLevel)
{
    return CSimSnapshotRenderer::Heat(dLevel);
}

// A lukewarm spot fading out to its rim (a lamp's warmth, a radiator).
void PaintWarmPatch(QPainter& painter, const QPointF& center, double dRadius, QColor warm)
{
    QRadialGradient patch(center, dRadius);
    patch.setColorAt(0.0, warm);
    warm.setAlpha(0);
    patch.setColorAt(1.0, warm);
    painter.setBrush(patch);
    painter.drawEllipse(center, dRadius, dRadius);
}

} // namespace

CSimVideoScene::CSimVideoScene(const std::string& strChannelCode, const QString& strChannelName, QSize size)
    : m_nSeed(Seed(strChannelCode))
    , m_strName(strChannelName)
    , m_image(size, QImage::Format_RGB32)
    , m_bText(TextAvailable())
{
    BuildWalkers();
    BuildBackground();
    m_font.setPixelSize(std::max(9, size.height() / 30));
    // A JPEG of this size rarely needs more; reserving keeps the buffer across frames.
    m_jpeg.reserve(size.width() * size.height() / 4);
}

bool CSimVideoScene::TextAvailable()
{
    static const bool s_bFonts = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                 && !QFontDatabase().families().isEmpty();
    return s_bFonts;
}

uint32_t CSimVideoScene::Seed(const std::string& strText)
{
    uint32_t nHash = 2166136261u;
    for (unsigned char c : strText) {
        nHash ^= c;
        nHash *= 16777619u;
    }
    return nHash;
}

double CSimVideoScene::Temperature(uint32_t nSeed, size_t nWalker, int64_t nPass)
{
    const uint64_t nHash = Mix((static_cast<uint64_t>(nSeed) << 32) ^ Mix(nWalker) ^ static_cast<uint64_t>(nPass));
    const double dUnit = static_cast<double>(nHash >> 11) / 9007199254740992.0; // [0, 1)
    // Tenths only, as a screening camera shows them: 36.1-37.2 mostly, 37.3-38.9 for fevers.
    if (dUnit < 0.75)
        return (361 + std::floor(dUnit / 0.75 * 12.0)) / 10.0;
    return (373 + std::floor((dUnit - 0.75) / 0.25 * 17.0)) / 10.0;
}

void CSimVideoScene::BuildWalkers()
{
    std::mt19937 rng(m_nSeed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int nWalkers = 2 + static_cast<int>(rng() % 3);
    for (int i = 0; i < nWalkers; ++i) {
        SWalker walker;
        // Spread the speeds so that no two walkers keep step.
        walker.m_dSpeed = 0.03 + 0.025 * i + unit(rng) * 0.02;
        walker.m_dPhase = unit(rng) * kTrack;
        walker.m_dFeetY = 0.72 + unit(rng) * 0.24;
        walker.m_dHeight = walker.m_dFeetY * (0.50 + unit(rng) * 0.08); // nearer is taller
        walker.m_bLeftward = (rng() & 1u) != 0;
        m_vecWalkers.push_back(walker);
    }
    std::sort(m_vecWalkers.begin(), m_vecWalkers.end(),
              [](const SWalker& a, const SWalker& b) { return a.m_dFeetY < b.m_dFeetY; });
}

void CSimVideoScene::BuildBackground()
{
    m_background = QImage(m_image.size(), QImage::Format_RGB32);
    const double dW = m_background.width();
    const double dH = m_background.height();
    QPainter painter(&m_background);
    painter.setRenderHint(QPainter::Antialiasing);

    // Walls and floor in cool blues and purples; the floor a little warmer.
    QLinearGradient room(0, 0, 0, dH);
    room.setColorAt(0.0, Heat(0.07));
    room.setColorAt(0.55, Heat(0.16));
    room.setColorAt(0.62, Heat(0.20));
    room.setColorAt(1.0, Heat(0.27));
    painter.fillRect(QRectF(0, 0, dW, dH), room);

    // Cold windows and lukewarm fittings, placed by the channel's seed.
    std::mt19937 rng(m_nSeed ^ 0x5bd1e995u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        const QRectF window(unit(rng) * dW * 0.8, dH * (0.08 + unit(rng) * 0.15), dW * (0.08 + unit(rng) * 0.1),
                            dH * (0.15 + unit(rng) * 0.15));
        painter.setBrush(Heat(0.03));
        painter.drawRect(window);
    }
    for (int i = 0; i < 5; ++i) {
        const QPointF center(unit(rng) * dW, unit(rng) * dH * 0.6);
        const double dRadius = (0.04 + unit(rng) * 0.10) * dH;
        PaintWarmPatch(painter, center, dRadius, Heat(0.28 + unit(rng) * 0.12));
    }
}

const QImage& CSimVideoScene::Paint(int64_t nTimeMs, const QString& strStamp)
{
    // Copying the cached background is far cheaper than drawing its gradients again.
    std::memcpy(m_image.bits(), m_background.constBits(), static_cast<size_t>(m_image.sizeInBytes()));
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double dSec = static_cast<double>(nTimeMs) / 1000.0;
    // A ceiling fisheye looks down on the floor; the people stand on it (painted after the lens).
    const bool bFromAbove = m_pLens && m_pLens->Size() == m_image.size()
                            && m_pLens->Mount() == CSimFisheyeLens::kMountCeiling;
    for (size_t i = 0; i < m_vecWalkers.size() && !bFromAbove; ++i)
        PaintWalker(painter, i, dSec);
    if (m_pPtzHead) {
        painter.end();
        ApplyPtzView();
        painter.begin(&m_image);
    }
    if (m_pLens && m_pLens->Size() == m_image.size()) {
        painter.end();
        std::swap(m_lensFrame, m_image);
        m_pLens->Apply(m_lensFrame, m_image);
        painter.begin(&m_image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (bFromAbove)
            PaintWalkersFromAbove(painter, dSec);
    }
    PaintCaption(painter, strStamp);
    return m_image;
}

void CSimVideoScene::SetPtzHead(std::shared_ptr<const CSimPtzHead> pHead)
{
    m_pPtzHead = std::move(pHead);
}

void CSimVideoScene::SetFisheyeLens(std::shared_ptr<const CSimFisheyeLens> pLens)
{
    m_pLens = std::move(pLens);
    if (m_pLens && m_pLens->Mount() == CSimFisheyeLens::kMountCeiling)
        BuildFloor();
    else
        BuildBackground();
}

void CSimVideoScene::BuildFloor()
{
    // The floor seen from above: tiles of about 70 cm (the camera hangs 3.2 m high) with cooler joints,
    // a cold mat at the entrance and lukewarm patches where lamps shine. The lens repeats the picture up
    // to the room's walls: the tiles fit it 16 x 9 and the patches stay off its edges, so no seam shows.
    const double dW = m_background.width();
    const double dH = m_background.height();
    const double dTile = dW / 16.0;
    QPainter painter(&m_background);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, dW, dH), Heat(0.22));
    painter.setPen(QPen(Heat(0.15), std::max(1.0, dTile / 24.0)));
    for (double dX = std::fmod(dW / 2.0, dTile); dX <= dW; dX += dTile) // the last: the seam's other half
        painter.drawLine(QPointF(dX, 0), QPointF(dX, dH));
    for (double dY = std::fmod(dH / 2.0, dTile); dY < dH; dY += dTile)
        painter.drawLine(QPointF(0, dY), QPointF(dW, dY));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Heat(0.08));
    painter.drawRect(QRectF(dW / 2.0 - 2.0 * dTile, dH / 2.0 - 3.5 * dTile, 4.0 * dTile, 1.5 * dTile));
    std::mt19937 rng(m_nSeed ^ 0x5bd1e995u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 4; ++i) {
        const QPointF center((0.15 + unit(rng) * 0.7) * dW, (0.15 + unit(rng) * 0.7) * dH);
        const double dRadius = (0.05 + unit(rng) * 0.08) * dH;
        PaintWarmPatch(painter, center, dRadius, Heat(0.28 + unit(rng) * 0.1));
    }
}

void CSimVideoScene::ApplyPtzView()
{
    const CSimPtzHead::SView view = m_pPtzHead->View();
    const double dW = m_image.width();
    const double dH = m_image.height();
    std::swap(m_ptzFrame, m_image);
    if (m_image.size() != m_ptzFrame.size())
        m_image = QImage(m_ptzFrame.size(), QImage::Format_RGB32);
    // The room repeats once per turn: a pan to the right slides it left; a tilt up slides it down,
    // showing the dark ceiling above it; zooming magnifies about the middle of the picture.
    const double dShiftX = view.m_dPan / 360.0 * dW;
    const double dShiftY = view.m_dTilt / CSimPtzHead::kMaxTilt * dH / 2.0;
    QPainter painter(&m_image);
    painter.fillRect(m_image.rect(), Heat(0.02));
    painter.translate(dW / 2.0, dH / 2.0);
    painter.scale(view.m_dZoom, view.m_dZoom);
    painter.translate(-dW / 2.0 - dShiftX, -dH / 2.0 + dShiftY);
    painter.drawImage(QPointF(0.0, 0.0), m_ptzFrame);
    painter.drawImage(QPointF(dW, 0.0), m_ptzFrame);
    painter.resetTransform();
    // Cross hairs in the middle, so a still picture still shows where the camera points.
    painter.setPen(QPen(QColor(255, 255, 255, 140), std::max(1.0, dH / 360.0)));
    const double dArm = dH / 24.0;
    painter.drawLine(QPointF(dW / 2 - dArm, dH / 2), QPointF(dW / 2 + dArm, dH / 2));
    painter.drawLine(QPointF(dW / 2, dH / 2 - dArm), QPointF(dW / 2, dH / 2 + dArm));
    if (!m_bText)
        return;
    const QString strText = QStringLiteral("PTZ  pan %1\u00B0  tilt %2\u00B0  zoom %3x")
                                .arg(view.m_dPan, 0, 'f', 1)
                                .arg(view.m_dTilt, 0, 'f', 1)
                                .arg(view.m_dZoom, 0, 'f', 2);
    const QFontMetricsF metrics(m_font);
    const double dPad = m_font.pixelSize() * 0.4;
    const QRectF box(dPad, dH - dPad - metrics.height() - dPad, metrics.horizontalAdvance(strText) + 2 * dPad,
                     metrics.height() + dPad);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 120));
    painter.drawRect(box);
    painter.setFont(m_font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, strText);
}

const QByteArray& CSimVideoScene::Jpeg(int64_t nTimeMs, const QString& strStamp, int nQuality)
{
    Paint(nTimeMs, strStamp);
    m_jpeg.resize(0);
    QBuffer buffer(&m_jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(nQuality);
    if (!writer.write(m_image)) {
        static std::atomic<bool> s_bSaid{false};
        if (!s_bSaid.exchange(true))
            std::cerr << "platform-sim: cannot encode JPEG: " << writer.errorString().toStdString() << std::endl;
        m_jpeg.resize(0);
    }
    return m_jpeg;
}

std::vector<CSimVideoScene::SFigure> CSimVideoScene::Figures(int64_t nTimeMs) const
{
    std::vector<SFigure> vecFigure;
    const double dSec = static_cast<double>(nTimeMs) / 1000.0;
    const double dAspect = static_cast<double>(m_image.height()) / std::max(1, m_image.width());
    for (size_t i = 0; i < m_vecWalkers.size(); ++i) {
        // As PaintWalker places the walker, in fractions of the frame.
        const SWalker& walker = m_vecWalkers[i];
        const double dTravel = walker.m_dPhase + walker.m_dSpeed * dSec;
        const double dPass = std::floor(dTravel / kTrack);
        double dX = dTravel - dPass * kTrack - kMargin;
        if (walker.m_bLeftward)
            dX = 1.0 - dX;
        const double dHalfWidth = walker.m_dHeight * 0.26 * dAspect;
        SFigure figure;
        figure.m_nId = static_cast<int>(i) * 100000 + static_cast<int>(static_cast<int64_t>(dPass) % 100000);
        figure.m_dLeft = dX - dHalfWidth;
        figure.m_dRight = dX + dHalfWidth;
        figure.m_dTop = walker.m_dFeetY - walker.m_dHeight;
        figure.m_dBottom = std::min(1.0, walker.m_dFeetY + walker.m_dHeight * 0.02);
        figure.m_dTemp = Temperature(m_nSeed, i, static_cast<int64_t>(dPass));
        if (figure.m_dRight > 0.0 && figure.m_dLeft < 1.0)
            vecFigure.push_back(figure);
    }
    return vecFigure;
}

void CSimVideoScene::PaintWalker(QPainter& painter, size_t nWalker, double dSec) const
{
    const SWalker& walker = m_vecWalkers[nWalker];
    const double dW = m_image.width();
    const double dH = m_image.height();
    // Each time round the track is another person, with a temperature of their own.
    const double dTravel = walker.m_dPhase + walker.m_dSpeed * dSec;
    const double dPass = std::floor(dTravel / kTrack);
    const double dAlong = dTravel - dPass * kTrack;
    double dX = (dAlong - kMargin) * dW;
    if (walker.m_bLeftward)
        dX = dW - dX;
    const double dHeight = walker.m_dHeight * dH;
    // One stride per 0.4 body heights travelled.
    const double dStride = std::fmod(dTravel * dW / (dHeight * 0.4), 2.0) * kPi;
    const double dTemp = Temperature(m_nSeed, nWalker, static_cast<int64_t>(dPass));
    const QPointF feet(dX, walker.m_dFeetY * dH);
    PaintFigure(painter, feet, dHeight, dStride, dTemp);
    PaintLabel(painter, QPointF(dX, feet.y() - dHeight * 1.02), dTemp);
}

void CSimVideoScene::PaintWalkersFromAbove(QPainter& painter, double dSec) const
{
    const double dW = m_image.width();
    const double dH = m_image.height();
    const QPointF ptCamera(dW / 2.0, dH / 2.0);
    struct SPlaced
    {
        size_t m_nWalker;
        QPointF m_ptFloor;
        double m_dDistance;
    };
    std::vector<SPlaced> vecPlaced;
    for (size_t i = 0; i < m_vecWalkers.size(); ++i) {
        // The walker's track across the scene is a line on the floor, on either side of the camera (the
        // nearer a walker is in the scene, the further it passes from the camera).
        const SWalker& walker = m_vecWalkers[i];
        const double dTravel = walker.m_dPhase + walker.m_dSpeed * dSec;
        double dX = (dTravel - std::floor(dTravel / kTrack) * kTrack - kMargin) * dW;
        if (walker.m_bLeftward)
            dX = dW - dX;
        const double dSide = i % 2 == 0 ? 1.0 : -1.0;
        const QPointF ptFloor(dX, dH / 2.0 + dSide * (0.15 + (walker.m_dFeetY - 0.72) * 1.25) * dH);
        vecPlaced.push_back({i, ptFloor, std::hypot(ptFloor.x() - ptCamera.x(), ptFloor.y() - ptCamera.y())});
    }
    // Nearer the camera hides what is further out.
    std::sort(vecPlaced.begin(), vecPlaced.end(),
              [](const SPlaced& a, const SPlaced& b) { return a.m_dDistance > b.m_dDistance; });
    for (const SPlaced& placed : vecPlaced) {
        const SWalker& walker = m_vecWalkers[placed.m_nWalker];
        const double dTravel = walker.m_dPhase + walker.m_dSpeed * dSec;
        const double dPass = std::floor(dTravel / kTrack);
        const double dTemp = Temperature(m_nSeed, placed.m_nWalker, static_cast<int64_t>(dPass));
        // 1.6 to 1.85 m under a ceiling of 3.2 m; drawn at 100 pixels and scaled to what the lens shows.
        const double dTall = m_pLens->CameraHeight() * walker.m_dHeight / walker.m_dFeetY;
        const double dDrawn = 100.0;
        const double dStride = std::fmod(dTravel * dW / (dTall * 0.4), 2.0) * kPi;
        painter.setTransform(m_pLens->UprightTransform(placed.m_ptFloor, dTall, dDrawn));
        PaintFigure(painter, QPointF(0.0, 0.0), dDrawn, dStride, dTemp);
        painter.setTransform(m_pLens->TopTransform(placed.m_ptFloor, dTall * 1.02));
        PaintLabel(painter, QPointF(0.0, 0.0), dTemp);
    }
    painter.resetTransform();
}

void CSimVideoScene::PaintFigure(QPainter& painter, const QPointF& feet, double dHeight, double dStride,
                                 double dTemp) const
{
    const double dSwing = std::sin(dStride) * 0.38;
    const double dBob = std::abs(std::sin(dStride)) * dHeight * 0.015;
    const QPointF hip(feet.x(), feet.y() - dHeight * 0.47 - dBob);
    const QPointF shoulder(feet.x(), feet.y() - dHeight * 0.80 - dBob);
    const double dLeg = dHeight * 0.47;
    const double dArm = dHeight * 0.36;

    QPen limb(Heat(0.55), dHeight * 0.09, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(limb);
    for (const double dSide : {1.0, -1.0})
        painter.drawLine(hip, hip + QPointF(std::sin(dSide * dSwing) * dLeg, std::cos(dSwing) * dLeg));

    painter.setPen(Qt::NoPen);
    painter.setBrush(Heat(0.63));
    const double dTorsoW = dHeight * 0.2;
    painter.drawRoundedRect(
        QRectF(shoulder.x() - dTorsoW / 2, shoulder.y(), dTorsoW, hip.y() - shoulder.y() + dHeight * 0.04),
        dTorsoW * 0.3, dTorsoW * 0.3);

    limb.setColor(Heat(0.60));
    limb.setWidthF(dHeight * 0.065);
    painter.setPen(limb);
    // Arms hang at the sides of the torso and swing against the legs.
    for (const double dSide : {1.0, -1.0}) {
        const QPointF root = shoulder + QPointF(dSide * dTorsoW * 0.45, dHeight * 0.03);
        painter.drawLine(root, root + QPointF(-std::sin(dSide * dSwing) * dArm, std::cos(dSwing) * dArm));
    }

    // Skin is the hottest surface; a fever makes the face glow nearly white.
    const double dFace = std::clamp((dTemp - kScaleLowC) / (kScaleHighC - kScaleLowC) + 0.04, 0.6, 1.0);
    const QPointF head(shoulder.x(), shoulder.y() - dHeight * 0.10);
    QRadialGradient glow(head, dHeight * 0.09);
    glow.setColorAt(0.0, Heat(dFace));
    glow.setColorAt(1.0, Heat(dFace - 0.15));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(head, dHeight * 0.07, dHeight * 0.09);
}

void CSimVideoScene::PaintLabel(QPainter& painter, const QPointF& above, double dTemp) const
{
    if (!m_bText)
        return;
    const QString strText = QString::number(dTemp, 'f', 1) + QStringLiteral(" \u00B0C");
    const QFontMetricsF metrics(m_font);
    const double dPad = m_font.pixelSize() * 0.3;
    const QRectF box(above.x() - metrics.horizontalAdvance(strText) / 2 - dPad, above.y() - metrics.height() - dPad,
                     metrics.horizontalAdvance(strText) + 2 * dPad, metrics.height() + dPad);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dTemp >= kFeverC ? QColor(215, 25, 25, 230) : QColor(0, 0, 0, 150));
    painter.drawRect(box);
    painter.setFont(m_font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, strText);
}

void CSimVideoScene::PaintCaption(QPainter& painter, const QString& strStamp) const
{
    if (!m_bText)
        return;
    const QFontMetricsF metrics(m_font);
    const double dLine = metrics.height();
    const double dPad = m_font.pixelSize() * 0.4;
    const double dWidth = std::max(metrics.horizontalAdvance(m_strName), metrics.horizontalAdvance(strStamp));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 120));
    painter.drawRect(QRectF(dPad, dPad, dWidth + 2 * dPad, 2 * dLine + dPad));
    painter.setFont(m_font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(2 * dPad, dPad + metrics.ascent() + dPad / 2), m_strName);
    painter.drawText(QPointF(2 * dPad, dPad + dLine + metrics.ascent() + dPad / 2), strStamp);
}

} // namespace PyrandelSim
