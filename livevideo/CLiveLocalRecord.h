#pragma once
#include <QObject>
#include <QString>

#include "livevideo/ICellStreamListener.h"

namespace Lumora {
class CPreviewParam;
}
namespace Revana {
class CPlaybackParam;
}

namespace Lvw {

class CCellContext;
struct WndChannel_Info_t;

// The live window's local recording of a cell: the checks before a recording is started or stopped on the
// cell's preview (or on its instant playback), the file path from the record settings, and what the
// recorder's results become: notices, the record catalogue entry of a finished file and the platform's
// operation-log entry of a stopped recording.
//
// Local recording needs the operator's right: cells offer it only when the login reports it, and
// LocalRecord refuses to start a recording without it (a notice), whatever asks.
//
// Runs on the GUI thread only; the recorder's results reach it queued.
class CLiveLocalRecord : public QObject, public ICellStreamListener
{
    Q_OBJECT
public:
    static constexpr int kOperationLogType = 17;

    explicit CLiveLocalRecord(const CCellContext& context, QObject* pParent = nullptr)
        : QObject(pParent)
        , m_context(context)
    {
    }

    // Whether the operator may record locally (taken when the window receives its services).
    void SetAllowed(bool bAllowed) { m_bAllowed = bAllowed; }
    bool IsAllowed() const { return m_bAllowed; }

    // Starts or stops the local recording of cell nWnd (-1: the selected one). 0 when asked of the
    // recorder and not refused; -1 for no grid, a cell out of range, a reverse playback, no right, a path that
    // cannot be made or a start the recorder refused; -4 for an empty cell or a stream that is not playing.
    int LocalRecord(int nWnd);

    // The cell is about to close (by the operator, a tour, a removed device or the window going away): a
    // recording it runs is stopped as the operator would stop it (the operation log takes its entry), so the
    // file is completed, and its results, which arrive queued, are catalogued and announced.
    void OnCellClosing(WndChannel_Info_t& info) override;

    // Recorder results of a preview (events 8, 9, 10 and the finished file).
    void OnPreviewResult(const Lumora::CPreviewParam& param);
    // Recorder results of a cell's instant playback.
    void OnPlaybackRecordStart(int nObjectHandle, int nResult);
    void OnPlaybackResult(const Revana::CPlaybackParam& param);

    // A finished file: the catalogue entry and the "Save Record Succeed" notice. Times in ms since 1970.
    void RecordFinished(const QString& strChannelId, const QString& strFilePath, unsigned long long nStartMs,
                        unsigned long long nEndMs);

    // The full path (without extension) of a new recording of the channel, and the record settings' value
    // handed to the recorder with it; false (logged) when no path can be made.
    bool BuildPath(const QString& strChannelId, QString& strPath, int& nRecordParam) const;

signals:
    // A failure the operator is told of; a finished file's notice and path.
    void sgnshowNotify(QString strText);
    void sgnShowRecordNotify(QString strNotify, QString strPath);

private:
    int StartOrStop(int nWnd, WndChannel_Info_t& info);
    // Stops the recording the cell runs (live or playback) and logs it; false when none runs.
    bool StopRunning(WndChannel_Info_t& info, bool bPlayback);
    void RecordStarted(WndChannel_Info_t* pInfo, int nResult);
    void WriteOperationLog(const QString& strChannelId, qint64 nStart, qint64 nEnd) const;
    void Notify(const QString& strText) const;
    QString ChannelName(const QString& strChannelId) const;

    const CCellContext& m_context;
    bool m_bAllowed = true;
};

} // namespace Lvw
