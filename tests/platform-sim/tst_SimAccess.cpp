// Login, tokens and TLS: who may use the simulated platform.
#include "CSimTestHarness.h"

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <memory>

using PyrandelSimTest::CSimTestHarness;

namespace {

// One row of the login table: the JSON body to post, the HTTP status and body code expected, and
// the user id expected on a successful login. The generator at the end of INSTANTIATE_TEST_SUITE_P
// turns m_szName into the row's test name.
struct SLoginCase
{
    const char* m_szName;
    std::string m_strBody;
    int m_nStatus;
    int m_nCode;
    // Left empty on rows that must fail; it is only read when m_nCode is 1000.
    const char* m_szUserId; // expected on success
};

// One server for the whole table: it writes its own hashed demo accounts, as a first start does.
class LoginTest : public ::testing::TestWithParam<SLoginCase>
{
public:
    // Builds the one harness before any row runs. Both true arguments go to CSimTestHarness's
    // constructor as they stand, and Start must succeed, reporting LastError if it does not.
    static void SetUpTestSuite()
    {
        s_pHarness = std::make_unique<CSimTestHarness>(true, true);
        ASSERT_TRUE(s_pHarness->Start()) << s_pHarness->LastError();
    }
    // Drops the shared harness once the last row has run.
    static void TearDownTestSuite() { s_pHarness.reset(); }

protected:
    // Static, so every row talks to the same server. As a static data member it is defined once at
    // namespace scope just below.
    static std::unique_ptr<CSimTestHarness> s_pHarness;
};
std::unique_ptr<CSimTestHarness> LoginTest::s_pHarness;

// Each row posts its body and checks the status, the JSON content type and the body code. On code
// 1000 it also checks the returned user and token, and proves that the token opens an endpoint
// that needs one.
TEST_P(LoginTest, AnswersPerCredentials)
{
    const SLoginCase& row = GetParam();
    const auto res = s_pHarness->Post("/videoService/accounts/authorize", row.m_strBody);
    // res is false when no HTTP answer came at all; to_string names that transport error.
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, row.m_nStatus);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json;charset=UTF-8");
    const Json::Value body = CSimTestHarness::ParseJson(res->body);
    EXPECT_EQ(body["code"].asInt(), row.m_nCode);
    // desc must be a string on success and on failure.
    EXPECT_TRUE(body["desc"].isString());
    if (row.m_nCode == 1000) {
        const Json::Value& data = body["data"];
        EXPECT_EQ(data["userId"].asString(), row.m_szUserId);
        // The echoed userName must be the one sent, read back by parsing the row's own body:
        // "admin" for the first row.
        EXPECT_EQ(data["userName"].asString(), CSimTestHarness::ParseJson(row.m_strBody)["userName"].asString());
        const std::string strToken = data["token"].asString();
        // At least 32 characters, all hex digits, '-' or '_'. A query string can then carry it
        // without percent-encoding.
        EXPECT_GE(strToken.size(), 32u);
        EXPECT_EQ(strToken.find_first_not_of("0123456789abcdefABCDEF-_"), std::string::npos)
            << "a token must be URL-safe";
        // The token works: with it the device tree answers 200.
        EXPECT_EQ(s_pHarness->Get("/videoService/devices/tree", strToken)->status, 200);
    } else {
        // A refused login leaves out the data member entirely rather than sending an empty one.
        EXPECT_FALSE(body.isMember("data"));
    }
}

// Test names come from m_szName, for example Cases/LoginTest.AnswersPerCredentials/wrongPassword.
// Wrong password, another user's password, unknown user and empty password all give the same
// 401/1003. Bodies that are not a JSON object with string fields give 400/1400.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginTest,
    ::testing::Values(SLoginCase{"admin", R"({"userName":"admin","password":"admin123"})", 200, 1000, "1"},
                      SLoginCase{"operator", R"({"userName":"operator","password":"operator123"})", 200, 1000, "2"},
                      SLoginCase{"wrongPassword", R"({"userName":"admin","password":"admin124"})", 401, 1003, ""},
                      SLoginCase{"passwordOfOtherUser", R"({"userName":"admin","password":"operator123"})", 401, 1003,
                                 ""},
                      SLoginCase{"unknownUser", R"({"userName":"nobody","password":"admin123"})", 401, 1003, ""},
                      SLoginCase{"emptyPassword", R"({"userName":"admin","password":""})", 401, 1003, ""},
                      SLoginCase{"malformedJson", R"({"userName":"admin","password":)", 400, 1400, ""},
                      SLoginCase{"passwordNotString", R"({"userName":"admin","password":123})", 400, 1400, ""},
                      SLoginCase{"notAnObject", R"(["admin","admin123"])", 400, 1400, ""}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.m_szName); });

