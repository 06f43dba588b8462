#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

#include <QRect>
#include <QSize>

#include "lumora/CFramePacing.h"
#include "lumora/CFrameTap.h"
#include "lumora/CPictureColor.h"
#include "lumora/IFrameFilter.h"
#include "lumora/CSplitTracePainter.h"
#include "lumora/PreviewTypes.h"

namespace Lumora {

// What a preview object and the thread playing its stream share: the values the getters report, the
// display region and the surface size the player decodes for. Thread-safe.
class CPreviewStatus
{
public:
    // The player's own view of the state, and the one callers see (see VideoState).
    std::atomic<int> nState{VideoState_Idle};
    std::atomic<int> nVisibleState{VideoState_Idle};
    // Bumped by every open and close, so that a late state change of an earlier stream is dropped.
    std::atomic<unsigned> nGeneration{0};

    std::atomic<int> nPictureWidth{0};
    std::atomic<int> nPictureHeight{0};
    std::atomic<int> nDemuxType{DemuxDecType_Unknown};
    std::atomic<unsigned long long> nFrameTimeMs{0};

    // The stream's pictures as sent, for snapshots and local recordings.
    CFrameTap frameTap;
    // Split trace: the arrangement the player paints each picture into.
    CSplitTracePainter splitTrace;

    // Intelligent-video overlays drawn over the pictures (SetIVSShowFlag); kept across streams.
    std::atomic<bool> bIvsRuleShow{false};
    std::atomic<bool> bIvsObjShow{false};

    // Surface size in pixels, 0 x 0 while unknown.
    std::atomic<int> nTargetWidth{0};
    std::atomic<int> nTargetHeight{0};

    void ResetStream()
    {
        nPictureWidth = 0;
        nPictureHeight = 0;
        nDemuxType = DemuxDecType_Unknown;
        nFrameTimeMs = 0;
        SetBitRate(0.0);
        frameTap.Reset();
    }

    // Sets the visible state now, unless a later open or close has happened since nGen.
    void ShowState(int nNewState, unsigned nGen)
    {
        if (nGeneration.load() == nGen)
            nVisibleState = nNewState;
    }

    QSize TargetSize() const { return QSize(nTargetWidth.load(), nTargetHeight.load()); }
    void SetTargetSize(const QSize& size)
    {
        nTargetWidth = size.width();
        nTargetHeight = size.height();
    }

    void SetBitRate(double dKbps)
    {
        m_dBitRateKbps = dKbps;
        m_nBitRateStampNs = NowNs();
    }
    // The rate measured last, or 0 when it is older than nMaxAgeMs (the stream stalled or ended).
    double BitRate(int nMaxAgeMs) const
    {
        if (NowNs() - m_nBitRateStampNs.load() > static_cast<long long>(nMaxAgeMs) * 1000000LL)
            return 0.0;
        return m_dBitRateKbps.load();
    }

    // Null: the whole picture.
    void SetRegion(const QRect& rcRegion)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rcRegion = rcRegion;
    }
    QRect Region() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_rcRegion;
    }

    void SetIFrameNotify(IFrameNotifyFun fnNotify)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fnIFrame = std::move(fnNotify);
    }
    // The registered function, once: the registration ends with this call.
    IFrameNotifyFun TakeIFrameNotify()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        IFrameNotifyFun fnNotify = std::move(m_fnIFrame);
        m_fnIFrame = nullptr;
        return fnNotify;
    }

    // ---- play mode and picture colour: set by the preview, read by the player's thread ----
    // The play mode (0 realtime) and the pacing that holds and times the pictures of the buffered modes.
    std::atomic<int> nPlayMode{0};
    CFramePacing pacing;
    void SetColor(const PictureColor_t& color)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_color = color;
    }
    PictureColor_t Color() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_color;
    }
    // The step run on every decoded picture (the fisheye correction), or null.
    void SetFrameFilter(std::shared_ptr<IFrameFilter> pFilter)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pFilter = std::move(pFilter);
    }
    std::shared_ptr<IFrameFilter> FrameFilter() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pFilter;
    }

    static long long NowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    std::atomic<double> m_dBitRateKbps{0.0};
    std::atomic<long long> m_nBitRateStampNs{0};
    mutable std::mutex m_mutex;
    QRect m_rcRegion;
    IFrameNotifyFun m_fnIFrame;
    PictureColor_t m_color;
    std::shared_ptr<IFrameFilter> m_pFilter;
};

} // namespace Lumora
