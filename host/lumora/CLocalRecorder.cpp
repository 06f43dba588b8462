/*
 * Records one stream into a Matroska file on a thread of its own. OnFrame runs on the caller's
 * thread: it queues each frame under m_mutex and wakes Run, which takes the frames one by one.
 * JPEG pictures go to CMatroskaJpegWriter one step late, so each picture's duration is the gap to
 * the next picture's time. Coded packets go straight to CMatroskaPacketWriter. Once Stop sets
 * m_bStopping, OnFrame refuses new frames while Run still writes what is queued, and then Finish
 * completes the file and sends the closing events.
 */
#include "lumora/CLocalRecorder.h"

#include <cctype>

#include <QSize>

#include "kvl/HostLog.h"
#include "lumora/CJpegFrameDecoder.h"
#include "lumora/CMatroskaJpegWriter.h"
#include "lumora/CMatroskaPacketWriter.h"
#include "lumora/CRecordClock.h"

namespace Lumora {

namespace {

// The last picture's display time when the stream gave no second one to measure by.
constexpr int64_t kLonePictureMs = 100;
const char* const kExtension = ".mkv";

// Lowers only strText, so strEnd has to be written in lower case, as kExtension is.
bool EndsWithNoCase(const std::string& strText, const std::string& strEnd)
{
    if (strText.size() < strEnd.size())
        return false;
    for (size_t i = 0; i < strEnd.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(strText[strText.size() - strEnd.size() + i])) != strEnd[i])
            return false;
    }
    return true;
}

} // namespace

struct CLocalRecorder::Impl
{
    CMatroskaJpegWriter writer;
    CMatroskaPacketWriter packetWriter; // a coded stream's file instead
    bool bCoded = false;
    CRecordClock clock;
    CFrameTap::FramePtr pPending; // written once the next picture tells how long it shows
    int64_t nPendingPts = 0;
    // The final pending picture's duration: the last measured gap, or kLonePictureMs when only one
    // picture was written.
    int64_t nLastDurationMs = kLonePictureMs;
    // 0 stands for not set yet; Run puts the first JPEG picture's frame time here.
    unsigned long long nFirstFrameMs = 0;
    unsigned long long nLastFrameMs = 0;
    unsigned nSkippedNotJpeg = 0;
    unsigned nDropped = 0;
    unsigned nReceived = 0;
    bool bWriteFailed = false;
};

CLocalRecorder::CLocalRecorder(const LocalRecordInfo& info, std::string strChannelId, EventFunction fnEvent)
    : m_info(info)
    , m_strFilePath(FilePathOf(info.strFilePath))
    , m_strChannelId(std::move(strChannelId))
    , m_fnEvent(std::move(fnEvent))
    , m_pImpl(new Impl)
{
}

CLocalRecorder::~CLocalRecorder()
{
    StopAndWait();
}

std::string CLocalRecorder::FilePathOf(const std::string& strGiven)
{
    // Example: "clip.MKV" is kept as it is, and "clip" becomes "clip.mkv".
    return EndsWithNoCase(strGiven, kExtension) ? strGiven : strGiven + kExtension;
}

void CLocalRecorder::Start(std::vector<CFrameTap::FramePtr> vecFirst)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (CFrameTap::FramePtr& pFirst : vecFirst) {
        if (pFirst)
            m_queue.push_back(std::move(pFirst));
    }
    // The start frames count as received, so Finish's received count includes them.
    m_pImpl->nReceived = static_cast<unsigned>(m_queue.size());
    m_bActive = true;
    // The lambda captures this. The destructor's StopAndWait joins the thread before the members
    // are destroyed.
    m_thread = std::thread([this] { Run(); });
}

void CLocalRecorder::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStopping = true;
    m_cv.notify_one();
}

void CLocalRecorder::StopAndWait()
{
    Stop();
    // A join from the recording thread itself, such as an event function that ends the recording,
    // would throw. In that case the thread is left to finish on its own.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void CLocalRecorder::OnFrame(const CFrameTap::FramePtr& pFrame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // After Stop or a failed open no frame is taken, so the counters stop growing before Finish
    // reads them.
    if (m_bStopping)
        return;
    ++m_pImpl->nReceived; // like nDropped, read by the recording thread only after it stopped taking pictures
    // A coded packet needs those before it back to its key frame: after a drop, the rest of that group goes too.
    if (pFrame->pCoded && m_bDropToKeyFrame && !pFrame->bKeyFrame) {
        ++m_pImpl->nDropped;
        return;
    }
    m_bDropToKeyFrame = false;
    if (m_queue.size() >= kMaxQueued) {
        ++m_pImpl->nDropped; // read by the recording thread only after it stopped taking pictures
        m_bDropToKeyFrame = pFrame->pCoded != nullptr;
        return;
    }
    m_queue.push_back(pFrame);
    m_cv.notify_one();
}

