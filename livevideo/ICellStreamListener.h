#pragma once

namespace Lvw {

struct WndChannel_Info_t;

// A cell feature's view of the life of a cell's stream. CCellStreams owns that life and tells every
// listener of it, in the order the listeners were added (see CCellStreams for the order and why), so that a
// feature learns of an opening, an exchange, a loss or a close wherever it happened instead of being called
// from the places someone remembered. Every method has an empty default: a feature overrides what concerns
// it. The record passed is the cell's own, on the GUI thread; a listener must not close or open cells from
// inside a call.
class ICellStreamListener
{
public:
    virtual ~ICellStreamListener() = default;

    // A preview was made for the cell and its record filled; the stream is being asked for.
    virtual void OnStreamAttached(WndChannel_Info_t& /*info*/) {}
    // A lost stream was opened again in the cell (after OnStreamAttached); stored is the record as it was,
    // from which the feature takes back what the operator had set.
    virtual void OnStreamReopened(WndChannel_Info_t& /*info*/, const WndChannel_Info_t& /*stored*/) {}
    // The stream's first picture arrived (after an opening, an exchange or a reopening).
    virtual void OnFirstFrame(WndChannel_Info_t& /*info*/) {}
    // The stream's first data was parsed (its maker known): settings that depend on it apply now.
    virtual void OnFirstData(WndChannel_Info_t& /*info*/) {}
    // The cell's stream type is about to change: what belongs to the old stream ends.
    virtual void OnStreamReplacing(WndChannel_Info_t& /*info*/) {}
    // The exchange was asked for and gave the preview the handle the record now holds (nOldHandle before).
    virtual void OnStreamReplaced(WndChannel_Info_t& /*info*/, int /*nOldHandle*/) {}
    // The stream was lost; the record stays, so that the cell reopens with what the operator had.
    virtual void OnStreamLost(WndChannel_Info_t& /*info*/) {}
    // The stream stopped without a loss (the player ended it): the drawn state of the stream ends, the cell
    // keeps its count and its record.
    virtual void OnStreamStopped(WndChannel_Info_t& /*info*/) {}
    // The cell is closing and its preview is still there: finish what the cell was doing.
    virtual void OnCellClosing(WndChannel_Info_t& /*info*/) {}
    // The window is closing and its cells have closed (their recordings finished): let go of the window's
    // services and keep what must outlive it.
    virtual void OnWindowClosing() {}
};

} // namespace Lvw
