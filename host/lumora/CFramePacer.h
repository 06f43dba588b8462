#pragma once
#include <climits>
#include <deque>

#include <QImage>

namespace Lumora {

// The timing of a buffered play mode: pictures are held for a buffer of nBufferMs and shown at the spacing
// their stream stamped them with, so pictures that arrive unevenly (bursts, gaps of the network) are shown
// evenly. Plain logic on times the caller gives (milliseconds of a steady clock); not thread-safe.
//
// A picture's due time is anchor + (its stamp - the anchor's stamp) + buffer. The anchor is set by the
// first picture, and again when the stamps go backwards, jump by more than kMaxStampGapMs or are missing
// (then the arrival time stands in for the stamp). A picture already late is due at once and moves the
// anchor by its lateness (the buffer refills from the pictures that follow); one due later than twice the
// buffer moves the anchor back, so the delay never grows past the buffer.
class CFramePacer
{
public:
    static constexpr long long kMaxStampGapMs = 2000;
    static constexpr size_t kMaxHeld = 64;

    explicit CFramePacer(int nBufferMs = 0);

    // A new buffer restarts the timing with the next picture; held pictures stay due as they were.
    void SetBuffer(int nBufferMs);
    int GetBuffer() const { return m_nBufferMs; }

    // A picture stamped nStampMs by its stream (0 or less: no stamp) arrived at nNowMs. Beyond kMaxHeld held
    // pictures the oldest is dropped.
    void Push(const QImage& image, long long nStampMs, long long nNowMs);
    // The newest picture due at nNowMs (older ones due as well are dropped, being late); false when none.
    bool Pop(long long nNowMs, QImage& image);
    // When the next held picture is due; LLONG_MAX when none is held.
    long long NextDue() const { return m_queue.empty() ? LLONG_MAX : m_queue.front().nDueMs; }
    size_t HeldCount() const { return m_queue.size(); }
    // Drops the held pictures and the anchor (the stream stopped or changed).
    void Clear();

private:
    struct Held_t
    {
        QImage image;
        long long nDueMs = 0;
    };

    int m_nBufferMs = 0;
    bool m_bAnchored = false;
    long long m_nAnchorLocalMs = 0;
    long long m_nAnchorStampMs = 0;
    long long m_nLastStampMs = 0;
    std::deque<Held_t> m_queue;
};

} // namespace Lumora
