#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include "livevideo/WndChannelInfo.h"

namespace Lumora {
class CPreviewParam;
class CPreviewExternal;
} // namespace Lumora

namespace Lvw {

class CCellContext;
class CCellStatePresenter;
class CPreviewCounter;
class ICellStreamListener;

// The life of the live window's cells' streams: opening (one attach step for every way of opening), the
// host's asynchronous results (obtained or failed, first picture, first data, lost, timed out, refused,
// closed), the stream exchange, the close of one cell, of all cells and of the window, and the reopening of
// a device's lost streams. It writes the cell's texts and play state and keeps the preview counts, and it
// tells the cell features of every step through ICellStreamListener, in the order they were added. The
// window adds them in this order, which the steps of a close rely on:
//   local recording, quick playback   - a recording is finished and catalogued while its stream still runs
//   device recording                  - stopped when no cell watches the channel any more
//   digital zoom                      - the crop goes before the surface is given to another stream
//   video lock, talk                  - ended on the platform while the cell still names the channel
//   fisheye, sound                    - correction and sound output let go of the preview
//   overlays, split trace             - drawn state of the stream
// A loss and an exchange tell them in the same order; a first picture and first data too.
//
// A reopening (ReopenDevice) gives back what the operator had in the cell: the sound goes with the opening,
// and every listener takes its own part back from the record as it was (OnStreamReopened): the overlay
// switches, the split-trace mode (applied with the first picture); the fisheye mode returns from its saved
// record as at any opening.
//
// Return codes as the window's: 0 success; -1 refused or failed; -3 no stream to exchange; -4 a missing
// service, surface, selected cell or record.
//
// Thread: GUI thread only. OnPreviewEvent takes results the window has already queued to the GUI thread.
class CCellStreams : public QObject
{
    Q_OBJECT
public:
    // What an opening asks for.
    struct OpenRequest_t
    {
        QString strChannelId;
        int nStreamType = 1;
        int nParam = 0;
        bool bAudio = false;
        QString strDisplayCode;
        bool bRoute = false;
        QString strRoute1;
        QString strRoute2;
        QString strRoute3;
        bool bVideoFlag = false;
    };
    // The play window's own operations on a cell's surface.
    struct Surface_t
    {
        std::function<Velmo::NativeWnd(int nWnd)> hwnd;
        std::function<void(int nWnd, bool bDefault)> background;
        std::function<void(int nWnd)> clearLines;
        std::function<void(int nWnd)> smartTrackOff;
        // How a reopening opens (the play window's own opening, which a subclass may extend); Open without.
        std::function<int(const OpenRequest_t& request, int nWnd)> reopen;
    };

    CCellStreams(const CCellContext& context, const CCellStatePresenter& presenter, CPreviewCounter& counter,
                 Surface_t surface, QObject* pParent = nullptr);
    ~CCellStreams() override;

    void SetSurface(Surface_t surface) { m_surface = std::move(surface); }
    void AddListener(ICellStreamListener* pListener);

    // Opens the channel in cell nWnd (-1: the selected cell) and shows it as requesting.
    int Open(const OpenRequest_t& request, int nWnd);
    // The attach step for a known surface: a stream already in the cell is closed first.
    int OpenOnSurface(const OpenRequest_t& request, int nWnd, Velmo::NativeWnd hWnd);
    // Opens by channel id alone with stream type nStreamType and play mode nPlayMode.
    int OpenById(const QString& strChannelId, int nStreamType, int nPlayMode, int nParam, int nWnd);
    // Closes the cell's stream (-1: the cell under the pointer); reason 5 keeps an alarm cell's record.
    int Close(int nWnd, int nReason);
    int CloseAll(int nReason);
    // The window closes: every cell closes, then the listeners let go of the window's services.
    void CloseWindow();
    // Opens again, as they were, the lost streams of a device. -4 without a login.
    int ReopenDevice(const QString& strDeviceId);
    // Closes the cells of removed devices or channels and writes strText into them.
    void RemoveCellsOf(const QStringList& listId, bool bDevices, const QString& strText);
    // Changes a playing cell's stream type: 0, -3 (no record, no preview, not playing, refused), -4.
    int Exchange(int nWnd, int nType, bool bKeepPrevType, bool bVideoFlag);

    // A preview result of a stream event; false when it is not one (capture, sound, lock... results).
    bool OnPreviewEvent(const Lumora::CPreviewParam& param);

