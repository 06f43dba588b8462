/*
 * Accepts PTZ movements and preset requests from any thread, checks them, and queues each as an
 * SCommand under m_mutex with a positive sequence number that the caller gets back (0 means
 * refused). Enqueue posts one Drain task at a time to the service thread. Drain takes the commands
 * one by one, and Execute sends each to the platform through the session that the lookup returns,
 * waiting for the reply. Results reach observers as CPtzParam notices from that thread: movement
 * failures go through NotifyFailure and the repeat filter, and the preset requests produce preset
 * lists and preset results.
 */
#include "mekan/CPtzService.h"

#include <atomic>
#include <utility>

#include "kvl/HostLog.h"
#include "mekan/CPtzParam.h"
#include "mekan/CPtzPresetReader.h"
#include "orvex/CPlatformSession.h"

namespace Mekan {

namespace {

// Movements go to direction or control, a list query and a new preset go to presets, and a move to
// a stored preset goes to presets/goto.
constexpr const char* kDirectionPath = "/videoService/ptz/direction";
constexpr const char* kControlPath = "/videoService/ptz/control";
constexpr const char* kPresetsPath = "/videoService/ptz/presets";
constexpr const char* kGotoPath = "/videoService/ptz/presets/goto";

// Renders a body as one line without indentation, writing non-ASCII text as UTF-8 rather than as
// escapes.
std::string Compact(const Json::Value& body)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, body);
}

} // namespace

CPtzService::CPtzService()
    : m_thread("ptz")
{
    // The thread runs from construction, so requests can be queued as soon as the service exists.
    m_thread.Start();
}

CPtzService::~CPtzService()
{
    // Stopping here, in the body, happens before the members are destroyed, so a Drain task never
    // touches the queue, the repeat filter or the session lookup after they are gone.
    m_thread.Stop();
}

void CPtzService::SetSessionProvider(SessionProvider fnProvider)
{
    m_sessionLookup.SetProvider(std::move(fnProvider));
}

std::shared_ptr<Orvex::CPlatformSession> CPtzService::FindSession() const
{
    return m_sessionLookup.Find();
}

int CPtzService::NextSeq()
{
    // Static, so the numbering is shared by every instance; the number is how a notice is matched
    // to the call that returned it.
    static std::atomic<int> s_nNext{1};
    int nSeq = s_nNext.fetch_add(1);
    while (nSeq <= 0) // after the wrap, only positive numbers are handed out
        nSeq = s_nNext.fetch_add(1);
    return nSeq;
}

int CPtzService::PtzDirection(const std::string& strChannelCode, Direction_e eDirection, bool bStop, int nSpeed,
                              const std::string& /*strText*/)
{
    // Accepts every value from Direction_Up to Direction_RightDown inclusive; anything outside
    // that range is refused below.
    const bool bKnown = eDirection >= Direction_Up && eDirection <= Direction_RightDown;
    return EnqueueMovement(EKind::Direction, strChannelCode, eDirection, bKnown, bStop, nSpeed);
}

int CPtzService::PtzControl(const std::string& strChannelCode, Ptz_Operator_e eOperator, bool bStop, int nSpeed,
                            const std::string& /*strText*/)
{
    // Only zoom in and zoom out are sent as lens operations.
    const bool bKnown = eOperator == Ptz_Operator_ZoomIn || eOperator == Ptz_Operator_ZoomOut;
    return EnqueueMovement(EKind::Control, strChannelCode, eOperator, bKnown, bStop, nSpeed);
}

int CPtzService::EnqueueMovement(EKind eKind, const std::string& strChannelCode, int nValue, bool bKnown, bool bStop,
                                 int nSpeed)
{
    // Speed must be 1 to kMaxSpeed (8). A speed of 0 or 9 is refused with 0, and nothing is queued
    // or notified.
    if (strChannelCode.empty() || !bKnown || nSpeed < 1 || nSpeed > kMaxSpeed) {
        HOST_LOG_ERROR("PTZ %s refused: channel \"%s\", value %d, speed %d",
                       eKind == EKind::Direction ? "direction" : "lens operation", strChannelCode.c_str(), nValue,
                       nSpeed);
        return 0;
    }
    SCommand command;
    command.eKind = eKind;
    command.strChannel = strChannelCode;
    command.nValue = nValue;
    command.bStop = bStop;
    command.nSpeed = nSpeed;
    return Enqueue(std::move(command));
}

