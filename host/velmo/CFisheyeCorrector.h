#pragma once
#include <mutex>

#include <QImage>
#include <QSize>
#include <QVector>

#include "lumora/IFrameFilter.h"
#include "velmo/CFisheyeLayout.h"
#include "velmo/CFisheyeMap.h"
#include "velmo/FisheyeTypes.h"

namespace Velmo {

// The correction of one cell: the lens, the mount and layout, the views the operator steers, and the
// remap table that turns each decoded picture into the corrected one. The GUI thread sets and steers it,
// the player's thread runs Filter on every picture; one mutex guards it all.
//
// The table is built again only when the picture size, lens, mount or layout change; steering a view
// rebuilds that view's part alone, at the next picture.
class CFisheyeCorrector : public Lumora::IFrameFilter
{
public:
    // Lens in picture pixels. An unusable lens leaves pictures uncorrected.
    void SetLens(const FisheyeLens_s& lens);
    FisheyeLens_s GetLens() const;
    // false (nothing changes) for an unknown mount or show mode.
    bool SetMode(int nMount, int nShowMode);
    int GetMount() const;
    int GetShowMode() const;
    // Size of the cell the corrected picture fills, for hit tests in cell pixels.
    void SetCellSize(const QSize& size);

    // A gesture's request (FisheyeControl_s operations 1 to 6, 32, 33, 34). false for an unknown frame
    // or operation.
    bool Control(FisheyeControl_s& request);

    QImage Filter(const QImage& image, const QSize& sizePicture) override;

    // For tests and benchmarks.
    QVector<FisheyeTile_s> GetTiles() const;
    int GetBuildCount() const;

private:
    struct Motion
    {
        double dPanStep = 0.0; // degrees per picture
        double dTiltStep = 0.0;
    };
    // With the mutex held.
    void Steer(int nTile, double dPanDeg, double dTiltDeg);
    void Clamp(FisheyeTile_s& tile) const;
    bool HitTest(int nTile, int nX, int nY) const;
    void ApplyMotions();

    mutable std::mutex m_mutex;
    FisheyeLens_s m_lens;
    int m_nMount = 0;
    int m_nShowMode = 0;
    QSize m_sizeCell;
    QVector<FisheyeTile_s> m_vecTile;
    QVector<Motion> m_vecMotion;
    QVector<bool> m_vecDirty; // tiles steered since the table was built
    bool m_bLayoutChanged = true;
    CFisheyeMap m_map;
    QImage m_imgOut;
};

} // namespace Velmo
