#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class QPointF;

namespace PyrandelSim {

class CSimFisheyeLens;
class CSimPtzHead;

// The synthetic thermal scene a simulated camera films: a cool false-colour room with two to four
// warm figures walking across it at speeds of their own, each labelled with a body temperature
// (36.1 to 38.9 °C, fevers from 37.3 °C in red), and the channel name over a time stamp in the
// top-left corner. The picture depends only on the channel code, the frame size, the instant and
// the stamp, so live video, recordings and snapshots of one instant show the same people.
//
// One object draws one stream: it keeps its background, picture and JPEG buffer between frames
// and is not thread-safe. Any number of objects may draw at the same time on different threads.
class CSimVideoScene
{
public:
    CSimVideoScene(const std::string& strChannelCode, const QString& strChannelName, QSize size);

    // Draws the scene at nTimeMs (ms since 1970) with strStamp under the channel name.
    const QImage& Paint(int64_t nTimeMs, const QString& strStamp);

    // Paint, then encode as JPEG of nQuality (0 to 100). Empty when the JPEG writer is missing
    // (said once on stderr). Valid until the next call.
    const QByteArray& Jpeg(int64_t nTimeMs, const QString& strStamp, int nQuality);

    QSize Size() const { return m_image.size(); }

    // A walking figure as an analysis of the picture at nTimeMs finds it: a number that stays while the
    // same person crosses, the box around the body in fractions of the frame (0..1, possibly partly
    // outside while the person enters or leaves) and the temperature its label shows.
    struct SFigure
    {
        int m_nId = 0;
        double m_dLeft = 0.0;
        double m_dTop = 0.0;
        double m_dRight = 0.0;
        double m_dBottom = 0.0;
        double m_dTemp = 0.0;
    };
    // The figures inside the frame at nTimeMs (the scene filmed straight on).
    std::vector<SFigure> Figures(int64_t nTimeMs) const;

    // A PTZ camera: frames show the scene through the head's present pan, tilt and zoom, with the
    // position written in the bottom-left corner. Null (the default) films the scene straight on.
    void SetPtzHead(std::shared_ptr<const CSimPtzHead> pHead);

    // A fisheye camera: frames show the scene through the lens (of this scene's size); the caption
    // stays upright over it. A wall lens films the scene as it is; a ceiling lens films the room's floor
    // with the walkers standing on it. Null (the default) films the scene straight on.
    void SetFisheyeLens(std::shared_ptr<const CSimFisheyeLens> pLens);

    // Whether frames get text (fonts need a QGuiApplication). The first call looks at the font
    // database; make it on the main thread before streams start.
    static bool TextAvailable();

    // Stable across runs and platforms (FNV-1a), unlike std::hash: a channel keeps its scene.
    static uint32_t Seed(const std::string& strText);

    // The temperature shown for walker nWalker on its nPass-th way across: 36.1 to 38.9 in
    // tenths, about one pass in four a fever.
    static double Temperature(uint32_t nSeed, size_t nWalker, int64_t nPass);

    static constexpr double kFeverC = 37.3;

private:
    struct SWalker
    {
        double m_dSpeed = 0.0;  // frame widths per second
        double m_dPhase = 0.0;  // position at time 0, in frame widths along its track
        double m_dFeetY = 0.0;  // fraction of the frame height
        double m_dHeight = 0.0; // fraction of the frame height
        bool m_bLeftward = false;
    };

    void BuildWalkers();
    void BuildBackground();
    // The background of a ceiling fisheye: the room's floor.
    void BuildFloor();
    void PaintWalker(QPainter& painter, size_t nWalker, double dSec) const;
    // The walkers standing on the floor under a ceiling fisheye, painted into its picture.
    void PaintWalkersFromAbove(QPainter& painter, double dSec) const;
    void PaintFigure(QPainter& painter, const QPointF& feet, double dHeight, double dStride, double dTemp) const;
    void PaintLabel(QPainter& painter, const QPointF& above, double dTemp) const;
    void PaintCaption(QPainter& painter, const QString& strStamp) const;
    // Redraws m_image as seen through the PTZ head's view and marks the position.
    void ApplyPtzView();

    const uint32_t m_nSeed;
    const QString m_strName;
    std::vector<SWalker> m_vecWalkers; // far ones first, so near ones are drawn over them
    QImage m_background;
    QImage m_image;
    std::shared_ptr<const CSimPtzHead> m_pPtzHead;
    QImage m_ptzFrame; // the unmoved scene while a PTZ view is drawn from it
    std::shared_ptr<const CSimFisheyeLens> m_pLens;
    QImage m_lensFrame; // the flat scene while the fisheye picture is made from it
    QByteArray m_jpeg;
    QFont m_font;
    bool m_bText = false;
};

} // namespace PyrandelSim
