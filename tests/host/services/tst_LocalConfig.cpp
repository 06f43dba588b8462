/*
 * Checks how the host reads its configuration and platform address. The cases cover the INI
 * reader's rules and how Localcfg.ini's [Https] section picks the session scheme and CA file. They
 * also check which server strings parse as host and port, the lookup of live sessions by id,
 * percent encoding, and tolerant reading of the reply envelope. The base settings store must
 * persist across managers and announce changes from a thread other than the caller's. Damaged or
 * oversized LocalConfig.ini files must fall back to defaults, with unreadable ones renamed to
 * LocalConfig.ini.bad.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <QFile>
#include <QTemporaryDir>

#include "common/CIniFile.h"
#include "common/CIniFileCache.h"
#include "orvex/CPlatformSession.h"
#include "setrix/CGeneralConfigParam.h"
#include "setrix/CLocalConfigManager.h"

namespace {

using namespace std::chrono_literals;

// Written in binary mode so carriage returns and raw control bytes reach the file unchanged.
void WriteFile(const QString& strPath, const std::string& strText)
{
    std::ofstream file(strPath.toStdString(), std::ios::binary);
    file << strText;
}

TEST(IniFile, ReadsSectionsKeysAndValuesLikeTheClient)
{
    Common::CIniFile ini;
    // The text exercises each rule at once: a leading UTF-8 byte order mark, ';' and '#' comments,
    // a key before any section, CRLF endings, spaces around key and value, a duplicate key, a
    // quoted value, a second '=' inside a value and an empty value.
    ini.LoadText("\xEF\xBB\xBF; comment\n"
                 "orphan=1\n"
                 "[Https]\r\n"
                 "  Enable = 0 \r\n"
                 "caFile=\"certs\\my ca,1.pem\"\n"
                 "enable=1\n"
                 "# other comment\n"
                 "[Other]\n"
                 "key=a=b\n"
                 "empty=\n");
    // Section and key names match regardless of case.
    EXPECT_TRUE(ini.Contains("https", "ENABLE"));
    EXPECT_EQ(ini.Value("HTTPS", "enable"), "0");                  // first occurrence wins
    EXPECT_EQ(ini.Value("Https", "caFile"), "certs\\my ca,1.pem"); // quotes gone, commas kept
    EXPECT_EQ(ini.Value("Other", "key"), "a=b");
    EXPECT_TRUE(ini.Contains("Other", "empty"));
    // An empty value counts as present, so the default is not used; the default applies only to a
    // missing key.
    EXPECT_EQ(ini.Value("Other", "empty", "dflt"), "");
    EXPECT_EQ(ini.Value("", "orphan"), "1"); // before the first section
    EXPECT_EQ(ini.Value("Other", "missing", "dflt"), "dflt");
    // Loading a path that does not exist reports failure instead of yielding an empty file.
    EXPECT_FALSE(ini.Load("/nonexistent/Localcfg.ini"));
}

// One row of the scheme table: the Localcfg.ini text to write, the expected scheme, and the
// expected CA file.
struct SchemeCase
{
    const char* pName;
    const char* pIni; // nullptr: no Localcfg.ini at all
    bool bHttps;
    // A suffix starting with '/' must equal the whole CA path; any other suffix is expected
    // relative to the work directory, for example "certs/ca.pem" becomes "<dir>/certs/ca.pem".
    const char* pCaFileSuffix; // expected end of GetCaFile(), "" for none
};

class PlatformSessionConfig : public testing::TestWithParam<SchemeCase>
{};

TEST_P(PlatformSessionConfig, SchemeAndCaFileFollowLocalcfg)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (GetParam().pIni != nullptr)
        WriteFile(dir.filePath("Localcfg.ini"), GetParam().pIni);
    Orvex::CPlatformSession::Options options;
    options.strWorkDir = dir.path().toStdString();
    auto pSession = Orvex::CPlatformSession::Create("127.0.0.1:8443", options);
    EXPECT_EQ(pSession->IsHttps(), GetParam().bHttps);
    // The base URL is the scheme, "://", and the server string as given.
    EXPECT_EQ(pSession->GetBaseUrl(), std::string(GetParam().bHttps ? "https" : "http") + "://127.0.0.1:8443");
    const std::string strSuffix = GetParam().pCaFileSuffix;
    if (strSuffix.empty()) {
        EXPECT_EQ(pSession->GetCaFile(), "");
    } else if (strSuffix.front() == '/') {
        EXPECT_EQ(pSession->GetCaFile(), strSuffix);
    } else {
        EXPECT_EQ(pSession->GetCaFile(), dir.path().toStdString() + "/" + strSuffix);
    }
}

// Per the table, https is used when the file, section or key is missing, and when enable is
// exactly "1"; "0", "2", "true" and an empty value all select http. Section and key names match
// regardless of case.
INSTANTIATE_TEST_SUITE_P(
    Table, PlatformSessionConfig,
    testing::Values(SchemeCase{"NoFile", nullptr, true, ""},
                    SchemeCase{"NoKey", "[Https]\ncaFile=ca.pem\n", true, "ca.pem"},
                    SchemeCase{"EnableOne", "[Https]\nenable=1\n", true, ""},
                    SchemeCase{"EnableZero", "[Https]\nenable=0\n", false, ""},
                    SchemeCase{"EnableTwo", "[Https]\nenable=2\n", false, ""},
                    SchemeCase{"EnableWord", "[Https]\nenable=true\n", false, ""},
                    SchemeCase{"EnableEmpty", "[Https]\nenable=\n", false, ""},
                    SchemeCase{"OtherSection", "[Http]\nenable=0\n", true, ""},
                    SchemeCase{"AbsoluteCa", "[Https]\nenable=1\ncaFile=/etc/pyrandel/ca.pem\n", true,
                               "/etc/pyrandel/ca.pem"},
                    SchemeCase{"RelativeCa", "[HTTPS]\nENABLE = 1\ncafile = certs/ca.pem\n", true, "certs/ca.pem"}),
    [](const testing::TestParamInfo<SchemeCase>& paramInfo) { return std::string(paramInfo.param.pName); });

// Only host:port is accepted. Surrounding spaces are trimmed, IPv6 hosts are bracketed and stored
// without brackets, and the port must lie in 1..65535; spaces, '@', '/', extra colons and
// non-digit ports are refused.
TEST(PlatformSessionAddress, AcceptsHostColonPortOnly)
{
    struct Case
    {
        const char* pServer;
        bool bValid;
        const char* pHost;
        int nPort;
    };
    const Case cases[] = {
        {"127.0.0.1:8443", true, "127.0.0.1", 8443},
        {" platform.example:443 ", true, "platform.example", 443},
        {"[::1]:8443", true, "::1", 8443},
        {"", false, "", 0},
        {"127.0.0.1", false, "", 0},
        {":8443", false, "", 0},
        {"host:", false, "", 0},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:80:90", false, "", 0},
        {"ho st:80", false, "", 0},
        {"user@host:80", false, "", 0},
        {"host/path:80", false, "", 0},
        {"host:8o", false, "", 0},
        {"[::1]8443", false, "", 0},
        {"[::1:8443", false, "", 0},
    };
    for (const Case& c : cases) {
        auto pSession = Orvex::CPlatformSession::Create(c.pServer);
        EXPECT_EQ(pSession->IsAddressValid(), c.bValid) << c.pServer;
        if (c.bValid) {
            EXPECT_EQ(pSession->GetHost(), c.pHost);
            EXPECT_EQ(pSession->GetPort(), c.nPort);
        } else {
            std::string strMessage;
            // An invalid address fails Login with Platform_BadAddress and a message, and any
            // Request with the same error, before any connection is tried.
            EXPECT_EQ(pSession->Login("admin", "admin123", &strMessage), Orvex::Platform_BadAddress) << c.pServer;
            EXPECT_FALSE(strMessage.empty());
            EXPECT_EQ(pSession->Request("GET", "/x").nError, Orvex::Platform_BadAddress);
        }
    }
}

// Each session gets a distinct positive id, and Find returns the same shared pointer while a
// session lives. Once its last owner releases it, Find gives null, and id 0 is never found.
TEST(PlatformSessionAddress, SessionsAreFoundByIdWhileTheyLive)
{
    auto pFirst = Orvex::CPlatformSession::Create("127.0.0.1:1");
    auto pSecond = Orvex::CPlatformSession::Create("127.0.0.1:2");
    EXPECT_NE(pFirst->GetSessionId(), pSecond->GetSessionId());
    EXPECT_GT(pFirst->GetSessionId(), 0);
    EXPECT_EQ(Orvex::CPlatformSession::Find(pSecond->GetSessionId()), pSecond);
    const int nId = pFirst->GetSessionId();
    pFirst.reset();
    EXPECT_EQ(Orvex::CPlatformSession::Find(nId), nullptr);
    EXPECT_EQ(Orvex::CPlatformSession::Find(0), nullptr);
}

// Without a login, Request fails with Platform_NotLoggedIn and Reauthorize has nothing to renew.
TEST(PlatformSessionAddress, RequestsNeedALogin)
{
    auto pSession = Orvex::CPlatformSession::Create("127.0.0.1:1");
    const Orvex::PlatformReply reply = pSession->Request("GET", "/videoService/devices/tree");
    EXPECT_EQ(reply.nError, Orvex::Platform_NotLoggedIn);
    EXPECT_FALSE(pSession->IsLoggedIn());
    EXPECT_EQ(pSession->Reauthorize(), Orvex::Platform_NotLoggedIn);
}

// Letters, digits and "-._~" stay as they are; each other byte becomes '%' and two uppercase hex
// digits, so a three-byte UTF-8 character gives three escapes and '+' gives %2B. BuildQuery
// encodes values, joins pairs with '&', and returns an empty string for no pairs.
TEST(PlatformSessionEncoding, PercentEncodesEverythingButUnreserved)
{
    EXPECT_EQ(Orvex::CPlatformSession::PercentEncode("aZ09-._~"), "aZ09-._~");
    EXPECT_EQ(Orvex::CPlatformSession::PercentEncode("a b&c=d/e?f%"), "a%20b%26c%3Dd%2Fe%3Ff%25");
    EXPECT_EQ(Orvex::CPlatformSession::PercentEncode("\xE6\xB8\xA9+"), "%E6%B8%A9%2B");
    EXPECT_EQ(Orvex::CPlatformSession::BuildQuery({{"alarmCode", "A 1&x"}, {"n", "2"}}), "alarmCode=A%201%26x&n=2");
    EXPECT_EQ(Orvex::CPlatformSession::BuildQuery({}), "");
}

// IsSuccess holds here with HTTP 200 and code 1000. Code and desc are read only when of the
// expected JSON type, else they give 0 and "". A body that is no object gives code 0 and a null
// data member.
TEST(PlatformReplyEnvelope, ReadsMembersAndToleratesWrongTypes)
{
    Orvex::PlatformReply reply;
    reply.nHttpStatus = 200;
    reply.jsonBody["code"] = 1000;
    reply.jsonBody["desc"] = "ok";
    reply.jsonBody["data"]["x"] = 1;
    EXPECT_TRUE(reply.IsSuccess());
    EXPECT_EQ(reply.GetApiDesc(), "ok");
    EXPECT_EQ(reply.GetData()["x"].asInt(), 1);

    reply.jsonBody["code"] = "1000"; // wrong type reads as 0
    reply.jsonBody["desc"] = 5;
    EXPECT_EQ(reply.GetApiCode(), 0);
    EXPECT_EQ(reply.GetApiDesc(), "");
    EXPECT_FALSE(reply.IsSuccess());

    reply.jsonBody = Json::Value(Json::arrayValue);
    EXPECT_EQ(reply.GetApiCode(), 0);
    EXPECT_TRUE(reply.GetData().isNull());
}

// Counts only general-configuration announcements, keeping the last event type and whether it ran
// on the thread that constructed the observer, which is the test thread.
class RecordingConfigObserver : public Orvex::IObserver
{
public:
    std::atomic<int> nCalls{0};
    std::atomic<int> nEventType{0};
    std::atomic<bool> bOnCallerThread{false};
    std::thread::id idCaller = std::this_thread::get_id();
    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override
    {
        if (pParam->GetBusiness() != Orvex::Business_GeneralConfig)
            return;
        nEventType = pParam->GetEventType();
        bOnCallerThread = std::this_thread::get_id() == idCaller;
        ++nCalls;
    }
};

// The first manager lives in its own scope, so the reopened one below can only see the settings
// through the file in the directory.
TEST(LocalConfig, BaseSettingsPersistAndChangesAreAnnouncedFromAServiceThread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Setrix::BaseSettingInfo info;
    {
        Setrix::CLocalConfigManager manager(dir.path().toStdString());
        ASSERT_NE(manager.GetBaseConfig(), nullptr);
        EXPECT_EQ(manager.GetBaseConfig()->GetBaseSettingInfo(info), 0);
        // A fresh directory yields the default skin.
        EXPECT_EQ(info.strSkin, "default");

        RecordingConfigObserver observer;
        ASSERT_TRUE(manager.GetBaseConfig()->RegisterObserver(&observer));
        info.nLanguage = 2;
        info.bAutoLogin = true;
        info.strSkin = "dark";
        // The change goes through the implementation object, while the observer listens on the
        // interface returned by GetBaseConfig.
        EXPECT_EQ(manager.GetBaseConfigImpl()->SetBaseSettingInfo(info), 0);
        const auto tpDeadline = std::chrono::steady_clock::now() + 30s;
        // The announcement is not delivered inside the setter, so its arrival is polled for up to
        // 30 s.
        while (observer.nCalls == 0 && std::chrono::steady_clock::now() < tpDeadline)
            std::this_thread::sleep_for(5ms);
        EXPECT_EQ(observer.nCalls, 1);
        EXPECT_EQ(observer.nEventType, Setrix::CBaseConfig::kEventBaseSettingChanged);
        // False proves the announcement came from another thread than the one that made the
        // change.
        EXPECT_FALSE(observer.bOnCallerThread);
        EXPECT_TRUE(manager.GetBaseConfig()->UnRegisterObserver(&observer));
    }
    Setrix::CLocalConfigManager reopened(dir.path().toStdString());
    Setrix::BaseSettingInfo loaded;
    reopened.GetBaseConfig()->GetBaseSettingInfo(loaded);
    EXPECT_EQ(loaded.nLanguage, 2);
    EXPECT_TRUE(loaded.bAutoLogin);
    EXPECT_EQ(loaded.strSkin, "dark");
}

TEST(LocalConfig, DamagedFileGivesDefaults)
{
    struct Case
    {
        const char* szName;
        std::string strText;
        bool bSetAside;
    };
    // Unusable values give defaults and leave the file in place; a file holding binary bytes gives
    // defaults and is renamed to LocalConfig.ini.bad.
    const Case cases[] = {
        {"unusable values", "[BaseSetting]\nlanguage=abc\nskin=\n", false},
        {"binary data", std::string("[BaseSetting]\nlanguage=2\nskin=dark\n\x01\x02garbage"), true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        WriteFile(dir.filePath("LocalConfig.ini"), c.strText);
        Setrix::CLocalConfigManager manager(dir.path().toStdString());
        Setrix::BaseSettingInfo info;
        EXPECT_EQ(manager.GetBaseConfig()->GetBaseSettingInfo(info), 0) << c.szName;
        EXPECT_EQ(info.nLanguage, 0) << c.szName;
        EXPECT_EQ(info.strSkin, "default") << c.szName;
        EXPECT_EQ(QFile::exists(dir.filePath("LocalConfig.ini.bad")), c.bSetAside) << c.szName;
    }
}

TEST(LocalConfig, OversizedFileIsSetAsideNotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The semicolon comment run alone reaches kMaxFileBytes, so with the settings lines ahead of
    // it the file is over the limit; it must be renamed to .bad without its settings being read,
    // leaving defaults and no LocalConfig.ini.
    WriteFile(dir.filePath("LocalConfig.ini"),
              "[BaseSetting]\nlanguage=2\nskin=dark\n" + std::string(Common::CIniFileCache::kMaxFileBytes, ';'));
    Setrix::CLocalConfigManager manager(dir.path().toStdString());
    Setrix::BaseSettingInfo info;
    EXPECT_EQ(manager.GetBaseConfig()->GetBaseSettingInfo(info), 0);
    EXPECT_EQ(info.nLanguage, 0);
    EXPECT_EQ(info.strSkin, "default");
    EXPECT_TRUE(QFile::exists(dir.filePath("LocalConfig.ini.bad")));
    EXPECT_FALSE(QFile::exists(dir.filePath("LocalConfig.ini")));
}

} // namespace