// An empty channel is refused with 0 and no log line. nWndNo travels with the command so that the
// list notice can name the window that asked for it.
int CPtzService::QueryPrePoints(int nWndNo, const std::string& strChannelCode)
{
    if (strChannelCode.empty())
        return 0;
    SCommand command;
    command.eKind = EKind::QueryPresets;
    command.strChannel = strChannelCode;
    command.nWndNo = nWndNo;
    return Enqueue(std::move(command));
}

int CPtzService::GotoPrePoint(const std::string& strChannelCode, int nNumber)
{
    // Preset numbers start at 0, so a negative one is refused.
    if (strChannelCode.empty() || nNumber < 0) {
        HOST_LOG_ERROR("PTZ preset refused: channel \"%s\", preset %d", strChannelCode.c_str(), nNumber);
        return 0;
    }
    SCommand command;
    command.eKind = EKind::GotoPreset;
    command.strChannel = strChannelCode;
    command.nValue = nNumber;
    return Enqueue(std::move(command));
}

int CPtzService::AddPrePoint(int nWndNo, const std::string& strChannelCode, const std::string& strName)
{
    if (strChannelCode.empty())
        return 0;
    SCommand command;
    command.eKind = EKind::AddPreset;
    command.strChannel = strChannelCode;
    command.nWndNo = nWndNo;
    command.strName = strName;
    return Enqueue(std::move(command));
}

size_t CPtzService::PendingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dequePending.size();
}

int CPtzService::Enqueue(SCommand command)
{
    // The number is drawn before the lock is taken. Two callers can therefore queue in an order
    // different from their numbers.
    command.nSeq = NextSeq();
    const bool bMovement = command.eKind == EKind::Direction || command.eKind == EKind::Control;
    bool bPost = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bool bReplaced = false;
        if (bMovement) {
            // A queued movement of the same kind and channel is overwritten in place. It keeps its
            // position in the queue but takes the new values and the new sequence number, and the
            // number returned for the overwritten request never gets a notice. For example, the
            // later steps of a drag that arrive while the thread is busy collapse into one entry
            // that holds the last values.
            for (SCommand& pending : m_dequePending) {
                if (pending.eKind == command.eKind && pending.strChannel == command.strChannel) {
                    pending = command; // not sent yet: only the latest wish matters
                    bReplaced = true;
                    break;
                }
            }
        }
        if (!bReplaced) {
            // The cap counts only new entries; a replacement is accepted even while kMaxPending
            // (64) commands wait.
            if (m_dequePending.size() >= kMaxPending) {
                HOST_LOG_ERROR("PTZ request for \"%s\" dropped: %zu requests wait for the platform",
                               command.strChannel.c_str(), m_dequePending.size());
                return 0;
            }
            m_dequePending.push_back(command);
        }
        // m_bDrainPosted stays true while a Drain task is posted or running, so a burst of
        // requests posts one task. Drain clears the flag under the same lock as its empty check,
        // so a command pushed after that check finds the flag false and posts a new task.
        if (!m_bDrainPosted) {
            m_bDrainPosted = true;
            bPost = true;
        }
    }
    // Post runs outside the lock. If the thread refuses the task, everything queued is cleared,
    // including requests from other callers that were already given a number, and this call
    // returns 0.
    if (bPost && !m_thread.Post([this] { Drain(); })) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bDrainPosted = false;
        m_dequePending.clear();
        HOST_LOG_ERROR("PTZ request for \"%s\" dropped: the service is stopping", command.strChannel.c_str());
        return 0;
    }
    return command.nSeq;
}

void CPtzService::Drain()
{
    // Each command is taken under the lock and run without it, so callers can keep queueing while
    // a request waits on the platform.
    for (;;) {
        SCommand command;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_dequePending.empty()) {
                m_bDrainPosted = false;
                return;
            }
            command = std::move(m_dequePending.front());
            m_dequePending.pop_front();
        }
        Execute(command);
    }
}

