// DataPassThroughJson against a platform with canned answers: how answers map into the response head,
// what the request looks like on the wire, which calls are refused before anything is sent, and the
// module's error rule (CRestMessageCall) for answers the simulator never gives.
#include <gtest/gtest.h>

#include <boost/thread/mutex.hpp>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CCannedPlatform.h"
#include "CPlainHttpSession.h"
#include "RawExchange.h"
#include "orvex/CHeadParamList.h"
#include "orvex/RestCodec.h"
#include "ui/CRestMessageCall.h"
#include "ui/RuvenaVSLAlarmMessages.h"

using namespace Orvex;
using RestCodecTest::CCannedPlatform;
using RestCodecTest::CPlainHttpSession;
using RestCodecTest::CSessionUserManager;
using RestCodecTest::RawExchange;

namespace {

const char* const kNull = nullptr; // "the slot stays null"

// With no expected text, the slot must be a null pointer, and the failure message shows what it
// held instead.
void ExpectSlot(const_string str, const char* szExpected, const char* szWhat)
{
    if (szExpected == nullptr)
        EXPECT_EQ(str, nullptr) << szWhat << " holds \"" << const_string_data(str) << "\"";
    else
        EXPECT_STREQ(const_string_data(str), szExpected) << szWhat;
}

// One canned platform and one logged-in plain-HTTP session serve every test; each test sets the
// answer it needs before calling.
class PassThroughCanned : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pPlatform = new CCannedPlatform();
        ASSERT_TRUE(s_pPlatform->Start());
        s_pSession = new CPlainHttpSession(s_pPlatform->Server());
        ASSERT_EQ((*s_pSession)->Login("admin", "admin123"), Platform_Ok);
    }
    static void TearDownTestSuite()
    {
        delete s_pSession;
        s_pSession = nullptr;
        delete s_pPlatform;
        s_pPlatform = nullptr;
    }

    static CCannedPlatform* s_pPlatform;
    static CPlainHttpSession* s_pSession;
};

CCannedPlatform* PassThroughCanned::s_pPlatform = nullptr;
CPlainHttpSession* PassThroughCanned::s_pSession = nullptr;

} // namespace

TEST_F(PassThroughCanned, AnswerFillsTheResponseHead)
{
    struct Case
    {
        const char* szName;
        int nStatus;
        const char* szBody;
        int nApiCode;
        const char* szDesc;
        const char* szData;
    };
    // The raw body is always kept as sent. A 500 status with code 1000 still fills code and desc
    // but no data. Data is re-serialised compactly with its keys sorted, so "b","a" becomes
    // "a","b". A desc that is not a string leaves desc null, while data is still filled. A string
    // code, non-JSON text, an array or an object without a code gives api code 0 and null slots.
    const Case cases[] = {
        {"successWithData", 200, R"({"code":1000,"desc":"success","data":{"b":"温度","a":1}})", 1000, "success",
         R"({"a":1,"b":"温度"})"},
        {"failureCodeNoData", 200, R"({"code":1005,"desc":"busy"})", 1005, "busy", kNull},
        {"serverErrorWithSuccessCode", 500, R"({"code":1000,"desc":"success"})", 1000, "success", kNull},
        {"notFound", 404, R"({"code":1404,"desc":"unknown alarm"})", 1404, "unknown alarm", kNull},
        {"descWithQuotesAndChinese", 200, R"({"code":1000,"desc":"他说\"好\"\\"})", 1000, "他说\"好\"\\", kNull},
        {"descOfWrongType", 200, R"({"code":1000,"desc":5,"data":[1, 2]})", 1000, kNull, "[1,2]"},
        {"dataNull", 200, R"({"code":1000,"desc":"ok","data":null})", 1000, "ok", kNull},
        {"dataScalar", 200, R"({"code":1000,"data":"text"})", 1000, kNull, "\"text\""},
        {"codeAsString", 200, R"({"code":"1000","desc":"ok","data":{}})", 0, kNull, kNull},
        {"notJson", 200, "hello", 0, kNull, kNull},
        {"jsonArray", 200, "[1,2]", 0, kNull, kNull},
        {"emptyBody", 503, "", 0, kNull, kNull},
        {"notAnEnvelope", 200, R"({"alarmLinkedRecord":[]})", 0, kNull, kNull},
    };
    // One response record for all answers: every call replaces what the previous one left.
    RawExchange exchange("GET", "/videoService/eventCenter/canned");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        s_pPlatform->SetAnswer(c.nStatus, c.szBody);
        // The call returns 0 even for HTTP errors and non-JSON answers; the outcome is read from
        // the response head.
        ASSERT_EQ(DataPassThroughJson(s_pSession->Id(), nullptr, &exchange.request, &exchange.response, 3, 0), 0);
        EXPECT_EQ(exchange.response.nHttpCode, c.nStatus);
        EXPECT_EQ(exchange.response.nApiCode, c.nApiCode);
        ExpectSlot(exchange.response.strApiDesc, c.szDesc, "desc");
        // The message slot carries the same text as desc.
        ExpectSlot(exchange.response.strApiMessage, c.szDesc, "message");
        ExpectSlot(exchange.response.strData, c.szData, "data");
        EXPECT_STREQ(const_string_data(exchange.response.strRawBody), c.szBody);
    }
}

