#pragma once
#include <QString>

#include "livevideo/WndChannelInfo.h"

namespace Lvw {

// The rules of what a live cell shows about its stream, without the pixels: whether the last picture and
// text are kept (picture keeping), whether failure texts are written into cells, the texts of failed
// requests, and the display type a stream gets.
//
// Picture keeping is on when it is enabled and at least one of its two flags is set; with it on, opening,
// closing and failures leave the cell's last picture and text alone.
//
// Thread: GUI thread only.
class CCellStatePresenter
{
public:
    void SetKeepPicFlag1(bool bKeep) { m_bKeepPicFlag1 = bKeep; }
    void SetKeepPicFlag2(bool bKeep) { m_bKeepPicFlag2 = bKeep; }
    void SetKeepPicEnable(bool bEnable) { m_bKeepPicEnable = bEnable; }
    void SetShowStateText(bool bShow) { m_bShowStateText = bShow; }

    bool IsKeepPicture() const { return m_bKeepPicEnable && (m_bKeepPicFlag1 || m_bKeepPicFlag2); }
    // Only enabling (not the flags) decides whether the first picture empties the cell's text.
    bool IsKeepPicEnabled() const { return m_bKeepPicEnable; }
    bool IsShowStateText() const { return m_bShowStateText; }
    // The text to write for a state: strText, or nothing while state texts are off.
    QString StateText(const QString& strText) const { return m_bShowStateText ? strText : QString(); }

    // The text of a failed request: empty for result 0, else the host's error text of the result, or of the
    // user error when there is one.
    static QString FailureText(int nResult, int nUserError);
    // The text of a stream that could not be obtained: the address for a failed connection, the pull failure
    // without user error, else FailureText.
    static QString StreamFailedText(int nResult, const QString& strIp, int nPort, int nUserError);
    // The text of a lost stream: the session removed for result 0, else the host's text of the result.
    static QString StreamLostText(int nResult);
    // 0 for a kind-1 channel, 2 for a channel of the flagged device type, else 3.
    static int DisplayTypeOf(const WndChannel_Info_t& info);

private:
    bool m_bKeepPicFlag1 = false;
    bool m_bKeepPicFlag2 = false;
    bool m_bKeepPicEnable = false;
    bool m_bShowStateText = true;
};

} // namespace Lvw
