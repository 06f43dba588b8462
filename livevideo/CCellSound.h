#pragma once
#include <QObject>
#include <QString>

#include "livevideo/ICellStreamListener.h"

namespace Lvw {

class CCellContext;
struct WndChannel_Info_t;

// The sound of the live window's cells: toggling and re-applying a cell's sound through its preview (or, while
// the cell shows its instant playback, through the playback, never the live stream underneath), the
// refusals while a talk or broadcast runs, and the preview's asynchronous open result. Only one player of
// the process plays sound at a time: the host's global play information names it, and opening a cell's
// sound takes it from any other cell of this window (whose flag is cleared).
// Follows the cell's stream: a lost stream lets the output go and keeps the flag (the stream reopens with its
// sound), a closing cell lets it go, and the first data of a stream applies the stored state.
// GUI thread only.
class CCellSound : public QObject, public ICellStreamListener
{
    Q_OBJECT
public:
    explicit CCellSound(const CCellContext& context, QObject* pParent = nullptr);

    // Flips the cell's sound (-1: the cell under the pointer). 0; -1 for a cell out of range, a stream
    // not playing, no audio right or a talk/broadcast running (each with its notice); -4 without a talk
    // service or record.
    int ToggleCellSound(int nWnd);
    // Opens or closes the cell's sound. 0 (also when the preview refuses to open: the flag stays off);
    // -4 for a cell without record or preview.
    int SetCellSound(int nWnd, bool bOpen);
    // The cell's stored sound state applied again (cleared while a talk runs). 0, or -4 without record.
    int ApplyCellSound(int nWnd);
    // The preview's open result (preview event 6) for the stream with this handle: a failure is shown
    // and the cell's sound flag put back.
    void OnAudioOpenResult(int nResult, int nObjectHandle);

    // Stops the record's sound through its preview and its playback and lets the output go (the flag is
    // cleared).
    static void StopSound(WndChannel_Info_t& info);

    // The cell now shows its instant playback (its record holds it): a sound that is on leaves the live stream
    // for the playback's (the recordings carry none); the flag stays.
    void OnPlaybackStarted(int nWnd);
    // The cell's playback is about to go (its record still holds it): the playback lets the output go and,
    // when the cell's sound is on, the live sound returns once the cell shows its live stream again (queued;
    // a cell closed meanwhile gets none).
    void OnPlaybackEnding(int nWnd);

    void OnFirstData(WndChannel_Info_t& info) override;
    void OnStreamLost(WndChannel_Info_t& info) override;
    void OnCellClosing(WndChannel_Info_t& info) override;

signals:
    // A failure the operator is told of.
    void sgnshowNotify(QString strText);

private:
    static void StopPreviewSound(const WndChannel_Info_t& info);
    int TalkRunStatus() const;
    void Notify(const QString& strText) const;

    const CCellContext& m_context;
};

} // namespace Lvw
