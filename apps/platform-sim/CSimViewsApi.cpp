/*
 * Serves the saved-views HTTP routes over one CSimViewBook: the folder tree, one view, saving a
 * view, and an unauthenticated dump of all views. The /videoService handlers check the session
 * first and answer in the platform envelope, pairing an HTTP status with a code of its own (400
 * with 1400, 404 with 1404). Saving validates the body in a fixed order, JSON, folder id, name,
 * split, cells, reporting the first failure as 400, and only then lets the book decide on 404 or
 * 409.
 */
#include "CSimViewsApi.h"

#include "CSimHttpApi.h"
#include "CSimJson.h"
#include "CSimPlatform.h"

#include <algorithm>
#include <set>

namespace PyrandelSim {

namespace {

constexpr int kCodeSuccess = 1000;
constexpr int kCodeBadRequest = 1400;
constexpr int kCodeNotFound = 1404;
constexpr int kCodeConflict = 1409;
// Equal to the largest split, so an oversized array is refused before any cell is read.
constexpr int kMaxCells = 64;

void SendBad(httplib::Response& res, const std::string& strDesc)
{
    CSimHttpApi::SendEnvelope(res, 400, kCodeBadRequest, strDesc);
}

// The window divisions a view may have; any other split, such as 2 or 12, is refused.
bool IsDivision(int nSplit)
{
    static const int s_aDivision[] = {1, 4, 6, 8, 9, 13, 16, 20, 25, 36, 64};
    return std::find(std::begin(s_aDivision), std::end(s_aDivision), nSplit) != std::end(s_aDivision);
}

} // namespace

CSimViewsApi::CSimViewsApi(CSimPlatform& platform)
    : m_platform(platform)
{
}

void CSimViewsApi::Register(httplib::Server& server)
{
    using httplib::Request;
    using httplib::Response;
    // The tree before the view pattern, which would take "tree" for an id.
    server.Get("/videoService/views/tree", [this](const Request& q, Response& r) { OnTree(q, r); });
    // [^/]+ takes exactly one path segment, which OnView reads back as matches[1].
    server.Get(R"(/videoService/views/([^/]+))", [this](const Request& q, Response& r) { OnView(q, r); });
    server.Post("/videoService/views", [this](const Request& q, Response& r) { OnAdd(q, r); });
    server.Get("/sim/views", [this](const Request& q, Response& r) { OnSimViews(q, r); });
}

void CSimViewsApi::OnTree(const httplib::Request& req, httplib::Response& res)
{
    if (!CSimHttpApi::CheckSession(m_platform.Sessions(), req, res))
        return;
    const Json::Value tree = m_book.TreeJson();
    CSimHttpApi::SendEnvelope(res, 200, kCodeSuccess, "success", &tree);
}

void CSimViewsApi::OnView(const httplib::Request& req, httplib::Response& res)
{
    if (!CSimHttpApi::CheckSession(m_platform.Sessions(), req, res))
        return;
    Json::Value view;
    // An id naming a folder, such as F1, also answers 404, since FindView accepts only views.
    if (req.matches.size() < 2 || !m_book.FindView(req.matches[1].str(), view)) {
        CSimHttpApi::SendEnvelope(res, 404, kCodeNotFound, "unknown view");
        return;
    }
    CSimHttpApi::SendEnvelope(res, 200, kCodeSuccess, "success", &view);
}

// Counts bytes, so a multi-byte UTF-8 character uses several of kMaxNameBytes; bytes of 0x80 and
// above pass, while tabs, newlines and DEL fail. "  " is refused as all blanks, but " a" is kept
// as given.
bool CSimViewsApi::IsAcceptableName(const std::string& strName)
{
    if (strName.empty() || strName.size() > kMaxNameBytes)
        return false;
    if (strName.find_first_not_of(' ') == std::string::npos)
        return false;
    return std::none_of(strName.begin(), strName.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

bool CSimViewsApi::ReadCells(const Json::Value& cells, int nSplit, std::vector<CSimViewBook::SCell>& vecCell,
                             std::string& strError)
{
    // A missing or null cells member fails here too, while an empty array passes and saves a view
    // with no channels.
    if (!cells.isArray() || cells.size() > static_cast<Json::ArrayIndex>(kMaxCells)) {
        strError = "cells must be an array of at most 64 cells";
        return false;
    }
    std::set<int> setIndex;
    for (Json::ArrayIndex n = 0; n < cells.size(); ++n) {
        const Json::Value& cell = cells[n];
        const std::string strWhere = "cell #" + std::to_string(n);
        // The bound follows the split: with split 4 only indexes 0 to 3 pass. Cells need not fill
        // every index.
        if (!cell.isObject() || !cell["index"].isInt() || cell["index"].asInt() < 0
            || cell["index"].asInt() >= nSplit) {
            strError = strWhere + ": index must be a whole number below the split";
            return false;
        }
        if (!cell["channel"].isString() || cell["channel"].asString().empty()) {
            strError = strWhere + ": channel must be a non-empty string";
            return false;
        }
        // An absent streamType counts as 1, the same default SCell has; any other non-integer
        // value fails.
        const Json::Value& stream = cell.get("streamType", 1);
        if (!stream.isInt() || stream.asInt() < 1 || stream.asInt() > 3) {
            strError = strWhere + ": streamType must be 1, 2 or 3";
            return false;
        }
        if (!setIndex.insert(cell["index"].asInt()).second) {
            strError = strWhere + ": the index is used twice";
            return false;
        }
        vecCell.push_back({cell["index"].asInt(), cell["channel"].asString(), stream.asInt()});
    }
    return true;
}

void CSimViewsApi::OnAdd(const httplib::Request& req, httplib::Response& res)
{
    if (!CSimHttpApi::CheckSession(m_platform.Sessions(), req, res))
        return;
    Json::Value body;
    std::string strError;
    if (!CSimJson::Parse(req.body, body, strError)) {
        SendBad(res, "malformed JSON body: " + strError);
        return;
    }
    if (!body.isObject() || !body["folderId"].isString() || body["folderId"].asString().empty()) {
        SendBad(res, "the body needs a folderId");
        return;
    }
    if (!body["name"].isString() || !IsAcceptableName(body["name"].asString())) {
        SendBad(res, "name must be 1 to 128 bytes, not only blanks, without control characters");
        return;
    }
    // Checked before the cells, since ReadCells needs the split to bound each index.
    if (!body["split"].isInt() || !IsDivision(body["split"].asInt())) {
        SendBad(res, "split must be one of 1, 4, 6, 8, 9, 13, 16, 20, 25, 36, 64");
        return;
    }
    std::vector<CSimViewBook::SCell> vecCell;
    if (!ReadCells(body["cells"], body["split"].asInt(), vecCell, strError)) {
        SendBad(res, strError);
        return;
    }
    std::string strId;
    // The book repeats the folder check under its lock, so a folderId that names a view gets 404
    // "unknown folder".
    switch (m_book.Add(body["folderId"].asString(), body["name"].asString(), body["split"].asInt(), vecCell, strId)) {
    case CSimViewBook::NameExists:
        CSimHttpApi::SendEnvelope(res, 409, kCodeConflict, "a view of that name exists in the folder");
        return;
    case CSimViewBook::UnknownFolder: CSimHttpApi::SendEnvelope(res, 404, kCodeNotFound, "unknown folder"); return;
    case CSimViewBook::Added: break;
    }
    Json::Value data(Json::objectValue);
    data["id"] = strId;
    CSimHttpApi::SendEnvelope(res, 200, kCodeSuccess, "success", &data);
}

// No session check and no envelope: the bare {"views": [...]} object, for tests and scripts.
void CSimViewsApi::OnSimViews(const httplib::Request&, httplib::Response& res)
{
    CSimHttpApi::SendJson(res, 200, m_book.ViewsJson());
}

} // namespace PyrandelSim
