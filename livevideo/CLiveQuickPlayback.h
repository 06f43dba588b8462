#pragma once
#include <memory>

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include "livevideo/ICellStreamListener.h"
#include "orvex/IObserver.h"
#include "revana/CPlaybackParam.h"

class QWidget;
namespace Revana {
class CPlaybackManagerExternal;
}

namespace Lvw {

class CCellContext;
class CCellSound;
class CLiveLocalRecord;

// Quick playback of a live cell: the last 30 seconds of the cell's channel, from the platform's
// recordings, played in the cell by an instant playback of the playback service. While it plays, the
// cell's record carries the playback (pPlayback) and its channel (strPlaybackChannelId), so the cell's
// snapshots and local recordings are taken of what plays back; the live stream goes on underneath, hidden
// by the playback's picture, so that returning to live (the button again, or closing the cell) shows it
// at once without asking the platform again. The cell's sound follows what it shows: the live sound stops
// while the recording plays and returns with the live picture when it was on (CCellSound).
//
// Results of the playbacks come from the host's threads (NotifyObserver) and are handled queued on the
// GUI thread: recording results go to the cell's local recording, snapshots are saved here.
// Everything else runs on the GUI thread. A closing cell returns to live first (its recording was finished
// before); a closing window ends every playback and leaves the service.
class CLiveQuickPlayback : public QObject, public Orvex::IObserver, public ICellStreamListener
{
    Q_OBJECT
public:
    static constexpr int kClickDelayMs = 150;

    CLiveQuickPlayback(const CCellContext& context, CCellSound& sound, CLiveLocalRecord& localRecord,
                       QObject* pParent = nullptr);
    ~CLiveQuickPlayback() override;

    // Registers with the playback service the window holds now / ends every playback and unregisters.
    void Attach();
    void Detach();

    // The toolbar's button: the cell is remembered and Toggle runs for it once, kClickDelayMs later.
    void Request(int nWnd);
    // The remembered cell (-1 when none), forgotten.
    int TakePendingCell();
    // Plays the cell's recent recordings, or returns a playing-back cell to live. 0 when done; -1 for a
    // cell without a playing live stream, no playback service, or a playback the service refuses.
    int Toggle(int nWnd);
    // Ends the cell's playback (nothing without one); the cell shows its live stream again.
    void Stop(int nWnd);

    bool IsRunning(int nWnd) const;
    bool IsRecording(int nWnd) const;

    // A snapshot of a playback answered (Event_CapturePicture): the picture is written into the picture
    // settings' folder, in the date folder the request named. The file's path, empty when not written.
    QString SavePicture(const Revana::CPlaybackParam::PictureInfo_t& info) const;

    // A snapshot's result: saved and announced (sgnshowNotify on a failure).
    void OnCapturePicture(int nResult, const Revana::CPlaybackParam::PictureInfo_t& info);

    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override;
    void OnCellClosing(WndChannel_Info_t& info) override;
    void OnWindowClosing() override { Detach(); }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

signals:
    void sgnPlaybackResult(std::shared_ptr<Revana::CPlaybackParam> pParam);
    // A playback started (true) or ended (false) in a cell.
    void SignalInstancePlayBack(bool bStart);
    void sgnshowNotify(QString strText);

private slots:
    void OnPlaybackResult(std::shared_ptr<Revana::CPlaybackParam> pParam);
    void OnRequestTimer();

private:
    int Start(int nWnd);
    int CellOfHandle(int nObjectHandle) const;

    const CCellContext& m_context;
    CCellSound& m_sound;
    CLiveLocalRecord& m_localRecord;
    Revana::CPlaybackManagerExternal* m_pObserved = nullptr;
    QMap<int, QPointer<QWidget>> m_mapScreen; // per cell: the widget the playback draws into
    int m_nPendingWnd = -1;
};

} // namespace Lvw

Q_DECLARE_METATYPE(std::shared_ptr<Revana::CPlaybackParam>)