    // The host's results, one per kind, for the stream with this handle; a handle no record knows changes
    // nothing.
    void OnStreamResult(int nResult, int nObjectHandle, const QString& strIp, int nPort, int nUserError,
                        bool bForceMain);
    void OnCloseResult(int nResult, int nObjectHandle);
    void OnStreamLost(int nResult, int nObjectHandle);
    void OnRequesting(int nObjectHandle);
    void OnFirstStream(int nResult, int nObjectHandle);
    void OnRequestTimeout(int nObjectHandle);
    void OnStreamStopped(int nObjectHandle);
    void OnHandleChanged(int nObjectHandle);
    void OnNoDeviceRight(int nObjectHandle);
    void OnFirstDataParsed(int nObjectHandle, int nManufacture);

    // Clears the cell's picture and writes the text (when state texts are shown).
    void ShowCellText(int nWnd, const QString& strText);

    // ---- settings ----
    void SetModuleName(const QString& strName) { m_strModuleName = strName; }
    void SetOpenMark(bool bMark) { m_bOpenMark = bMark; }
    void SetFixToolBarOnClose(bool bFix) { m_bFixToolBarOnClose = bFix; }
    void SetViewOpened(bool bOpened) { m_bViewOpened = bOpened; }
    bool IsViewOpened() const { return m_bViewOpened; }
    void SetReopen4KSplit(bool bReopen) { m_bReopen4KSplit = bReopen; }
    void AddRangeSelectChannel(const QString& strChannelId) { m_setRangeSelect.insert(strChannelId.toUtf8()); }
    void AddSimPtzChannel(const QString& strChannelId) { m_setSimPtz.insert(strChannelId.toUtf8()); }
    void AddFaceMonitorChannel(const QString& strChannelId, long nSession)
    {
        m_mapFaceMonitor.insert(strChannelId.toUtf8(), nSession);
    }

signals:
    void sgnRealStreamResult(QString strChannelId, int nResult, long nObjectHandle);
    void sgnOnStreamRunState(int nResult, long nObjectHandle);
    void sgnshowNotify(QString strText);
    void sgnRealMonitorFirstStream(int nResult, long nObjectHandle);
    void sgnRealMonitorCloseStream(int nResult, long nObjectHandle);
    void sgnRealStreamCloseResult(QString strChannelId, int nWnd, int nResult);
    void SignalVideoStateResult(QString strChannelId, bool bOpen);
    void sgnDealWithStreamResult(int nResult, long nObjectHandle);
    void sgnDealWithFirstStreamOccur(int nResult, long nObjectHandle);
    void sgnCloseVideoWnd(QString strChannelId);
    void sgnAddChannelToHistory(QString strChannelId);
    void sgnOpenFaceMonitor(QString strChannelId);
    void sgnCloseFaceMonitor(long nSession);
    void SignalUpdateViewTreeIcon();
    void SignalInstancePlayBack(bool bStart);
    void SignalFirstDataParse(long nObjectHandle, int nStreamManufacture);
    // A player thread decoded the first key frame after the registration (queued to the GUI thread).
    void sgnIFrameNotify(int nObjectHandle);
    // A cell's first picture shows: the window selects it as a click would.
    void sgnCellShown(int nWnd);

private slots:
    void OnFirstStreamShown(int nResult, long nObjectHandle);
    void OnReopenTimer();

private:
    // The shared part of every opening: makes the preview, asks for the stream and fills the record.
    Lumora::CPreviewExternal* MakePreview(const QString& strChannelId,
                                          const std::function<void(Lumora::CPreviewExternal&)>& fnSetUp);
    void AttachRecord(WndChannel_Info_t& info, Lumora::CPreviewExternal* pPreview, int nWnd, Velmo::NativeWnd hWnd,
                      int nParam, const QString& strChannelId);
    void ShowStateText(int nWnd, const QString& strText, int nPlayState);
    bool KeepPicture() const;
    void ForEachListener(const std::function<void(ICellStreamListener&)>& fnCall);

    const CCellContext& m_context;
    const CCellStatePresenter& m_presenter;
    CPreviewCounter& m_counter;
    Surface_t m_surface;
    std::vector<ICellStreamListener*> m_vecListener;
    QString m_strModuleName;
    bool m_bOpenMark = false;
    bool m_bFixToolBarOnClose = false;
    bool m_bViewOpened = false;
    bool m_bReopen4KSplit = true;
    bool m_bReopenScheduled = false;
    QList<int> m_listReopen; // cells whose first picture came since the last reopen timer
    QSet<QByteArray> m_setRangeSelect;
    QSet<QByteArray> m_setSimPtz;
    QMap<QByteArray, long> m_mapFaceMonitor;
};

} // namespace Lvw