void CLocalRecorder::OnStreamEnd()
{
    HOST_LOG_INFO("recording %s: the stream ended; the file is completed", m_strFilePath.c_str());
    Stop();
}

void CLocalRecorder::Run()
{
    Impl& impl = *m_pImpl;
    bool bOpen = false;
    for (;;) {
        CFrameTap::FramePtr pFrame;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Wakes on a frame or on Stop, but leaves the loop only when the queue is empty, so
            // frames queued before Stop are still written.
            m_cv.wait(lock, [this] { return m_bStopping || !m_queue.empty(); });
            if (m_queue.empty())
                break;
            pFrame = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Once a coded packet has been seen, every later frame goes through WriteCoded. WriteCoded
        // leaves JPEG pictures out, so one file never mixes the two kinds.
        if (pFrame->pCoded || impl.bCoded) {
            if (!WriteCoded(pFrame, bOpen))
                break;
            continue;
        }
        if (!CFrameTap::IsJpeg(pFrame->bytes)) {
            // The post-increment means only the first such picture of the recording is logged.
            if (impl.nSkippedNotJpeg++ == 0)
                HOST_LOG_ERROR("recording %s: a picture of %d bytes is no JPEG; such pictures are left out",
                               m_strFilePath.c_str(), pFrame->bytes.size());
            continue;
        }
        if (!bOpen) {
            // ReportOpenFailed has already reported the failed open. Returning here skips Finish
            // and its events.
            if (!OpenFile(*pFrame))
                return;
            bOpen = true;
        }
        const int64_t nPts = impl.clock.Next(pFrame->nFrameTimeMs, pFrame->nArrivalMs);
        // Writes the previous picture, which is shown until this one: with stamps 0 and 40 it gets
        // 40 ms.
        if (impl.pPending)
            WritePending(nPts - impl.nPendingPts);
        // After a failed write, the file is completed with what it already holds.
        if (impl.bWriteFailed)
            break;
        impl.pPending = pFrame;
        impl.nPendingPts = nPts;
        if (impl.nFirstFrameMs == 0)
            impl.nFirstFrameMs = pFrame->nFrameTimeMs;
        impl.nLastFrameMs = pFrame->nFrameTimeMs;
    }
    // This case is a coded stream whose packet file could not be opened: ReportOpenFailed cleared
    // m_bActive and sent the event, so nothing more is reported. A coded stream that stops before
    // any key frame still has m_bActive set and is reported below.
    if (!bOpen && impl.bCoded && !impl.packetWriter.IsOpen() && !m_bActive.load())
        return; // the file could not be made: reported already
    if (!bOpen) {
        HOST_LOG_ERROR("recording %s: ended before the stream sent a picture; no file was made", m_strFilePath.c_str());
        m_bActive = false;
        m_fnEvent(CPreviewParam::Event_RecordFileFailed, CPreviewParam::StreamResult_Failed,
                  CPreviewParam::RecordInfo_t());
        return;
    }
    Finish();
}

bool CLocalRecorder::OpenFile(const CFrameTap::Frame& first)
{
    QSize size;
    std::string strError;
    if (!CJpegFrameDecoder::ProbeSize(first.bytes.constData(), static_cast<size_t>(first.bytes.size()), size)
        || size.width() <= 0 || size.height() <= 0)
        size = QSize(0, 0); // the players read each picture's own size
    if (!m_pImpl->writer.Open(m_strFilePath, size.width(), size.height(), strError)) {
        ReportOpenFailed(strError);
        return false;
    }
    HOST_LOG_INFO("recording channel %s into %s (%dx%d)", m_strChannelId.c_str(), m_strFilePath.c_str(), size.width(),
                  size.height());
    m_fnEvent(CPreviewParam::Event_RecordStart, CPreviewParam::StreamResult_Ok, CPreviewParam::RecordInfo_t());
    return true;
}

void CLocalRecorder::ReportOpenFailed(const std::string& strError)
{
    HOST_LOG_ERROR("recording of channel %s: %s", m_strChannelId.c_str(), strError.c_str());
    // m_bActive is cleared before the event, so a handler that calls IsActive sees the recording
    // as over. The stop flag and the emptied queue make OnFrame refuse frames and let Run end.
    m_bActive = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
        m_queue.clear();
    }
    m_fnEvent(CPreviewParam::Event_RecordFileFailed, CPreviewParam::StreamResult_Failed, CPreviewParam::RecordInfo_t());
}

