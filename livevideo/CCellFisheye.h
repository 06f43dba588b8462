#pragma once
#include <QCoreApplication>
#include <QString>

#include "livevideo/CFisheyeParamFile.h"
#include "livevideo/FishEyeTypes.h"
#include "livevideo/ICellStreamListener.h"
#include "lumora/CPreviewParam.h"
#include "velmo/FisheyeTypes.h"

namespace Velmo {
class CFisheyeRealizer;
}

namespace Lvw {

class CCellContext;
struct WndChannel_Info_t;

// Fisheye correction of the live window's cells: the stream's fisheye description, starting and stopping
// the correction, mount and layout, the per-channel parameter file, the frame description handed to the
// grid, and what closing or losing a stream does to it. The correction itself is the host's fisheye
// drawing object (Velmo::CFisheyeRealizer); without one every operation is a no-op that reports false.
// Lives inside the window; GUI thread only.
//
// It follows the cell's stream: the drawing object learns a new preview and a new handle after an exchange,
// correction is switched off (its mode saved) when the stream is replaced, lost, stopped or closed, and the
// new stream's description starts it again from the saved mode.
class CCellFisheye : public ICellStreamListener
{
    Q_DECLARE_TR_FUNCTIONS(CCellFisheye)
public:
    // Show mode and mount a channel starts with when it has no saved parameters.
    static const int kDefaultMount = 1;
    static const int kDefaultShowMode = 2;
    // How long AutoStart lets the started correction run before it sets its layout (a timer on the GUI
    // thread; the layout is set only if the cell still shows the same corrected stream then).
    static const int kModeDelayMs = 500;

    explicit CCellFisheye(const CCellContext& context, const CFisheyeParamFile& file = CFisheyeParamFile());

    void SetRealizer(Velmo::CFisheyeRealizer* pRealizer) { m_pRealizer = pRealizer; }
    Velmo::CFisheyeRealizer* GetRealizer() const { return m_pRealizer; }
    void SetParamFile(const CFisheyeParamFile& file) { m_file = file; }
    const CFisheyeParamFile& GetParamFile() const { return m_file; }
    // The wait of AutoStart (tests shorten it; 0 sets the layout at once).
    void SetModeDelayMs(int nDelayMs) { m_nModeDelayMs = nDelayMs; }

    void OnFisheyeInfo(int nObjectHandle, const Lumora::CPreviewParam::FisheyeInfo_t& info);
    bool StartFishEye(bool bStart, int nWnd);
    bool SetFisheyeMode(int nObjectHandle, int nMountMode, int nShowMode);
    void AutoStartFishEye(int nWnd);
    void OnNotifyFisheyeState(const Velmo::FisheyeParam_s& param);
    bool IsFishEyeSaved(int nWnd) const;
    bool SaveFisheyeParams(const WndChannel_Info_t& info) const;
    bool LoadFisheyeParams(const QString& strChannelId, int& nMountMode, int& nShowMode) const;
    int GetFishEyeFrameParm(int nWnd);

    // The cell's preview was made: the drawing object learns its cell.
    void OnPreviewOpened(const WndChannel_Info_t& info);
    // Before the cell's fisheye is switched off (closing, loss, stream change): its parameters are kept
    // and its corrected pictures cleared.
    void OnFisheyeOff(const WndChannel_Info_t& info);
    // The preview is about to go: the drawing object forgets it.
    void OnPreviewClosing(const WndChannel_Info_t& info);
    // The preview exchanged its stream (main/sub switch) and with it its object handle: the drawing object
    // forgets nOldHandle and learns the cell's new one, so that the new stream is corrected as at opening.
    void OnStreamExchanged(const WndChannel_Info_t& info, int nOldHandle);

    // Correction off in the cell (its parameters kept), the cell back to the original picture.
    void SwitchOff(WndChannel_Info_t& info);

    void OnStreamAttached(WndChannel_Info_t& info) override { OnPreviewOpened(info); }
    void OnFirstFrame(WndChannel_Info_t& info) override;
    void OnStreamReplacing(WndChannel_Info_t& info) override;
    void OnStreamReplaced(WndChannel_Info_t& info, int nOldHandle) override { OnStreamExchanged(info, nOldHandle); }
    void OnStreamLost(WndChannel_Info_t& info) override;
    void OnStreamStopped(WndChannel_Info_t& info) override;
    void OnCellClosing(WndChannel_Info_t& info) override;

    // The gestures' requests, for the cell's preview.
    bool ControlFishEye(int nWnd, FishEyeRequest_t& request);
    bool GetFishEyePtzInfo(int nWnd, FishEyeRequest_t& request);

private:
    WndChannel_Info_t* PlayingRecord(int nWnd) const;
    // AutoStart's delayed step: the layout of the correction started for the stream nObjectHandle of cell nWnd.
    void ApplyStartedMode(int nWnd, int nObjectHandle, int nMount, int nShow);

    // The grid's fisheye mode of the cell; closing also forgets the record's mount and show modes.
    void SetFishModeOpen(bool bOpen, WndChannel_Info_t& info);
    // The corrected frames' description handed to the grid.
    void SetFishFrameInfo(const WndChannel_Info_t& info, const FishFrameInfo_t& frame);
    // The frames follow the cell's size.
    void FollowCellSize(int nWnd);

    const CCellContext& m_context;
    CFisheyeParamFile m_file;
    Velmo::CFisheyeRealizer* m_pRealizer = nullptr;
    int m_nModeDelayMs = kModeDelayMs;
};

} // namespace Lvw
