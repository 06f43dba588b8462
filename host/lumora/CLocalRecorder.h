#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lumora/CFrameTap.h"
#include "lumora/CPreviewParam.h"
#include "lumora/PreviewTypes.h"

namespace Lumora {

// One local recording of a stream on a thread of its own: takes the stream's pictures from the frame
// tap as they arrive and writes them into a Matroska file (CMatroskaJpegWriter), timed by CRecordClock.
// Reports through the event function, from its thread: Event_RecordStart 0 when the file is open, or
// Event_RecordFileFailed when it cannot be made (then nothing more); later Event_RecordStop (0, or -1
// when the file could not be completed) and Event_RecordInfo with the finished file. It ends on
// Stop(), at the end of the stream, or when the disk refuses a write. Pictures that are no JPEG are
// left out (one log line per recording); when the disk falls more than kMaxQueued pictures behind,
// newer pictures are dropped (counted in the log) rather than held in memory.
// A coded stream (H.264, H.265: frames with pCoded) is copied packet by packet into the file
// (CMatroskaPacketWriter), without decoding: the file begins with a key frame, and packets dropped for a
// slow disk are followed by those up to the next key frame, so the file never shows broken pictures.
class CLocalRecorder : public CFrameTap::ISink
{
public:
    using EventFunction = std::function<void(int nEventType, int nResult, const CPreviewParam::RecordInfo_t& info)>;
    static constexpr size_t kMaxQueued = 256;

    CLocalRecorder(const LocalRecordInfo& info, std::string strChannelId, EventFunction fnEvent);
    ~CLocalRecorder() override; // stops and waits
    CLocalRecorder(const CLocalRecorder&) = delete;
    CLocalRecorder& operator=(const CLocalRecorder&) = delete;

    // The file the recording writes: the given path with ".mkv" unless it ends so.
    static std::string FilePathOf(const std::string& strGiven);

    // Starts the thread; vecFirst (CFrameTap::StartFrames) is what the stream showed when the recording
    // began: the newest picture, or a coded stream's packets since its last key frame.
    void Start(std::vector<CFrameTap::FramePtr> vecFirst);
    // Asks the recording to end; returns at once.
    void Stop();
    // Ends the recording and waits until its file is finished and its results are out. Not from the
    // event function.
    void StopAndWait();
    // true until the recording has ended (or failed to start).
    bool IsActive() const { return m_bActive.load(); }
    const std::string& FilePath() const { return m_strFilePath; }

    void OnFrame(const CFrameTap::FramePtr& pFrame) override;
    void OnStreamEnd() override;

private:
    void Run();
    bool OpenFile(const CFrameTap::Frame& first);
    // A coded stream's packet; false when the recording is to end.
    bool WriteCoded(const CFrameTap::FramePtr& pPacket, bool& bOpen);
    void ReportOpenFailed(const std::string& strError);
    void WritePending(int64_t nDurationMs);
    void Finish();

    const LocalRecordInfo m_info;
    const std::string m_strFilePath;
    const std::string m_strChannelId;
    const EventFunction m_fnEvent;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<CFrameTap::FramePtr> m_queue;
    bool m_bStopping = false;
    bool m_bDropToKeyFrame = false; // a coded packet was dropped: so are the others up to a key frame
    std::thread m_thread;
    std::atomic<bool> m_bActive{false};

    // Recording thread only.
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace Lumora