void CPtzService::Execute(const SCommand& command)
{
    // The session is looked up for each command, so a login or logout between requests is seen by
    // the next one.
    const std::shared_ptr<Orvex::CPlatformSession> pSession = FindSession();
    // A missing or logged-out session is reported to observers as a failure with minus
    // Platform_NotLoggedIn, whatever the kind of request.
    if (!pSession || !pSession->IsLoggedIn()) {
        HOST_LOG_ERROR("PTZ request %d for \"%s\" not sent: not logged in", command.nSeq, command.strChannel.c_str());
        NotifyFailure(command, -Orvex::Platform_NotLoggedIn);
        return;
    }
    switch (command.eKind) {
    case EKind::Direction:
    case EKind::Control: ExecuteMovement(*pSession, command); break;
    case EKind::QueryPresets: ExecuteQuery(*pSession, command); break;
    case EKind::GotoPreset: ExecuteGoto(*pSession, command); break;
    case EKind::AddPreset: ExecuteAdd(*pSession, command); break;
    }
}

// For example, no answer with transport error 7 gives -7. An answer that is not a success, with
// API code 0 and HTTP status 500, gives 500; the same answer with API code 12 gives 12.
int CPtzService::ResultOf(const Orvex::PlatformReply& reply)
{
    if (!reply.HasAnswer())
        return -reply.nError;
    if (reply.IsSuccess())
        return 0;
    return reply.GetApiCode() != 0 ? reply.GetApiCode() : reply.nHttpStatus;
}

void CPtzService::ExecuteMovement(const Orvex::CPlatformSession& session, const SCommand& command)
{
    const bool bDirection = command.eKind == EKind::Direction;
    Json::Value body(Json::objectValue);
    body["channel"] = command.strChannel;
    // Direction commands send their value as "direction" and lens commands as "operation"; both
    // carry stop and speed.
    body[bDirection ? "direction" : "operation"] = command.nValue;
    body["stop"] = command.bStop;
    body["speed"] = command.nSpeed;
    const Orvex::PlatformReply reply = session.Request("POST", bDirection ? kDirectionPath : kControlPath, {},
                                                       Compact(body), true, kRequestTimeoutMs);
    const int nResult = ResultOf(reply);
    // A successful movement sends no notice; only failures reach observers.
    if (nResult == 0)
        return;
    HOST_LOG_ERROR("PTZ %s %d (%s) of \"%s\" failed: %d %s", bDirection ? "direction" : "operation", command.nValue,
                   command.bStop ? "stop" : "start", command.strChannel.c_str(), nResult,
                   reply.HasAnswer() ? reply.GetApiDesc().c_str() : reply.strMessage.c_str());
    // The platform's description goes with the notice only when the platform answered; transport
    // messages stay in the log.
    NotifyFailure(command, nResult, reply.HasAnswer() ? reply.GetApiDesc() : std::string());
}

void CPtzService::NotifyFailure(const SCommand& command, int nResult, const std::string& strReason)
{
    // A movement failure becomes Event_PtzSiteFail, a failed list query Event_PrePointList, and a
    // failed goto or add Event_PrePointResult, each carrying nResult.
    int nEvent = CPtzParam::Event_PtzSiteFail;
    int nParam = command.nValue;
    // Lens operations are offset by kControlParamBase, and that offset value is both the notice's
    // parameter and the repeat filter's key.
    if (command.eKind == EKind::Control)
        nParam = CPtzParam::kControlParamBase + command.nValue;
    else if (command.eKind == EKind::QueryPresets)
        nEvent = CPtzParam::Event_PrePointList;
    else if (command.eKind == EKind::GotoPreset || command.eKind == EKind::AddPreset)
        nEvent = CPtzParam::Event_PrePointResult;
    auto pParam = std::make_shared<CPtzParam>(nEvent, nResult, command.nSeq);
    pParam->SetParam(nParam);
    pParam->SetStop(command.bStop);
    pParam->SetCameraId(command.strChannel);
    pParam->SetReason(strReason);
    // Only movement failures pass through the repeat filter, which records every call it gets. Its
    // verdict goes out through SetEnable, so a held button against a refusing platform gives a
    // first notice and later ones flagged while they fall within kWindow of each other.
    if (nEvent == CPtzParam::Event_PtzSiteFail)
        pParam->SetEnable(m_repeatFilter.IsRepeat(command.strChannel, nParam, nResult, CPtzRepeatFilter::Clock::now()));
    else
        pParam->SetPrePoints(command.nWndNo, CruisePresetInfo_t(), PrePointInfoVec());
    Notify(pParam);
}

