#pragma once
#include <memory>

#include <QString>

#include "livevideo/WndChannelInfo.h"

#include "livevideo/ICellStreamListener.h"
#include "livevideo/WndChannelInfo.h"

namespace Mekan {
class CDeviceFunctionParam;
}

namespace Lvw {

class CCellContext;

// Recording on the device of a cell's channel, asked through the device-function service. The play
// bookkeeping (Velmo::CGlobalPlayInfo) keeps per channel which stream types record and whether a start
// (99) or stop (100) is on its way; a start or stop result clears its pending mark and sets or clears the
// recording mark. Result 101850 of a stop (the device records nothing) also clears the recording mark.
//
// A device recording stops when no cell watches the channel any more: at a close, a loss and an exchange.
//
// GUI thread only (results reach it queued from the service's thread).
class CLiveRemoteRecord : public ICellStreamListener
{
public:
    explicit CLiveRemoteRecord(const CCellContext& context)
        : m_context(context)
    {
    }

    // Starts (for nDuration seconds, with strText) or stops the device recording of cell nWnd's channel
    // (-1: the selected cell). 0 when asked; -1 for a cell out of range or a stream that is not playing;
    // -4 for an empty cell.
    int RemoteRecord(int nWnd, int nDuration, const QString& strText);
    // A cell stops showing its channel (closed, stream lost, switched to another stream): when no cell of
    // any window previews strCountedName any more and the channel's device records its stream type, the
    // device recording is stopped and marked pending (100), so a device does not go on recording for a
    // channel nobody watches. Call after the cell's preview count was given back.
    void StopIfNoLongerWatched(const WndChannel_Info_t& info, const QString& strCountedName);
    void OnStreamReplacing(WndChannel_Info_t& info) override { StopIfNoLongerWatched(info, info.NameForCount()); }
    void OnStreamLost(WndChannel_Info_t& info) override { StopIfNoLongerWatched(info, info.NameForCount()); }
    void OnCellClosing(WndChannel_Info_t& info) override;
    // A start (9) or stop (10) result of the device-function service.
    void OnResult(const Mekan::CDeviceFunctionParam& param);

private:
    void Notify(const QString& strText) const;

    const CCellContext& m_context;
};

} // namespace Lvw
