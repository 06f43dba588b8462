/*
 * Serves the simulated platform's PTZ routes over cpp-httplib. Each handler checks the session,
 * parses and validates the JSON body or query, and looks the channel up in the platform catalog.
 * It then passes the request to that channel's CSimPtzHead from the platform's PTZ book. Every
 * failing helper writes the response itself before it returns null or false, so a handler only has
 * to return. Answers go out through CSimHttpApi::SendEnvelope with an HTTP status and a platform
 * code, except /sim/ptz, which skips the session check and answers plain JSON.
 */
#include "CSimPtzApi.h"

#include "CSimHttpApi.h"
#include "CSimJson.h"
#include "CSimPlatform.h"
#include "CSimPtzHead.h"

#include <cmath>

namespace PyrandelSim {

namespace {

// Each error code shares its last three digits with the HTTP status sent beside it: 1400 with 400,
// 1403 with 403, 1404 with 404.
constexpr int kCodeSuccess = 1000;
constexpr int kCodeBadRequest = 1400;
constexpr int kCodeNoPtz = 1403;
constexpr int kCodeNotFound = 1404;
// Counted in bytes, since std::string::size counts bytes and not characters.
constexpr size_t kMaxPresetName = 64;

void SendError(httplib::Response& res, int nStatus, int nCode, const std::string& strDesc)
{
    CSimHttpApi::SendEnvelope(res, nStatus, nCode, strDesc);
}

void SendSuccess(httplib::Response& res, const Json::Value* pData = nullptr)
{
    CSimHttpApi::SendEnvelope(res, 200, kCodeSuccess, "success", pData);
}

// A whole number member within nMin..nMax; false when absent or not such a number.
bool WholeMember(const Json::Value& body, const char* szName, int nMin, int nMax, int& nValue)
{
    // On a const value a missing member reads as null, which is not integral, so an absent member
    // and a wrong type fail alike.
    const Json::Value& value = body[szName];
    // Comparing as the largest integer before the cast keeps values beyond int range from wrapping
    // into the allowed range.
    if (!value.isIntegral() || value.asLargestInt() < nMin || value.asLargestInt() > nMax)
        return false;
    nValue = static_cast<int>(value.asLargestInt());
    return true;
}

double Rounded(double dValue)
{
    // Keeps two decimals for the answer: 12.345678 becomes 1234.5678, rounds to 1235 and comes
    // back as 12.35.
    return std::round(dValue * 100.0) / 100.0;
}

} // namespace

CSimPtzApi::CSimPtzApi(CSimPlatform& platform)
    : m_platform(platform)
{
}

void CSimPtzApi::Register(httplib::Server& server)
{
    using httplib::Request;
    using httplib::Response;
    // Every handler captures this, so the object must outlive the server's use of these routes.
    server.Post("/videoService/ptz/direction", [this](const Request& q, Response& r) { OnDirection(q, r); });
    server.Post("/videoService/ptz/control", [this](const Request& q, Response& r) { OnControl(q, r); });
    server.Get("/videoService/ptz/presets", [this](const Request& q, Response& r) { OnListPresets(q, r); });
    server.Post("/videoService/ptz/presets", [this](const Request& q, Response& r) { OnAddPreset(q, r); });
    server.Post("/videoService/ptz/presets/goto", [this](const Request& q, Response& r) { OnGoToPreset(q, r); });
    // Registered without a session check, unlike the platform routes.
    server.Get("/sim/ptz", [this](const Request& q, Response& r) { OnSimPosition(q, r); });
}

Json::Value CSimPtzApi::Position(const std::string& strChannel, const CSimPtzHead& head)
{
    // View() defaults to the current time, so a moving head reports where it is at this moment.
    const CSimPtzHead::SView view = head.View();
    Json::Value position(Json::objectValue);
    position["channel"] = strChannel;
    position["pan"] = Rounded(view.m_dPan);
    position["tilt"] = Rounded(view.m_dTilt);
    position["zoom"] = Rounded(view.m_dZoom);
    position["moving"] = view.m_bMoving;
    return position;
}

std::shared_ptr<CSimPtzHead> CSimPtzApi::HeadOf(const std::string& strChannel, httplib::Response& res)
{
    // The catalog is asked first, so an unknown code answers 404 before PTZ support is looked at.
    const CSimDeviceCatalog::SChannel* pChannel = m_platform.Catalog().FindChannel(strChannel);
    if (!pChannel) {
        SendError(res, 404, kCodeNotFound, "unknown channel");
        return nullptr;
    }
    if (!pChannel->m_bPtz) {
        SendError(res, 403, kCodeNoPtz, "the channel has no PTZ");
        return nullptr;
    }
    // Head() creates the head on first use, so a PTZ channel always yields one here.
    return m_platform.Ptz().Head(strChannel);
}

std::shared_ptr<CSimPtzHead> CSimPtzApi::HeadOfBody(const httplib::Request& req, httplib::Response& res,
                                                    Json::Value& body)
{
    if (!CSimHttpApi::CheckSession(m_platform.Sessions(), req, res))
        return nullptr;
    std::string strError;
    if (!CSimJson::Parse(req.body, body, strError)) {
        SendError(res, 400, kCodeBadRequest, "malformed JSON body: " + strError);
        return nullptr;
    }
    // An empty channel code is refused here as 400 instead of being looked up.
    if (!body.isObject() || !body["channel"].isString() || body["channel"].asString().empty()) {
        SendError(res, 400, kCodeBadRequest, "the body needs a channel");
        return nullptr;
    }
    return HeadOf(body["channel"].asString(), res);
}

bool CSimPtzApi::ReadStopAndSpeed(const Json::Value& body, httplib::Response& res, bool& bStop, int& nSpeed)
{
    // Both members are required even for a stop, which must still carry a valid speed.
    if (!body["stop"].isBool() || !WholeMember(body, "speed", 1, 8, nSpeed)) {
        SendError(res, 400, kCodeBadRequest, "stop must be true or false and speed a whole number from 1 to 8");
        return false;
    }
    bStop = body["stop"].asBool();
    return true;
}

void CSimPtzApi::OnDirection(const httplib::Request& req, httplib::Response& res)
{
    Json::Value body;
    const std::shared_ptr<CSimPtzHead> pHead = HeadOfBody(req, res, body);
    bool bStop = false;
    int nSpeed = 0;
    int nDirection = 0;
    // The short circuit means ReadStopAndSpeed runs only when HeadOfBody succeeded, so no response
    // is written twice.
    if (!pHead || !ReadStopAndSpeed(body, res, bStop, nSpeed))
        return;
    if (!WholeMember(body, "direction", 1, 8, nDirection)) {
        SendError(res, 400, kCodeBadRequest, "direction must be a whole number from 1 to 8");
        return;
    }
    // The ranges checked above match the head's own, so its result needs no test.
    pHead->Direction(nDirection, bStop, nSpeed);
    SendSuccess(res);
}

void CSimPtzApi::OnControl(const httplib::Request& req, httplib::Response& res)
{
    Json::Value body;
    const std::shared_ptr<CSimPtzHead> pHead = HeadOfBody(req, res, body);
    bool bStop = false;
    int nSpeed = 0;
    int nOperation = -1;
    if (!pHead || !ReadStopAndSpeed(body, res, bStop, nSpeed))
        return;
    // The range 0..3 admits 1 and 2, which Zoom refuses with false, so all three share one 400
    // answer.
    if (!WholeMember(body, "operation", 0, 3, nOperation) || !pHead->Zoom(nOperation, bStop, nSpeed)) {
        SendError(res, 400, kCodeBadRequest, "operation must be 0 (zoom in) or 3 (zoom out)");
        return;
    }
    SendSuccess(res);
}

void CSimPtzApi::OnListPresets(const httplib::Request& req, httplib::Response& res)
{
    if (!CSimHttpApi::CheckSession(m_platform.Sessions(), req, res))
        return;
    // Checked before HeadOf, so a missing parameter answers 400 and not a 404 for the empty code.
    if (req.get_param_value("channel").empty()) {
        SendError(res, 400, kCodeBadRequest, "query parameter channel is missing");
        return;
    }
    const std::shared_ptr<CSimPtzHead> pHead = HeadOf(req.get_param_value("channel"), res);
    if (!pHead)
        return;
    // Guard and list are read under separate locks; the list comes from every stored entry, the
    // guard's included.
    const CSimPtzHead::SPreset guard = pHead->Guard();
    Json::Value data(Json::objectValue);
    data["guard"]["number"] = guard.m_nNumber;
    data["guard"]["name"] = guard.m_strName;
    data["presets"] = Json::Value(Json::arrayValue);
    for (const CSimPtzHead::SPreset& preset : pHead->Presets()) {
        Json::Value entry(Json::objectValue);
        entry["number"] = preset.m_nNumber;
        entry["name"] = preset.m_strName;
        data["presets"].append(entry);
    }
    SendSuccess(res, &data);
}

void CSimPtzApi::OnAddPreset(const httplib::Request& req, httplib::Response& res)
{
    Json::Value body;
    const std::shared_ptr<CSimPtzHead> pHead = HeadOfBody(req, res, body);
    if (!pHead)
        return;
    const Json::Value& name = body["name"];
    // An absent or null name is allowed and passes on as the empty string, which the head replaces
    // with "Preset N".
    if (!name.isNull() && (!name.isString() || name.asString().size() > kMaxPresetName)) {
        SendError(res, 400, kCodeBadRequest, "name must be a text of at most 64 bytes");
        return;
    }
    const int nNumber = pHead->AddPreset(name.isString() ? name.asString() : std::string());
    if (nNumber < 0) {
        // Reached when numbers 1 to kMaxPresets are all used; with the guard on 1, that is after
        // 254 added presets.
        SendError(res, 409, 1409, "every preset number is taken");
        return;
    }
    Json::Value data(Json::objectValue);
    data["number"] = nNumber;
    SendSuccess(res, &data);
}

void CSimPtzApi::OnGoToPreset(const httplib::Request& req, httplib::Response& res)
{
    Json::Value body;
    const std::shared_ptr<CSimPtzHead> pHead = HeadOfBody(req, res, body);
    if (!pHead)
        return;
    int nNumber = 0;
    // Zero passes this range check, but the head numbers presets from 1, so it ends as 404 below.
    if (!WholeMember(body, "number", 0, CSimPtzHead::kMaxPresets, nNumber)) {
        SendError(res, 400, kCodeBadRequest, "number must be a whole number from 0 to 255");
        return;
    }
    // Going to a preset also stops any pan, tilt or zoom in progress.
    if (!pHead->GoToPreset(nNumber)) {
        SendError(res, 404, kCodeNotFound, "unknown preset");
        return;
    }
    SendSuccess(res);
}

void CSimPtzApi::OnSimPosition(const httplib::Request& req, httplib::Response& res)
{
    Json::Value cameras(Json::arrayValue);
    const std::string strOnly = req.get_param_value("channel");
    for (const CSimDeviceCatalog::SChannel& channel : m_platform.Catalog().Channels()) {
        // Only PTZ channels are listed, so a filter naming an unknown or non-PTZ code yields no
        // cameras.
        if (!channel.m_bPtz || (!strOnly.empty() && channel.m_strCode != strOnly))
            continue;
        // Head() creates a head for each listed camera, so reading positions also makes the heads.
        cameras.append(Position(channel.m_strCode, *m_platform.Ptz().Head(channel.m_strCode)));
    }
    // Only a filtered query can answer 404; without a filter an empty list is still 200.
    if (!strOnly.empty() && cameras.empty()) {
        SendError(res, 404, kCodeNotFound, "no PTZ camera with that channel");
        return;
    }
    Json::Value body(Json::objectValue);
    body["cameras"] = cameras;
    CSimHttpApi::SendJson(res, 200, body);
}

} // namespace PyrandelSim
