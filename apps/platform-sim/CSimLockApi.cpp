/*
 * Serves channel locking: /videoService/media/lock takes the user from the session token, while
 * POST /sim/locks takes it from the body and needs no token; both go through Apply, and GET
 * /sim/locks lists the lock book.
 */
#include "CSimLockApi.h"

#include "CSimHttpApi.h"
#include "CSimJson.h"
#include "CSimPlatform.h"

namespace PyrandelSim {

namespace {

constexpr int kCodeSuccess = 1000;
constexpr int kCodeBadRequest = 1400;
constexpr int kCodeNotFound = 1404;
constexpr int kCodeHeld = 1409;

} // namespace

CSimLockApi::CSimLockApi(CSimPlatform& platform)
    : m_platform(platform)
{
}

void CSimLockApi::Register(httplib::Server& server)
{
    using httplib::Request;
    using httplib::Response;
    server.Post("/videoService/media/lock", [this](const Request& q, Response& r) { OnLock(q, r); });
    server.Get("/sim/locks", [this](const Request& q, Response& r) { OnSimList(q, r); });
    server.Post("/sim/locks", [this](const Request& q, Response& r) { OnSimLock(q, r); });
}

void CSimLockApi::OnLock(const httplib::Request& req, httplib::Response& res)
{
    std::string strUser;
    if (!CSimHttpApi::CheckSession(m_platform.Sessions(), req, res, false, &strUser))
        return;
    // The session's user name is passed, so any user field in the body is ignored on this route.
    Apply(req, res, &strUser);
}

void CSimLockApi::OnSimLock(const httplib::Request& req, httplib::Response& res)
{
    Apply(req, res, nullptr);
}

void CSimLockApi::OnSimList(const httplib::Request&, httplib::Response& res)
{
    CSimHttpApi::SendJson(res, 200, m_platform.Locks().List());
}

void CSimLockApi::Apply(const httplib::Request& req, httplib::Response& res, const std::string* pSessionUser)
{
    Json::Value body;
    std::string strError;
    if (!CSimJson::Parse(req.body, body, strError)) {
        CSimHttpApi::SendEnvelope(res, 400, kCodeBadRequest, "malformed JSON body: " + strError);
        return;
    }
    if (!body.isObject() || !body["channel"].isString() || body["channel"].asString().empty()
        || !body["lock"].isBool()) {
        CSimHttpApi::SendEnvelope(res, 400, kCodeBadRequest, "the body needs a channel and lock true or false");
        return;
    }
    // Only the /sim route, which has no session, needs a non-empty user in the body.
    if (!pSessionUser && (!body["user"].isString() || body["user"].asString().empty())) {
        CSimHttpApi::SendEnvelope(res, 400, kCodeBadRequest, "the body needs the user to lock as");
        return;
    }
    const std::string strChannel = body["channel"].asString();
    const std::string strUser = pSessionUser ? *pSessionUser : body["user"].asString();
    const bool bLock = body["lock"].asBool();
    // An unknown channel is refused with 404 before Locks() is called.
    if (!m_platform.Catalog().FindChannel(strChannel)) {
        CSimHttpApi::SendEnvelope(res, 404, kCodeNotFound, "unknown channel");
        return;
    }
    // Only HeldByOther is refused, with 409/1409; any other result of Lock answers 200/1000.
    if (m_platform.Locks().Lock(strChannel, strUser, bLock) == CSimLockBook::EResult::HeldByOther) {
        CSimHttpApi::SendEnvelope(res, 409, kCodeHeld, "locked by another user");
        return;
    }
    CSimHttpApi::SendEnvelope(res, 200, kCodeSuccess, "success");
}

} // namespace PyrandelSim
