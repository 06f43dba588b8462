#pragma once

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QSize>
#include <QString>

#include <cstdint>

class QPainter;

namespace PyrandelSim {

// Draws synthetic thermal-camera snapshots (false-colour heat background, a warm silhouette, a
// temperature label) and encodes them as JPEG. Render may run on any thread at the same time.
class CSimSnapshotRenderer
{
public:
    struct SScene
    {
        uint32_t m_nSeed = 0;     // the same scene always gives the same picture
        double m_dHighTemp = 0.0; // shown when m_bHasTemp
        bool m_bHasTemp = false;
        QString m_strCaption; // device or channel name
        QString m_strTime;    // alarm time as text
        int m_nIndex = 1;     // 1st, 2nd ... snapshot of the alarm: another framing
    };

    // Text needs fonts; without a QGuiApplication or without any font the pictures have none.
    explicit CSimSnapshotRenderer(QSize size);

    // JPEG bytes; empty when the JPEG writer is missing (the reason goes to stderr).
    QByteArray Render(const SScene& scene) const;

    QSize Size() const { return m_size; }

    // The false-colour palette thermal cameras show: 0 cold (black-blue) to 1 hot (white).
    static QColor Heat(double dLevel);

private:
    void PaintBackground(QPainter& painter, uint32_t nSeed) const;
    void PaintPerson(QPainter& painter, const SScene& scene, QPointF& face) const;
    void PaintOverlay(QPainter& painter, const SScene& scene, const QPointF& face) const;

    QSize m_size;
    bool m_bText = false;
};

} // namespace PyrandelSim
