#pragma once

#include "CSimOptions.h"
#include "CSimServer.h"

#include <httplib.h>
#include <json/json.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace PyrandelSimTest {

// One in-process simulator on a free loopback port with a temporary data folder, and the
// cpp-httplib clients that talk to it (HTTPS clients trust the simulator's certificate only).
class CSimTestHarness
{
public:
    static constexpr const char* kAdmin = "admin";
    static constexpr const char* kAdminPassword = "admin123";

    // By default the data folder gets a hand-written accounts file with the demo logins in the
    // clear, which skips the slow password hashing; bDemoAccounts leaves the simulator to write
    // its own (hashed) file.
    explicit CSimTestHarness(bool bHttps = true, bool bDemoAccounts = false);
    ~CSimTestHarness();

    // Starts the simulator; false (with the reason in LastError) when it cannot.
    bool Start();
    void Stop();

    PyrandelSim::CSimOptions& Options() { return m_options; }
    PyrandelSim::CSimServer& Server() { return *m_pServer; }
    std::string DataDir() const { return m_dir.path().toStdString(); }
    const std::string& LastError() const { return m_strError; }

    // A new client with a 90 s read time-out (long polls hold up to a minute).
    std::unique_ptr<httplib::ClientImpl> Client() const;

    // Logs in and returns the token; empty on failure (the test then fails on its own checks).
    std::string Login(const std::string& strUser = kAdmin, const std::string& strPassword = kAdminPassword) const;

    httplib::Result Get(const std::string& strPath, const std::string& strToken) const;
    httplib::Result Post(const std::string& strPath, const std::string& strBody,
                         const std::string& strToken = std::string()) const;
    httplib::Result Put(const std::string& strPath, const std::string& strBody, const std::string& strToken) const;

    // Publishes through POST /sim/alarms and returns the first message number (-1 on failure).
    long long Publish(const Json::Value& alarms) const;

    static Json::Value ParseJson(const std::string& strText);
    static std::string Compact(const Json::Value& value);
    // Every byte as %XX: a percent-encoding that changes even a URL-safe token.
    static std::string PercentEncodeAll(const std::string& strText);

private:
    static httplib::Headers TokenHeaders(const std::string& strToken);

    QTemporaryDir m_dir;
    PyrandelSim::CSimOptions m_options;
    std::unique_ptr<PyrandelSim::CSimServer> m_pServer;
    std::string m_strError;
};

} // namespace PyrandelSimTest