TEST_F(PassThroughCanned, GetSendsTheBuiltUriAndNoBody)
{
    s_pPlatform->SetAnswer(200, R"({"code":1000,"desc":"success"})");
    // The URI is already percent-encoded, and a body is given that a GET must not send.
    RawExchange exchange("GET", "/videoService/x?alarmCode=a%20b%26c&n=%E6%B8%A9", "{}");
    ASSERT_EQ(DataPassThroughJson(s_pSession->Id(), nullptr, &exchange.request, &exchange.response, 3, 0), 0);
    const CCannedPlatform::Seen seen = s_pPlatform->LastRequest();
    EXPECT_EQ(seen.strMethod, "GET");
    // The target arrives exactly as given: the existing escapes are not encoded a second time, and
    // the server decodes %20 to a space and %26 to &.
    EXPECT_EQ(seen.strTarget, "/videoService/x?alarmCode=a%20b%26c&n=%E6%B8%A9") << "encoded once, not twice";
    ASSERT_EQ(seen.params.count("alarmCode"), 1u);
    EXPECT_EQ(seen.params.find("alarmCode")->second, "a b&c");
    EXPECT_EQ(seen.params.find("n")->second, "温");
    EXPECT_EQ(seen.strBody, "");
    // The request carries the session's token.
    EXPECT_EQ(seen.strToken, "canned-token");
}

TEST_F(PassThroughCanned, PutSendsTheBodyAsJson)
{
    s_pPlatform->SetAnswer(200, R"({"code":1000,"desc":"success"})");
    const char szBody[] = R"({"handleMessage":"已确认 \"ok\" \\","handleStat":2,"handleUser":"7"})";
    RawExchange exchange("PUT", "/videoService/eventCenter/alarm/messages/A1", szBody);
    CHeadParamList headers; // extra headers are not supported by the session; the call still goes out
    headers.Add("X-Extra", "1");
    ASSERT_EQ(DataPassThroughJson(s_pSession->Id(), &headers, &exchange.request, &exchange.response, 3, 0), 0);
    const CCannedPlatform::Seen seen = s_pPlatform->LastRequest();
    EXPECT_EQ(seen.strMethod, "PUT");
    EXPECT_EQ(seen.strPath, "/videoService/eventCenter/alarm/messages/A1");
    // The body is sent byte for byte, with a JSON UTF-8 content type.
    EXPECT_EQ(seen.strBody, szBody);
    EXPECT_EQ(seen.strContentType, "application/json;charset=UTF-8");
    EXPECT_EQ(seen.strToken, "canned-token");
}

