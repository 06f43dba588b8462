#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <QWidget>

namespace Orvex {
class CInterfaceSetManager;
}
namespace Quorin {
struct ChannelInfo;
}
namespace Revana {
struct RecordQueryParam;
}

namespace Velmo {

class CPlayerWnd;

// Record playback control: a CPlayerWnd grid in which each cell plays a recording, with a control bar
// (time of the picture shown, pause/play, speed). In simple playback mode the bar shows only the time and
// pause/play. GUI thread only.
class CPlayerCtrl : public QWidget
{
    Q_OBJECT
public:
    // nPlaybackType: 0 platform recordings. bFullControl: offer the full control bar (speed, step).
    explicit CPlayerCtrl(QWidget* pParent = nullptr, int nPlaybackType = 0, bool bFullControl = false);
    ~CPlayerCtrl() override;

    // 0, or -1 when the registry is null or offers no preview manager.
    int Init(Orvex::CInterfaceSetManager* pManager);
    // Closes every playback and lets go of the host services.
    void UnInit();

    void SetSimplePlaybackMode(bool bSimple = true);
    bool IsSimplePlaybackMode() const;

    // The grid the recordings play in.
    CPlayerWnd* GetPlayerWnd() const;
    int SetWndDivision(int nDivision, bool bUpdate);
    int GetSelectWndIndex() const;
    int SetSelectedWndIndex(int nWnd);
    // Selects the cell after nCurrent (the first after the last) and returns it; -1 for a bad cell.
    int GotoNextWnd(int nCurrent);

    // Plays the recording param asks for in cell nWnd, from nPlayStartTime (seconds since 1970; a value
    // outside the window starts at the window's start). nQueryMode, bReverse and the two texts are passed
    // on to the platform's recording service as they are (nQueryMode 22: by time). channel names the cell.
    // bAutoPlay false only selects the cell. 0 when the playback is under way; -1 for a bad cell, an empty
    // channel, a window whose end is not after its start, or no Init.
    int QueryRecord(int nWnd, const Revana::RecordQueryParam& param, int nQueryMode, int64_t nPlayStartTime,
                    bool bReverse, const std::string& strExtra1, const std::string& strExtra2,
                    const Quorin::ChannelInfo& channel, bool bAutoPlay);
    void CloseAllPlayback();

private:
    class CImpl;
    std::unique_ptr<CImpl> m_pImpl;
};

} // namespace Velmo
