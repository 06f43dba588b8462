#pragma once

#include "CSimViewBook.h"

#include <httplib.h>
#include <json/json.h>

namespace PyrandelSim {

class CSimPlatform;

// Saved views (token required):
//   GET  /videoService/views/tree   {"nodes": [Node...]}
//   GET  /videoService/views/ID     one view; 404/1404 for an unknown id
//   POST /videoService/views        {"folderId","name","split","cells"} -> {"id"}; 409/1409 when the folder
//                                   holds a view of that name, 404/1404 for an unknown folder, 400/1400 for a
//                                   malformed view
// and, for tests and scripts, without token: GET /sim/views, every view stored. Handlers run on the
// server's worker threads.
class CSimViewsApi
{
public:
    // Longest view name accepted, in bytes of UTF-8.
    static constexpr size_t kMaxNameBytes = 128;

    explicit CSimViewsApi(CSimPlatform& platform);

    // Adds the routes; call before any catch-all route is registered.
    void Register(httplib::Server& server);

    CSimViewBook& Views() { return m_book; }

private:
    void OnTree(const httplib::Request& req, httplib::Response& res);
    void OnView(const httplib::Request& req, httplib::Response& res);
    void OnAdd(const httplib::Request& req, httplib::Response& res);
    void OnSimViews(const httplib::Request& req, httplib::Response& res);

    // The body's cells; false with the reason when one is malformed.
    static bool ReadCells(const Json::Value& cells, int nSplit, std::vector<CSimViewBook::SCell>& vecCell,
                          std::string& strError);
    static bool IsAcceptableName(const std::string& strName);

    CSimPlatform& m_platform;
    CSimViewBook m_book;
};

} // namespace PyrandelSim
