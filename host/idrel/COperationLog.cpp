/*
 * Queues operation-log entries from the caller's thread and sends them from the log's own service
 * thread. Write repairs the text and module name, counts the entry in m_nQueued and posts a task.
 * That task uncounts the entry and calls Send, which builds the JSON body and makes one platform
 * request. The destructor stops the thread first, so any count left after that is entries whose
 * task never started.
 */
#include "idrel/COperationLog.h"

#include <cstring>

#include <QString>

#include <json/json.h>

#include "kvl/HostLog.h"
#include "orvex/CPlatformSession.h"

namespace Idrel {

namespace {
// Decoding through QString and encoding back turns invalid UTF-8 into replacement characters;
// because of strlen, anything after an embedded NUL byte is dropped.
std::string ValidUtf8(const char* szText)
{
    return QString::fromUtf8(szText, static_cast<int>(std::strlen(szText))).toUtf8().toStdString();
}
} // namespace

COperationLog::COperationLog(std::shared_ptr<Orvex::CPlatformSession> pSession)
    : m_pSession(std::move(pSession))
    , m_thread("idrel-operation-log")
{
    m_thread.Start();
}

COperationLog::~COperationLog()
{
    m_thread.Stop();
    if (m_nQueued > 0)
        HOST_LOG_ERROR("%d operation log entries not sent: the client is closing", m_nQueued.load());
}

int COperationLog::Write(const char* szText, int nType, const std::string& strModule)
{
    if (!szText || !*szText) {
        HOST_LOG_ERROR("operation log entry of type %d not written: it has no text", nType);
        return -1;
    }
    if (!m_pSession) {
        HOST_LOG_ERROR("operation log entry of type %d not written: no platform session", nType);
        return -1;
    }
    const std::string strText = ValidUtf8(szText);
    const std::string strModuleText = ValidUtf8(strModule.c_str());
    // Counted before posting so the destructor also sees an entry whose task is still waiting;
    // undone below when Post refuses the task.
    ++m_nQueued;
    if (!m_thread.Post([this, strText, nType, strModuleText] {
            --m_nQueued;
            Send(strText, nType, strModuleText);
        })) {
        --m_nQueued;
        HOST_LOG_ERROR("operation log entry of type %d not written: the log is closing", nType);
        return -1;
    }
    return 0;
}

void COperationLog::Send(const std::string& strText, int nType, const std::string& strModule)
{
    Json::Value body(Json::objectValue);
    body["type"] = nType;
    body["text"] = strText;
    body["module"] = strModule;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    const Orvex::PlatformReply reply = m_pSession->Request("POST", "/videoService/logs/operations", {},
                                                           Json::writeString(builder, body), true, kSendTimeoutMs);
    // No answer at all, an answer that is not a success, and a success are each logged
    // differently.
    if (!reply.HasAnswer())
        HOST_LOG_ERROR("operation log entry of type %d not sent: %s", nType, reply.strMessage.c_str());
    else if (!reply.IsSuccess())
        HOST_LOG_ERROR("the platform refused the operation log entry of type %d: HTTP %d, code %d, %s", nType,
                       reply.nHttpStatus, reply.GetApiCode(), reply.GetApiDesc().c_str());
    else
        HOST_LOG_DEBUG("operation log entry of type %d written", nType);
}

} // namespace Idrel
