#pragma once
#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "livevideo/ICellStreamListener.h"
#include "vocel/TalkTypes.h"

namespace Quorin {
struct DeviceInfo;
}
namespace Vocel {
class CAudioTalkManagerParam;
}

namespace Lvw {

class CCellContext;
class CCellSound;
struct WndChannel_Info_t;

// Two-way talk of the live window's cells: starting and stopping a talk with a cell's device or channel
// through the host's talk service, the talk parameter prompt, and what the service's results do to the
// cells (talking flags, the sound of devices of kind 10, notices). Results reach it from the window's
// queued talk signal, so everything here runs on the GUI thread. A cell's talk ends when its stream is lost
// or stopped and when the cell closes; a talk already running shows in a cell whose stream comes.
class CCellTalk : public QObject, public ICellStreamListener
{
    Q_OBJECT
public:
    // Device kind whose talk runs as talk kind 4 and plays the device's sound through the preview.
    static constexpr int kDeviceKindIntercom = 10;
    static constexpr int kFormatRefused = Vocel::Talk_Result_FormatRefused;

    // Asks the operator for the talk format, filled with the defaults; false when not accepted.
    using MediaPrompt =
        std::function<bool(Lvw::Audio_Type_e& eType, Lvw::Talk_Bits_e& eBits, Lvw::Talk_Sample_Rate_e& eRate)>;

    CCellTalk(const CCellContext& context, CCellSound& sound, QObject* pParent = nullptr);
    // The talk service's results name their requester by this tag (the observer that receives them).
    void SetCallbackTag(void* pTag) { m_pCallbackTag = pTag; }

    // Flips the cell's talk (-1: the cell under the pointer); bDeviceTalk chooses device (kind 1) over
    // channel talk (kind 2). 0; -1 for a cell out of range or a stream not playing; -4 without record
    // or preview.
    int ToggleCellTalk(int nWnd, bool bDeviceTalk);
    // Starts or stops the record's talk according to its talking flag.
    void SoundTalk(WndChannel_Info_t& info);
    // The talk of a cell that closes or loses its stream ends (the sound of kind 4 with it).
    void StopCellTalk(WndChannel_Info_t& info);

    void OnFirstFrame(WndChannel_Info_t& info) override;
    void OnStreamLost(WndChannel_Info_t& info) override { StopCellTalk(info); }
    void OnStreamStopped(WndChannel_Info_t& info) override { StopCellTalk(info); }
    void OnCellClosing(WndChannel_Info_t& info) override { StopCellTalk(info); }

    // The service's result, on the GUI thread: emits the talk signals and updates the cells.
    void OnNotifyTalkState(const std::shared_ptr<Vocel::CAudioTalkManagerParam>& pParam);
    void OnHandleStartTalkResult(int nResult, const QString& strCamId);
    void OnHandleStopTalkResult(int nResult, const QString& strCamId);
    void OnHandleTalkStreamTimeOut(int nSessionId, const QString& strCamId);

    // Replaces the operator prompt (tests, scripted clients).
    void SetMediaPrompt(MediaPrompt fnPrompt) { m_fnPrompt = std::move(fnPrompt); }
    void SetTalkText(const QString& strText) { m_strText = strText; }

    // "PCM", "G711a", ... for an audio type; empty for one the table does not hold.
    static QString AudioFormatName(int nAudioType);
    // The five-line notice of a format the device refused, with the format it proposes.
    static QString FormatRefusedText(int nResult, long nRate, long nBits, long nAudioType);

signals:
    void sgnStartTalkResult(int result, QString camid, int nSessionId, long nAudioType, long nBitsPerSam,
                            long nSamPerSec);
    void sgnStopTalkResult(int result, QString camid);
    void sgnReStartTalkResult(int result, long oldsessionid, long newsessionid);
    void sgnTalkStreamException(int result, long nSessionId, QString camid);
    void sgnTalkStreamTimeOut(long nSessionId, QString camid);
    void sgnHandleStartTalkResult(int result, QString camid);
    void sgnHandleStopTalkResult(int result, QString camid);
    void sgnHandleTalkStreamTimeOut(int nSessonid, QString camid);

private:
    // The cell shows the channel of the talk named strCamId, or a channel of its device.
    bool IsCellOf(const WndChannel_Info_t& info, const QString& strCamId) const;
    // Runs fnCell for each cell of the talk, then brings the cell's toolbar up to date.
    void ForEachCellOf(const QString& strCamId, const std::function<void(int, WndChannel_Info_t&)>& fnCell);
    bool FindDeviceOfCell(const WndChannel_Info_t& info, Quorin::DeviceInfo& device) const;
    bool AskMediaFormat(const WndChannel_Info_t& info);
    void StartTalk(WndChannel_Info_t& info, const std::string& strTarget, const QString& strName);
    void OnStartResult(const Vocel::CAudioTalkManagerParam& param);
    void Notify(const QString& strText) const;
    // The notice of a talk that ended without the operator, once for all its cells.
    void NotifyTalkEnded(bool bWasTalking) const;

    const CCellContext& m_context;
    CCellSound& m_sound;
    void* m_pCallbackTag = nullptr;
    MediaPrompt m_fnPrompt;
    QString m_strText;
};

} // namespace Lvw
