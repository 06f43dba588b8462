#pragma once
#include <QObject>
#include <QString>

namespace Lvw {

class QRealMonitorWnd;

// The commands of the live cell's right-click menu. Each acts on the window's selected cell (the grid's
// GetWndVideoSelected) and forwards to an operation of the live window; without a window, a grid or a
// selected cell it does nothing and returns -1. Otherwise each returns what the window's operation returned
// (0 done). The menu's dispatch (CLiveMenuDispatch) chooses the command for an entry's identifier.
// GUI thread only.
class QRealMonitorMenuCmd : public QObject
{
    Q_OBJECT
public:
    explicit QRealMonitorMenuCmd(QObject* pParent = nullptr);
    ~QRealMonitorMenuCmd() override;

    // -1 for a null window, else 0.
    int SetWnd(QRealMonitorWnd* pWnd);
    QRealMonitorWnd* GetWnd() const { return m_pWnd; }

    virtual int CloseVideo();
    // Asks "Are you sure close all window ?" first; only the OK answer (1024) closes every cell.
    virtual int CloseAllVideo();
    virtual int LocalRecord();
    // Device recording of the selected cell for 43200 seconds, started or stopped.
    virtual int RemoteRecord();
    virtual int CapturePicture();
    virtual int CapturePictureLinkCase();
    virtual int CapturePictureEx();
    virtual int SuperviseCapture();
    virtual int ContinueCapture();
    virtual int SwitchMainStream();
    virtual int SwitchAssistStream();
    virtual int SwitchThirdStream();
    // Play modes 0 to 3; a failed change is notified ("Exchange Realtime Failed", ...) and the mode stays.
    virtual int PlayModeRealtime();
    virtual int PlayModeFluency();
    virtual int PlayModePoise();
    virtual int PlayModeUserDefine();
    virtual int ToggleAudio();
    // bDeviceTalk chooses the talk kind: the device's talk, else the channel's.
    virtual int ToggleTalk(bool bDeviceTalk);
    virtual int SaveView();
    // Emits the window's sgnChangeVideoScreen.
    virtual int FullScreen();
    // Hands the selected cell's channel to the playback module (a signal, or a plugin event on client type 3).
    virtual int SwitchToPlayback();
    virtual int SwitchIvsRule();
    virtual int SwitchIvsObj();
    // Opens the colour adjustment panel for the selected cell.
    virtual int VideoAdjust();

    // The selected cell, or -1 (also without a window or grid).
    int SelectedWnd() const;

    // The JSON text of the playback jump event: "from", "to", "sessionID", "channelCode", styled.
    static QString PlaybackJumpJson(int nSessionId, const QString& strChannelId);

private:
    int PlayMode(int nMode, const char* szFailure);

    QRealMonitorWnd* m_pWnd = nullptr;
};

} // namespace Lvw
