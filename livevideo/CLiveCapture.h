#pragma once
#include <QObject>
#include <QString>
#include <QVariant>

#include "lumora/CPreviewParam.h"

namespace Lvw {

class CCellContext;
struct WndChannel_Info_t;

// The live window's snapshots: the checks before a cell's picture is asked of its preview, and what the
// preview's answer becomes (plugin events to other modules, the window's signals, notifications).
// Lives inside the window and runs on the GUI thread only; the preview's answer reaches it queued.
class CLiveCapture : public QObject
{
    Q_OBJECT
public:
    // Option flags of a snapshot request, as the menu and the toolbar set them.
    enum Option
    {
        Opt_LinkCase = 0,   // reported back as the picture's first flag
        Opt_Second = 1,     // picture search: second flag
        Opt_UploadDesk = 2, // fourth flag
        Opt_UploadView = 3, // fifth flag
        Opt_Supervise = 4,  // sixth flag
        Opt_Count = 5
    };
    // Plugin events posted for a taken picture.
    enum PluginEvent
    {
        Event_LinkCase = 115,
        Event_Second = 129,
        Event_Picture = 157,
        Event_Upload = 158
    };

    explicit CLiveCapture(const CCellContext& context, QObject* pParent = nullptr)
        : QObject(pParent)
        , m_context(context)
    {
    }

    // One picture of cell nWnd (-1: the selected cell). 0 when asked of the preview; -1 for no grid, a
    // cell out of range, fisheye or a stream that is not playing; -4 for an empty cell.
    int CapturePicture(int nWnd, const bool (&options)[Opt_Count]);
    // A burst of pictures of the cell; same checks and results.
    int ContinueCapture(int nWnd);
    // A preview's Event_CapturePicture.
    void OnCaptureResult(const Lumora::CPreviewParam& param);

    // The frame time of the last single live snapshot asked for.
    unsigned long long GetLastCaptureTime() const { return m_nLastCaptureTime; }

    // The text of the upload event: a styled JSON object whose keys keep the order readers expect.
    static QString UploadJson(const QString& strChannelId, unsigned long long nCapTime, const QString& strPicPath,
                              bool bViewOperation, const QString& strChannelName);

signals:
    // What the operator is told of a snapshot: a failure, a picture taken (with its path), a supervision
    // picture taken.
    void sgnshowNotify(QString strText);
    void sgnShowPictureNotify(QString strNotify, QString strPath);
    void sgnSupCapSuccessNotify(QString strPath);

private:
    int Check(int& nWnd, const QString& strFailure);
    // The snapshot of a cell playing back, asked of its playback; 0, or -1 without picture settings.
    int CapturePlayback(const WndChannel_Info_t& info, bool bContinuous, bool bFlag1, bool bFlag2);
    // The folder a picture of the cell goes to (the picture settings' folder and today's folder, ending
    // with a separator) and the channel's picture name; empty folder without picture settings.
    void Destination(const QString& strChannelId, const QString& strChannelName, QString& strFolder,
                     QString& strName) const;
    void Post(int nType, const QVariant& first, const QVariant& second) const;

    const CCellContext& m_context;
    unsigned long long m_nLastCaptureTime = 0;
};

} // namespace Lvw
