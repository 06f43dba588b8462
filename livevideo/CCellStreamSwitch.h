#pragma once
#include <QCoreApplication>
#include <QString>

namespace Lvw {

class CCellContext;
class CCellStreams;

// Stream switching of a playing cell: the channel's main stream and its two sub streams, exchanged on the
// cell's preview without closing the cell. Which sub streams a channel may have is the sub-stream right
// value of its directory record (RightAllows); the outcome of a switch shows through the host's message
// notifier, and the new stream's result arrives later like any stream result of the window (a failed
// exchange is reported there). The exchange itself is the cells' stream life (CCellStreams::Exchange): every
// cell feature lets go of the old stream and follows the new one from there.
//
// GUI thread only.
class CCellStreamSwitch
{
    Q_DECLARE_TR_FUNCTIONS(CCellStreamSwitch)
public:
    // Stream types of a cell.
    enum Stream_e
    {
        Stream_Main = 1,
        Stream_Sub1 = 2,
        Stream_Sub2 = 3
    };

    CCellStreamSwitch(const CCellContext& context, CCellStreams& streams)
        : m_context(context)
        , m_streams(streams)
    {
    }

    // The right table: the main stream always; sub stream 1 with the values 0, 2 and 3; sub stream 2 with 0
    // and 3. With 0 the platform says nothing more, and a switch to a sub stream is made without a notice.
    static bool RightAllows(int nSubStreamRight, int nStreamType);

    // Cell nWnd (-1: the cell under the pointer) to the main stream, sub stream 1 or sub stream 2. Nothing
    // happens without a group manager, for a cell outside 0 to 63 or without a record, or when the cell has
    // a preview that is not playing.
    void SwitchToMainStream(int nWnd);
    void SwitchToSubStream1(int nWnd);
    void SwitchToSubStream2(int nWnd);

    // Exchanges the cell's stream for stream type nType. 0 done (or nothing to do: the type plays already,
    // or the cell was opened with the open mark); -3 no record, no preview, not playing or the exchange
    // refused by the host; -4 no group manager. bKeepPrevType keeps the old type as the cell's previous
    // type; bVideoFlag goes into the preview's video parameter. The exchange gives the preview a new object
    // handle: the fisheye drawing object follows it, so a corrected cell is corrected again from the channel's
    // saved mode once the new stream describes its lens, as at opening.
    int ChangeStream(int nWnd, int nType, bool bKeepPrevType, bool bVideoFlag);

private:
    // The cell the switch acts on (nWnd, or the cell under the pointer for -1), or -1 when nothing may
    // happen to it.
    int SwitchableCell(int nWnd) const;
    void SwitchToSubStream(int nWnd, int nType);
    void ShowNotice(const QString& strText) const;

    const CCellContext& m_context;
    CCellStreams& m_streams;
};

} // namespace Lvw