// A value the caller put into the URI unencoded (an alarm id inserted with QString::arg) must not break
// the request line or add headers.
TEST_F(PassThroughCanned, UnencodedUriBytesAreEncodedNotSentRaw)
{
    s_pPlatform->SetAnswer(200, R"({"code":1000})");
    struct Case
    {
        const char* szUri;
        const char* szTarget;
        const char* szPath;
    };
    // A space, CR and LF become %20, %0D and %0A, so the request line stays one line. Non-ASCII
    // bytes and # are encoded. A % not followed by two hex digits becomes %25. A valid escape such
    // as %2F is kept as it is, so the server's path decodes it to a/b.
    const Case cases[] = {
        {"/videoService/alarm/A 1\r\nX-Evil: 1", "/videoService/alarm/A%201%0D%0AX-Evil:%201",
         "/videoService/alarm/A 1\r\nX-Evil: 1"},
        {"/videoService/alarm/报警#1", "/videoService/alarm/%E6%8A%A5%E8%AD%A6%231", "/videoService/alarm/报警#1"},
        {"/videoService/alarm/50%zz", "/videoService/alarm/50%25zz", "/videoService/alarm/50%zz"},
        {"/videoService/alarm/a%2Fb", "/videoService/alarm/a%2Fb", "/videoService/alarm/a/b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szUri);
        RawExchange exchange("GET", c.szUri);
        ASSERT_EQ(DataPassThroughJson(s_pSession->Id(), nullptr, &exchange.request, &exchange.response, 3, 0), 0);
        const CCannedPlatform::Seen seen = s_pPlatform->LastRequest();
        EXPECT_EQ(seen.strTarget, c.szTarget);
        EXPECT_EQ(seen.strPath, c.szPath);
        // No extra header line reached the server.
        EXPECT_FALSE(seen.bHasEvilHeader);
    }
}

TEST_F(PassThroughCanned, RefusedCallsSendNothingAndLeaveTheResponseAlone)
{
    struct Case
    {
        const char* szName;
        const char* szVerb;
        const char* szUri;
    };
    // Verbs with a space or a line break, a missing verb, an absolute URL and a missing URI are
    // refused before anything is sent.
    const Case cases[] = {
        {"verbWithSpace", "GE T", "/videoService/x"},
        {"verbWithLineBreak", "GET\r\nX-Evil:", "/videoService/x"},
        {"noVerb", nullptr, "/videoService/x"},
        {"absoluteUrl", "GET", "http://elsewhere/videoService/x"},
        {"noUri", "GET", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        const int nBefore = s_pPlatform->LastRequest().nCount;
        RawExchange exchange(c.szVerb, c.szUri);
        // -7 is a marker: it must survive a refused call, which leaves the response untouched.
        exchange.response.nHttpCode = -7;
        EXPECT_EQ(DataPassThroughJson(s_pSession->Id(), nullptr, &exchange.request, &exchange.response, 3, 0),
                  Platform_Failed);
        EXPECT_EQ(exchange.response.nHttpCode, -7);
        EXPECT_EQ(exchange.response.strRawBody, nullptr);
        // The server's request count is unchanged, so nothing was sent.
        EXPECT_EQ(s_pPlatform->LastRequest().nCount, nBefore);
    }
    RawExchange exchange("GET", "/videoService/x");
    // A null request or a null response is refused.
    EXPECT_NE(DataPassThroughJson(s_pSession->Id(), nullptr, nullptr, &exchange.response, 3, 0), 0);
    EXPECT_NE(DataPassThroughJson(s_pSession->Id(), nullptr, &exchange.request, nullptr, 3, 0), 0);
}

TEST_F(PassThroughCanned, SessionNotLoggedInSendsNothing)
{
    // A second session that never logs in; its call is refused and nothing reaches the server.
    CPlainHttpSession loggedOut(s_pPlatform->Server());
    const int nBefore = s_pPlatform->LastRequest().nCount;
    RawExchange exchange("GET", "/videoService/x");
    EXPECT_EQ(DataPassThroughJson(loggedOut.Id(), nullptr, &exchange.request, &exchange.response, 3, 0),
              Platform_NotLoggedIn);
    EXPECT_EQ(s_pPlatform->LastRequest().nCount, nBefore);
}

TEST_F(PassThroughCanned, PlatformGoneIsUnreachable)
{
    CCannedPlatform gone;
    ASSERT_TRUE(gone.Start());
    CPlainHttpSession session(gone.Server());
    ASSERT_EQ(session->Login("admin", "admin123"), Platform_Ok);
    // Stopped after the login, so the session holds a token but nothing answers.
    gone.Stop();

    RawExchange exchange("GET", "/videoService/x");
    EXPECT_EQ(DataPassThroughJson(session.Id(), nullptr, &exchange.request, &exchange.response, 3, 0),
              Platform_Unreachable);
    EXPECT_EQ(exchange.response.nHttpCode, 0);
}

// A caller on the GUI thread passes a short limit so that a platform that stops answering cannot freeze the
// window for the session's whole read time-out; 0 keeps the session's limits.
TEST_F(PassThroughCanned, TimeOutArgumentBoundsTheWaitForTheAnswer)
{
    CCannedPlatform slow;
    ASSERT_TRUE(slow.Start());
    CPlainHttpSession session(slow.Server());
    ASSERT_EQ(session->Login("admin", "admin123"), Platform_Ok);
    slow.SetAnswer(200, R"({"code":1000,"desc":"success","data":{}})");
    // Each answer arrives 2.5 s after the request.
    slow.SetDelay(2500);

    RawExchange late("GET", "/videoService/x");
    // The limit 1 gives up before the delayed answer arrives, and no HTTP status is recorded.
    EXPECT_EQ(DataPassThroughJson(session.Id(), nullptr, &late.request, &late.response, 1, 0), Platform_NoAnswer);
    EXPECT_EQ(late.response.nHttpCode, 0);

    // The pooled connection is back to the session's limits: the same slow answer now arrives.
    RawExchange patient("GET", "/videoService/x");
    // 0 keeps the session's 30 s read time-out, so the same delay is waited out.
    EXPECT_EQ(DataPassThroughJson(session.Id(), nullptr, &patient.request, &patient.response, 0, 0), Platform_Ok);
    EXPECT_EQ(patient.response.nHttpCode, 200);
    slow.SetDelay(0);
}

TEST_F(PassThroughCanned, CallsFromSeveralThreadsAtOnce)
{
    s_pPlatform->SetAnswer(200, R"({"code":1000,"desc":"success","data":{"n":1}})");
    std::atomic<int> nFailures{0};
    std::vector<std::thread> vecThread;
    // Four threads make five calls each, 20 calls on the one shared session, each with its own
    // exchange; failures are counted in an atomic that all threads share.
    for (int t = 0; t < 4; ++t) {
        vecThread.emplace_back([&nFailures] {
            for (int i = 0; i < 5; ++i) {
                RawExchange exchange("GET", "/videoService/threads");
                const int nResult = DataPassThroughJson(s_pSession->Id(), nullptr, &exchange.request,
                                                        &exchange.response, 3, 0);
                if (nResult != 0 || exchange.response.nApiCode != 1000
                    || std::strcmp(const_string_data(exchange.response.strData), R"({"n":1})") != 0)
                    ++nFailures;
            }
        });
    }
    for (std::thread& thread : vecThread)
        thread.join();
    EXPECT_EQ(nFailures.load(), 0);
}

// The module's success rule: HTTP 200 and code 1000; otherwise the code, or the status when the code
// says success.
TEST_F(PassThroughCanned, MessageCallErrorRule)
{
    struct Case
    {
        const char* szName;
        int nStatus;
        const char* szBody;
        int nError;
    };
    // 200 with 1000 gives 0 and reads the outputs. 200 with 1005 gives 1005. 500 with 1000 gives
    // 500, the status, because the code says success. 404 with 1404 gives 1404, so the code wins
    // when both fail. Text that is no JSON envelope gives -1.
    const Case cases[] = {
        {"success", 200,
         R"({"code":1000,"desc":"success","data":{"subscribeAddress":"10.0.0.1:9000",)"
         R"("imageAddress":"http://10.0.0.1:9001"}})",
         0},
        {"apiFailure", 200, R"({"code":1005,"desc":"busy"})", 1005},
        {"httpFailure", 500, R"({"code":1000,"desc":"success"})", 500},
        {"bothFail", 404, R"({"code":1404,"desc":"unknown"})", 1404},
        {"notAnEnvelope", 200, "<html>proxy</html>", -1},
    };
    CSessionUserManager userManager(s_pSession->Id());
    boost::mutex creationMutex;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        s_pPlatform->SetAnswer(c.nStatus, c.szBody);
        std::string strAddress = "unset";
        std::string strImage = "unset";
        PyrandelUI::CRestMessageCall::Message message;
        message.newRequest = &PyrandelUI::NewGetAlarmMessagesAddressRequest;
        message.newResponse = &PyrandelUI::NewGetAlarmMessagesAddressResponse;
        message.fillRequest = [](PSDKRequest* pRequest) {
            pRequest->strUri = PyrandelUI::CRestMessageCall::NewString(
                "/videoService/eventCenter/messages/subscribeAddress");
        };
        // The response record comes from newResponse, so its head is cast to the address response
        // type before its body strings are read.
        message.readResponse = [&](PSDKResponse* pResponse) {
            const auto* pRecord = reinterpret_cast<PyrandelUI::GetAlarmMessagesAddressResponse_t*>(pResponse);
            strAddress = const_string_data(pRecord->body.subscribeAddress);
            strImage = const_string_data(pRecord->body.imageAddress);
        };
        PyrandelUI::CRestMessageCall call("UI\\RestCodecTest", "RestCodecTest::MessageCallErrorRule");
        EXPECT_EQ(call.Run(&userManager, creationMutex, message), c.nError);
        // The path is checked for every case, so even failing cases sent their request.
        EXPECT_EQ(s_pPlatform->LastRequest().strPath, "/videoService/eventCenter/messages/subscribeAddress");
        if (c.nError == 0) {
            EXPECT_EQ(strAddress, "10.0.0.1:9000");
            EXPECT_EQ(strImage, "http://10.0.0.1:9001");
        } else {
            EXPECT_EQ(strAddress, "unset") << "outputs are read only on success";
        }
    }
}