bool CLocalRecorder::WriteCoded(const CFrameTap::FramePtr& pPacket, bool& bOpen)
{
    Impl& impl = *m_pImpl;
    if (!pPacket->pCoded)
        return true; // a JPEG picture among a coded stream's packets (the stream changed): left out
    impl.bCoded = true;
    if (!bOpen) {
        if (!pPacket->bKeyFrame)
            return true; // the file starts with a key frame
        std::string strError;
        if (!impl.packetWriter.Open(m_strFilePath, *pPacket->pCoded, strError)) {
            ReportOpenFailed(strError);
            return false;
        }
        bOpen = true;
        HOST_LOG_INFO("recording channel %s into %s (%dx%d, stream copy)", m_strChannelId.c_str(),
                      m_strFilePath.c_str(), pPacket->pCoded->nWidth.load(), pPacket->pCoded->nHeight.load());
        m_fnEvent(CPreviewParam::Event_RecordStart, CPreviewParam::StreamResult_Ok, CPreviewParam::RecordInfo_t());
        // The file's start time is the frame time of the first written key frame.
        impl.nFirstFrameMs = pPacket->nFrameTimeMs;
    }
    std::string strError;
    if (!impl.packetWriter.Write(*pPacket, strError)) {
        HOST_LOG_ERROR("recording %s: a packet cannot be written (%s); the file is completed", m_strFilePath.c_str(),
                       strError.c_str());
        impl.bWriteFailed = true;
        return false;
    }
    impl.nLastFrameMs = pPacket->nFrameTimeMs;
    return true;
}

void CLocalRecorder::WritePending(int64_t nDurationMs)
{
    Impl& impl = *m_pImpl;
    std::string strError;
    if (!impl.writer.Write(impl.pPending->bytes, impl.nPendingPts, nDurationMs, strError)) {
        HOST_LOG_ERROR("recording %s: a picture cannot be written (%s); the file is completed", m_strFilePath.c_str(),
                       strError.c_str());
        impl.bWriteFailed = true;
    }
    // The duration is kept and the picture released even when the write failed, since Finish
    // relies on both.
    impl.nLastDurationMs = nDurationMs;
    impl.pPending.reset();
}

void CLocalRecorder::Finish()
{
    Impl& impl = *m_pImpl;
    // The last picture has no successor, so it is shown for the last gap: pictures at 0, 40 and 80
    // give it 40 ms.
    if (impl.pPending && !impl.bWriteFailed)
        WritePending(impl.nLastDurationMs);
    std::string strError;
    // A failure in either writer, or an earlier failed write, turns Event_RecordStop into
    // StreamResult_Failed.
    const bool bFinished = (impl.bCoded ? impl.packetWriter.Finish(strError) : impl.writer.Finish(strError))
                           && !impl.bWriteFailed;
    if (!strError.empty())
        HOST_LOG_ERROR("recording %s: the file cannot be completed (%s)", m_strFilePath.c_str(), strError.c_str());
    unsigned nDropped = 0;
    unsigned nReceived = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Setting the stop flag here too keeps OnFrame from queueing frames while the counts are
        // read.
        m_bStopping = true;
        // Frames still queued after a failed write were never written: 10 received with 3 still
        // queued reports 7. Dropped frames stay in the received count.
        nReceived = impl.nReceived - static_cast<unsigned>(m_queue.size()); // left unwritten: not counted
        m_queue.clear();
        nDropped = impl.nDropped;
    }
    if (nDropped > 0)
        HOST_LOG_ERROR("recording %s: %u pictures dropped while the disk fell behind", m_strFilePath.c_str(), nDropped);
    CPreviewParam::RecordInfo_t info;
    info.strFilePath = m_strFilePath;
    info.nStartTimeMs = impl.nFirstFrameMs;
    info.nEndTimeMs = impl.nLastFrameMs;
    info.nFrameCount = impl.bCoded ? impl.packetWriter.FrameCount() : impl.writer.FrameCount();
    info.nFramesReceived = nReceived;
    info.nRecordParam = m_info.nRecordParam;
    HOST_LOG_INFO("recording %s finished: %u pictures", m_strFilePath.c_str(), info.nFrameCount);
    m_bActive = false;
    // RecordStop carries the result, and RecordInfo follows with the same file data.
    m_fnEvent(CPreviewParam::Event_RecordStop,
              bFinished ? CPreviewParam::StreamResult_Ok : CPreviewParam::StreamResult_Failed, info);
    m_fnEvent(CPreviewParam::Event_RecordInfo, CPreviewParam::StreamResult_Ok, info);
}

} // namespace Lumora
