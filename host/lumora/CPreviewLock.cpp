/*
 * Queues lock and unlock requests for a worker thread that the first Request starts. Each queued
 * task posts compact JSON to the platform, maps the reply to a result, logs it and hands an
 * Event_LockResult to the notify callback. The destructor sets the stop flag, wakes the thread and
 * joins it, and Run only returns once the queue is empty. ResultOf and IsLockedNotice are
 * stateless helpers.
 */
#include "lumora/CPreviewLock.h"

#include <json/json.h>

#include "kvl/CJsonReader.h"
#include "kvl/HostLog.h"
#include "lumora/CPreviewParam.h"
#include "orvex/CPlatformSession.h"

namespace Lumora {

namespace {

const char* const kLockPath = "/videoService/media/lock";
// A metadata part larger than this is no notice of ours.
constexpr size_t kMaxNoticeBytes = 4096;

} // namespace

CPreviewLock::CPreviewLock(NotifyFunction fnNotify)
    : m_fnNotify(std::move(fnNotify))
{
}

CPreviewLock::~CPreviewLock()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    m_cvWake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

int CPreviewLock::Request(std::shared_ptr<Orvex::CPlatformSession> pSession, const std::string& strChannel,
                          int nObjectHandle, bool bLock)
{
    // Checked on the caller's thread; a refused request gives only -1 and no Event_LockResult.
    if (strChannel.empty() || !pSession || !pSession->IsLoggedIn()) {
        HOST_LOG_ERROR("preview %d: %s of channel '%s' refused: no channel or no logged-in session", nObjectHandle,
                       bLock ? "lock" : "unlock", strChannel.c_str());
        return -1;
    }
    // The task captures a copy of the callback and not this, so it uses no member of this object.
    NotifyFunction fnNotify = m_fnNotify;
    auto fnTask = [pSession, strChannel, nObjectHandle, bLock, fnNotify] {
        Json::Value body(Json::objectValue);
        body["channel"] = strChannel;
        body["lock"] = bLock;
        Json::StreamWriterBuilder builder;
        // No indentation, so the body is one line such as {"channel":"X","lock":true}.
        builder["indentation"] = "";
        builder["emitUTF8"] = true;
        // Sent synchronously on the worker thread, so a slow reply (up to kRequestTimeoutMs, 5000
        // ms) delays every request queued behind it.
        const Orvex::PlatformReply reply = pSession->Request("POST", kLockPath, Orvex::CPlatformSession::QueryList(),
                                                             Json::writeString(builder, body), true, kRequestTimeoutMs);
        const int nResult = ResultOf(reply);
        HOST_LOG(nResult == 0 ? kvl::DPrintLog::LevelDebug : kvl::DPrintLog::LevelInfo,
                 "preview %d: %s of channel %s: %d %s", nObjectHandle, bLock ? "lock" : "unlock", strChannel.c_str(),
                 nResult, reply.HasAnswer() ? reply.GetApiDesc().c_str() : reply.strMessage.c_str());
        // The handle is the one given at request time, even if the preview has changed since.
        auto pParam = std::make_shared<CPreviewParam>(CPreviewParam::Event_LockResult, nResult, nObjectHandle);
        pParam->SetCodeId(strChannel);
        pParam->SetParam(bLock ? kParamLock : kParamUnlock);
        if (fnNotify)
            fnNotify(pParam);
    };
    std::lock_guard<std::mutex> lock(m_mutex);
    // Once the destructor has begun, new requests are refused and the thread is not restarted.
    if (m_bStopping)
        return -1;
    // Started lazily under the lock, so two first requests cannot start two threads.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
    m_dequeTask.push_back(std::move(fnTask));
    m_cvWake.notify_all();
    return 0;
}

void CPreviewLock::Run()
{
    for (;;) {
        std::function<void()> fnTask;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The predicate covers spurious wake-ups; on stop the loop keeps draining until the
            // queue is empty.
            m_cvWake.wait(lock, [this] { return m_bStopping || !m_dequeTask.empty(); });
            // Queued requests are sent also when stopping: see the destructor.
            if (m_dequeTask.empty())
                return;
            fnTask = std::move(m_dequeTask.front());
            m_dequeTask.pop_front();
        }
        // Run outside the lock so Request can queue more while a request is in flight.
        fnTask();
    }
}

int CPreviewLock::ResultOf(const Orvex::PlatformReply& reply)
{
    if (!reply.HasAnswer())
        return CPreviewParam::StreamResult_Failed;
    if (reply.IsSuccess())
        return CPreviewParam::StreamResult_Ok;
    // An answer of 200 with a failure code still is a refusal.
    return reply.nHttpStatus >= 200 && reply.nHttpStatus < 300 ? CPreviewParam::StreamResult_Failed : reply.nHttpStatus;
}

bool CPreviewLock::IsLockedNotice(const char* pData, size_t nSize, std::string& strBy)
{
    // Null, empty and oversized parts are rejected before parsing.
    if (pData == nullptr || nSize == 0 || nSize > kMaxNoticeBytes)
        return false;
    // Every JSON part of a stream comes here first (intelligent-video metadata too): JSON of another kind is
    // no notice, and no fault either.
    Json::Value notice;
    if (!kvl::CJsonReader::Parse(pData, nSize, notice, "lock notice", kMaxNoticeBytes) || !notice.isObject())
        return false;
    std::string strEvent;
    if (!kvl::CJsonReader::MemberString(notice, "event", strEvent) || strEvent != "locked")
        return false;
    // A notice without "by" still counts, with an empty user.
    strBy = kvl::CJsonReader::StringOr(notice, "by", std::string());
    return true;
}

} // namespace Lumora
