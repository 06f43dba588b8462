// Snapshots and local recordings of a live preview: what CLivePreview adds on top of playing a stream.
#include "lumora/CLivePreview.h"

#include "kvl/HostLog.h"
#include "lumora/CCaptureWorker.h"
#include "lumora/CPreviewContext.h"
#include "lumora/CPreviewParam.h"
#include "lumora/CPreviewStatus.h"
#include "lumora/CSnapshotFile.h"

namespace Lumora {

// Checks the state before taking m_mutexCapture, so a stream that stops right after the check
// still gets its pictures posted. The worker is created on first use and lives until
// EndCaptureAndRecord. Each task is scheduled at start + i × nIntervalMs; for example, 3 pictures
// 100 ms apart run at 0, 100 and 200 ms. When nCount is zero or negative, nothing is posted and
// the call still returns 0.
int CLivePreview::TakePictures(int nCount, int nIntervalMs, PictureFunction fnPicture)
{
    if (m_pStatus->nState.load() != VideoState_Playing) {
        HOST_LOG_ERROR("preview %d: no snapshot while the stream is not playing", m_nObjectHandle.load());
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_mutexCapture);
    if (!m_pCaptureWorker)
        m_pCaptureWorker.reset(new CCaptureWorker());
    const std::shared_ptr<CPreviewStatus> pStatus = m_pStatus;
    const CCaptureWorker::Clock::time_point start = CCaptureWorker::Clock::now();
    for (int i = 0; i < nCount; ++i) {
        // The frame is read when the task runs, not when it is posted. The task holds pStatus by
        // shared pointer, so the status outlives the preview's own reference while tasks are
        // pending.
        m_pCaptureWorker->Post([pStatus, fnPicture, i] { fnPicture(i, pStatus->frameTap.Newest()); },
                               start + std::chrono::milliseconds(static_cast<long long>(i) * nIntervalMs));
    }
    return 0;
}

int CLivePreview::CaptureToFiles(int nCount, bool bContinuous, const std::string& strChannelId,
                                 const std::string& strPicturePath, const bool (&flags)[6])
{
    // An empty channel id falls back to the one in m_param.
    const std::string strChannel = strChannelId.empty() ? GetPreviewCode() : strChannelId;
    const std::string strPictureDir = m_pContext->GetSettings().strPictureDir;
    CPreviewParam::PictureInfo_t base;
    base.bContinuous = bContinuous;
    base.bFlag1 = flags[0];
    base.bFlag2 = flags[1];
    base.bFlag3 = flags[2];
    base.bFlag4 = flags[3];
    base.bFlag5 = flags[4];
    base.bFlag6 = flags[5];
    const std::shared_ptr<CPreviewContext> pContext = m_pContext;
    const std::atomic<int>* pHandle = &m_nObjectHandle; // the worker ends before the preview does
    // A burst spaces its pictures kBurstIntervalMs apart; a single picture uses interval 0 and is
    // taken as soon as the worker gets to it.
    return TakePictures(nCount, bContinuous ? kBurstIntervalMs : 0, [=](int nIndex, const CFrameTap::FramePtr& pFrame) {
        CPreviewParam::PictureInfo_t info = base;
        // Only the first picture of a burst is marked as leading; single pictures never are.
        info.cLeading = bContinuous && nIndex == 0 ? 1 : 0;
        // Starts as failed with the no-picture message, so a null frame reports that message. A
        // failed write replaces it with the writer's error.
        int nResult = CPreviewParam::StreamResult_Failed;
        std::string strError = "the stream has sent no picture yet";
        if (pFrame) {
            info.strPicturePath = CSnapshotFile::PathFor(strPicturePath, strPictureDir, strChannel,
                                                         pFrame->nFrameTimeMs, nIndex);
            if (CSnapshotFile::Write(info.strPicturePath, pFrame->bytes, strError))
                nResult = CPreviewParam::StreamResult_Ok;
        }
        if (nResult != CPreviewParam::StreamResult_Ok)
            HOST_LOG_ERROR("preview %d: snapshot of channel %s failed: %s", pHandle->load(), strChannel.c_str(),
                           strError.c_str());
        // One event is sent for every picture taken, whether it was written or not.
        auto pParam = std::make_shared<CPreviewParam>(CPreviewParam::Event_CapturePicture, nResult, pHandle->load());
        pParam->SetCodeId(strChannel);
        pParam->SetPictureInfo(info);
        pContext->Notify(pParam);
    });
}

int CLivePreview::CapturePicture(bool bFlag1, bool bFlag2, bool bFlag3, std::string strChannelId,
                                 std::string strPicturePath, bool bFlag4, bool bFlag5, bool bFlag6)
{
    const bool flags[6] = {bFlag1, bFlag2, bFlag3, bFlag4, bFlag5, bFlag6};
    return CaptureToFiles(1, false, strChannelId, strPicturePath, flags);
}

int CLivePreview::MultiCapturePicture(std::string strChannelId, std::string strPicturePath)
{
    const bool flags[6] = {false, false, false, false, false, false};
    return CaptureToFiles(kBurstCount, true, strChannelId, strPicturePath, flags);
}

int CLivePreview::StartRecording(const LocalRecordInfo& info, CLocalRecorder::EventFunction fnEvent)
{
    // The path is checked before the stream state, so an empty path is refused even while the
    // stream plays.
    const int nHandle = m_nObjectHandle.load();
    if (info.strFilePath.empty()) {
        HOST_LOG_ERROR("preview %d: a recording needs a file path", nHandle);
        return -1;
    }
    if (m_pStatus->nState.load() != VideoState_Playing) {
        HOST_LOG_ERROR("preview %d: no recording while the stream is not playing", nHandle);
        return -1;
    }
    // pOld is declared before the lock guard, so the last reference to the old recorder drops only
    // after m_mutexCapture is released.
    std::shared_ptr<CLocalRecorder> pOld;
    std::lock_guard<std::mutex> lock(m_mutexCapture);
    // Only an active recording blocks a new one; a recording that has ended is replaced.
    if (m_pRecorder && m_pRecorder->IsActive()) {
        HOST_LOG_ERROR("preview %d: a recording into %s runs already", nHandle, m_pRecorder->FilePath().c_str());
        return -1;
    }
    pOld = std::move(m_pRecorder);
    if (pOld) {
        // The old recorder is detached from the tap before it is stopped, so no frame reaches it
        // while its thread is joined.
        m_pStatus->frameTap.RemoveSink(pOld.get());
        pOld->StopAndWait(); // ended already; only its thread is left to join
    }
    // GetPreviewCode takes m_mutex while m_mutexCapture is held, which is the only order the
    // header allows.
    m_pRecorder = std::make_shared<CLocalRecorder>(info, GetPreviewCode(), std::move(fnEvent));
    // The recorder is attached as the sink first, then started with the frames the tap already
    // holds from the stream's start.
    m_pStatus->frameTap.SetSink(m_pRecorder);
    m_pRecorder->Start(m_pStatus->frameTap.StartFrames());
    return 0;
}

int CLivePreview::StartRecord(const LocalRecordInfo& info)
{
    const std::shared_ptr<CPreviewContext> pContext = m_pContext;
    const std::atomic<int>* pHandle = &m_nObjectHandle; // the recording ends before the preview does
    const std::string strChannel = GetPreviewCode();
    return StartRecording(
        info, [pContext, pHandle, strChannel](int nEventType, int nResult, const CPreviewParam::RecordInfo_t& record) {
            auto pParam = std::make_shared<CPreviewParam>(nEventType, nResult, pHandle->load());
            pParam->SetCodeId(strChannel);
            pParam->SetRecordInfo(record);
            pContext->Notify(pParam);
        });
}

int CLivePreview::StopRecord()
{
    std::lock_guard<std::mutex> lock(m_mutexCapture);
    // Stop does not wait. The stopped recorder stays in m_pRecorder until the next StartRecording
    // or EndCaptureAndRecord joins it.
    if (!m_pRecorder || !m_pRecorder->IsActive())
        return -1;
    m_pRecorder->Stop();
    return 0;
}

bool CLivePreview::IsRecord() const
{
    std::lock_guard<std::mutex> lock(m_mutexCapture);
    return m_pRecorder && m_pRecorder->IsActive();
}

void CLivePreview::SetRecordStartTime(int64_t nStartTime)
{
    // Stored for the getter only; nothing here passes it to the recorder.
    m_nRecordStartTime = nStartTime;
}

int64_t CLivePreview::GetRecordStartTime() const
{
    return m_nRecordStartTime.load();
}

std::string CLivePreview::GetPreviewCode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_param.strChannelId;
}

void CLivePreview::EndCaptureAndRecord()
{
    std::shared_ptr<CLocalRecorder> pRecorder;
    std::unique_ptr<CCaptureWorker> pWorker;
    {
        // Both owners are moved out under the lock, and the waits below run without it. That way,
        // snapshot tasks and recorder events that take m_mutexCapture cannot block on it during
        // the wait.
        std::lock_guard<std::mutex> lock(m_mutexCapture);
        pRecorder = std::move(m_pRecorder);
        pWorker = std::move(m_pCaptureWorker);
    }
    if (pRecorder) {
        // Detaching from the tap comes before StopAndWait so that the recorder gets no frames
        // after it ends.
        m_pStatus->frameTap.RemoveSink(pRecorder.get());
        pRecorder->StopAndWait();
    }
    if (pWorker)
        pWorker->Stop();
}

} // namespace Lumora