// Each token test gets a fresh server. SetUp logs in and publishes one empty alarm object, whose
// result must be non-negative. A wrongly accepted token on a message path would then have
// something to return.
class TokenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_harness.Start()) << m_harness.LastError();
        m_strToken = m_harness.Login();
        ASSERT_FALSE(m_strToken.empty());
        ASSERT_GE(m_harness.Publish(Json::Value(Json::objectValue)), 0);
    }

    CSimTestHarness m_harness;
    std::string m_strToken;
};

// Every guarded GET path is tried with three bad tokens: none, a short made-up one, and the real
// token with one character appended. The last one fails any check that only compares a prefix.
// Each must give 401 with code 1004.
TEST_F(TokenTest, MissingOrWrongTokenIsRefusedEverywhere)
{
    const char* aPaths[] = {
        "/videoService/devices/tree",
        "/videoService/eventCenter/messages/subscribeAddress",
        "/videoService/eventCenter/messages/subscribe?type=1&msgId=0&waitSec=0&msgNum=1",
        "/videoService/eventCenter/alarm/messages/getAlarmMessage/alarmCode?alarmCode=ALM-1",
        "/eventManage/alarm/plans/1",
        "/pictures/none.jpg",
    };
    for (const char* szPath : aPaths) {
        for (const std::string& strToken : {std::string(), std::string("0123abcd"), m_strToken + "0"}) {
            // The trace puts the path and the token into any failure message, since all of them
            // share the two lines below.
            SCOPED_TRACE(std::string(szPath) + " token \"" + strToken + "\"");
            const auto res = m_harness.Get(szPath, strToken);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 401);
            EXPECT_EQ(CSimTestHarness::ParseJson(res->body)["code"].asInt(), 1004);
        }
    }
    // The handling PUT is checked on its own, because the loop above only sends GET.
    const auto res = m_harness.Put("/videoService/eventCenter/alarm/messages/ALM-1",
                                   R"({"handleUser":"x","handleMessage":"y","handleStat":2})", "bad");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
    EXPECT_EQ(CSimTestHarness::ParseJson(res->body)["code"].asInt(), 1004);
}

// The plans path must accept the token both as issued and with every byte percent-encoded by
// PercentEncodeAll.
TEST_F(TokenTest, AlarmPlanAcceptsPercentEncodedToken)
{
    for (const std::string& strToken : {m_strToken, CSimTestHarness::PercentEncodeAll(m_strToken)}) {
        SCOPED_TRACE(strToken);
        const auto res = m_harness.Get("/eventManage/alarm/plans/1", strToken);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
}

// A client limited to TLS 1.0 and 1.1 must get no answer. The same client then gets through once
// TLS 1.2 is allowed, so the version alone caused the refusal.
TEST(TlsTest, RefusesTlsOlderThan12)
{
    CSimTestHarness harness;
    ASSERT_TRUE(harness.Start()) << harness.LastError();
    httplib::SSLClient client("127.0.0.1", harness.Server().Port());
    client.set_ca_cert_path(harness.Server().CertificatePath().c_str());
    client.enable_server_certificate_verification(true);
    // Security level 0 lets this client's OpenSSL offer the old versions at all. The refusal then
    // comes from the server, not from the client's own policy.
    SSL_CTX_set_security_level(client.ssl_context(), 0);
    SSL_CTX_set_min_proto_version(client.ssl_context(), TLS1_VERSION);
    SSL_CTX_set_max_proto_version(client.ssl_context(), TLS1_1_VERSION);
    const auto res = client.Post("/videoService/accounts/authorize", R"({"userName":"admin","password":"admin123"})",
                                 "application/json");
    // No response object means the handshake itself failed; an HTTP error status would still give
    // a response.
    EXPECT_FALSE(res);

    // The same client settings with TLS 1.2 allowed get through: the refusal was the version.
    SSL_CTX_set_max_proto_version(client.ssl_context(), TLS1_2_VERSION);
    // The harness's own client can still log in, so the refused handshake did not disturb the
    // server.
    EXPECT_FALSE(harness.Login().empty());
    const auto res12 = client.Post("/videoService/accounts/authorize", R"({"userName":"admin","password":"admin123"})",
                                   "application/json");
    // Same client, same certificate checks, now with TLS 1.2 allowed.
    ASSERT_TRUE(res12) << httplib::to_string(res12.error());
    EXPECT_EQ(res12->status, 200);
}

} // namespace
