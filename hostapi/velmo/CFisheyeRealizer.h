#pragma once
#include <map>
#include <memory>

#include <QObject>
#include <QSize>

#include "velmo/FisheyeTypes.h"
#include "velmo/NativeHandle.h"

namespace Lumora {
class CPreviewExternal;
}

namespace Velmo {

class CFisheyeCorrector;

// The fisheye drawing object: corrects the pictures of fisheye streams in their cells. Play windows
// register each cell's preview (AddFisheyePlayInfo), hand it the stream's fisheye information
// (OnFisheyeInfo), start and stop correction (ControlFisheye), choose mount and layout (SetFisheyeMode)
// and pass the operator's gestures on (ControlFishEye, GetFishEyePtzInfo). The correction itself runs on
// the preview's player thread (CFisheyeCorrector, installed as the preview's frame filter).
//
// State notifications (sgnNotifyFisheyeState, FisheyeParam_s kinds) are posted to the GUI thread and
// arrive after the call that caused them has returned.
//
// One object per process (Instance()); GUI thread only. Preview handles key everything.
class CFisheyeRealizer : public QObject
{
    Q_OBJECT
public:
    // Failure states of ControlFisheye's start.
    enum StartState
    {
        Start_Running = 0,
        Start_NoPlayInfo = 1, // no preview registered for the handle (the cell is closing): no message
        Start_NoLens = 2,     // the stream's fisheye information is missing or unusable
    };

    static CFisheyeRealizer* Instance();
    ~CFisheyeRealizer() override;

    // The stream's fisheye information in picture pixels (centre, radius), the lens's field of view in
    // hundredths of a degree and the mount the camera reports. Posts Kind_Available with whether it is
    // usable.
    void OnFisheyeInfo(int nObjectHandle, int nCenterX, int nCenterY, int nRadius, int nFovCenti, int nMount);
    // The cell that shows the preview: surface, floating window, cell size; nFlag is kept for the caller.
    int AddFisheyePlayInfo(int nObjectHandle, NativeWnd hWnd, NativeWnd hFloatWnd, const QSize& sizeWnd, int nFlag,
                           Lumora::CPreviewExternal* pPreview);
    // Stops correction and forgets the handle. 0, or -1 for an unknown handle.
    int RemoveFisheyePlayInfo(int nObjectHandle);
    // Stops correction and forgets mount and layout; the cell shows its stream plain again.
    int ClearDrawPictureInfo(int nObjectHandle);
    // The size of the cell showing the handle (for hit tests).
    int SetWndSize(int nObjectHandle, const QSize& sizeWnd);

    // Starts (needs a registered preview and usable fisheye information) or stops the correction.
    // *pState: StartState. The picture stays plain until a mode is set.
    bool ControlFisheye(int nObjectHandle, bool bStart, int* pState);
    // Mount 1 ceiling, 2 wall, 3 ground; show mode 1 to 14 (Common::FISH_SHOWMODES_BASE). Needs running
    // correction. Posts Kind_FramesChanged.
    bool SetFisheyeMode(int nObjectHandle, int nMountMode, int nShowMode);
    // Whether correction runs for the handle.
    bool GetFisheyeState(int nObjectHandle) const;
    // A gesture on a frame (correction numbering): FisheyeControl_s operations. Steering posts
    // Kind_ViewMoved. false without running correction or for an unknown frame.
    bool ControlFishEye(int nObjectHandle, FisheyeControl_s& request);
    // Operation 33: the frame's position in request.nX, nY.
    bool GetFishEyePtzInfo(int nObjectHandle, FisheyeControl_s& request);

    // The correction of a handle (null when none), for the host's tests and benchmarks.
    std::shared_ptr<CFisheyeCorrector> GetCorrector(int nObjectHandle) const;

signals:
    void sgnNotifyFisheyeState(const Velmo::FisheyeParam_s& struParam);

private:
    CFisheyeRealizer();
    struct Entry;
    Entry* Find(int nObjectHandle) const;
    void Post(int nObjectHandle, int nKind, bool bFlag, int nValue = 0);
    void Stop(Entry& entry);

    std::map<int, std::unique_ptr<Entry>> m_mapEntry;
};

} // namespace Velmo