void CPtzService::ExecuteQuery(const Orvex::CPlatformSession& session, const SCommand& command)
{
    // The channel goes as a query parameter, and the GET carries no body.
    const Orvex::PlatformReply reply = session.Request("GET", kPresetsPath, {{"channel", command.strChannel}},
                                                       std::string(), true, kRequestTimeoutMs);
    const int nResult = ResultOf(reply);
    CruisePresetInfo_t guard;
    PrePointInfoVec vecPrePoint;
    // A reply that the reader cannot parse counts as a failure even when the platform reported
    // success; the notice then carries minus Platform_BadReply.
    if (nResult != 0 || !CPtzPresetReader::ReadList(reply.GetData(), guard, vecPrePoint)) {
        HOST_LOG_ERROR("PTZ presets of \"%s\" not read: %d", command.strChannel.c_str(), nResult);
        NotifyFailure(command, nResult != 0 ? nResult : -Orvex::Platform_BadReply);
        return;
    }
    auto pParam = std::make_shared<CPtzParam>(CPtzParam::Event_PrePointList, 0, command.nSeq);
    pParam->SetCameraId(command.strChannel);
    pParam->SetPrePoints(command.nWndNo, guard, vecPrePoint);
    HOST_LOG_DEBUG("PTZ presets of \"%s\": %zu", command.strChannel.c_str(), vecPrePoint.size());
    Notify(pParam);
}

void CPtzService::ExecuteGoto(const Orvex::CPlatformSession& session, const SCommand& command)
{
    Json::Value body(Json::objectValue);
    body["channel"] = command.strChannel;
    body["number"] = command.nValue;
    // A goto always produces a result notice with the preset number as its parameter, whether it
    // succeeded or not.
    const Orvex::PlatformReply reply = session.Request("POST", kGotoPath, {}, Compact(body), true, kRequestTimeoutMs);
    const int nResult = ResultOf(reply);
    if (nResult != 0)
        HOST_LOG_ERROR("PTZ preset %d of \"%s\" not reached: %d", command.nValue, command.strChannel.c_str(), nResult);
    auto pParam = std::make_shared<CPtzParam>(CPtzParam::Event_PrePointResult, nResult, command.nSeq);
    pParam->SetParam(command.nValue);
    pParam->SetCameraId(command.strChannel);
    Notify(pParam);
}

void CPtzService::ExecuteAdd(const Orvex::CPlatformSession& session, const SCommand& command)
{
    Json::Value body(Json::objectValue);
    body["channel"] = command.strChannel;
    body["name"] = command.strName;
    const Orvex::PlatformReply reply = session.Request("POST", kPresetsPath, {}, Compact(body), true,
                                                       kRequestTimeoutMs);
    int nResult = ResultOf(reply);
    int nNumber = 0;
    // A success whose body yields no preset number is turned into minus Platform_BadReply.
    if (nResult == 0 && !CPtzPresetReader::ReadAdded(reply.GetData(), nNumber))
        nResult = -Orvex::Platform_BadReply;
    // The result notice goes first, carrying the new number on success and 0 otherwise.
    auto pParam = std::make_shared<CPtzParam>(CPtzParam::Event_PrePointResult, nResult, command.nSeq);
    pParam->SetParam(nResult == 0 ? nNumber : 0);
    pParam->SetCameraId(command.strChannel);
    Notify(pParam);
    if (nResult != 0) {
        HOST_LOG_ERROR("PTZ preset of \"%s\" not kept: %d", command.strChannel.c_str(), nResult);
        return;
    }
    HOST_LOG_INFO("PTZ preset %d of \"%s\" kept", nNumber, command.strChannel.c_str());
    // After a kept preset, the list is read again on this thread with the same sequence number and
    // window. Observers therefore get a preset result and then a preset list, or a list failure,
    // for one request.
    SCommand query = command;
    query.eKind = EKind::QueryPresets;
    ExecuteQuery(session, query);
}

} // namespace Mekan
