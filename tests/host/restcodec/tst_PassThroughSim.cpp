// The event center's REST messages, built by the module's own message types and sent through
// DataPassThroughJson to the platform simulator: the answers it gives and how they land in the records.
#include <gtest/gtest.h>

#include <boost/thread/mutex.hpp>

#include <cstdlib>
#include <memory>
#include <string>

#include <QString>

#include "CPlainHttpSession.h"
#include "SimProcess.h"
#include "orvex/RestCodec.h"
#include "ui/CRestMessageCall.h"
#include "ui/QPyrandelDefine.h"
#include "ui/RuvenaVSLAlarmMessages.h"

using namespace Orvex;
using namespace PyrandelUI;
using RestCodecTest::CPlainHttpSession;
using RestCodecTest::CSessionUserManager;

namespace {

const char kAddressUri[] = "/videoService/eventCenter/messages/subscribeAddress";
const char kDescribeUri[] = "/videoService/eventCenter/alarm/messages/getAlarmMessage/alarmCode";
const char kHandleUri[] = "/videoService/eventCenter/alarm/messages/";

// A request and its response made by the module's creation functions, destroyed by their own hooks.
struct Exchange
{
    // Both creation functions run in the initializer list, before the body of the constructor sets
    // the URI. The URI is stored as a new codec string, and the request holds it from then on.
    Exchange(PSDKRequest* (*pfnNewRequest)(), PSDKResponse* (*pfnNewResponse)(), const std::string& strUri)
        : pRequest(pfnNewRequest())
        , pResponse(pfnNewResponse())
    {
        pRequest->strUri = const_string_new(strUri.c_str());
    }
    // Each record is released through its own pfnDestroy hook. Exchange never frees either pointer
    // itself.
    ~Exchange()
    {
        pRequest->pfnDestroy(pRequest);
        pResponse->pfnDestroy(pResponse);
    }
    // Copying is deleted because two copies would run the destroy hooks twice on the same records.
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // First builds the request record into its wire form, and a non-zero build result counts as a
    // test failure. The request is sent even then, with a 3-second time-out. The value returned is
    // the pass-through's own result.
    int Send(int nSessionId)
    {
        EXPECT_EQ(pRequest->pfnBuild(pRequest), 0);
        return DataPassThroughJson(nSessionId, nullptr, pRequest, pResponse, 3, 0);
    }
    // Views the response head as the full response record. This is only right when the creation
    // function given to the constructor made a record of that type.
    template <typename Record>
    Record* As()
    {
        return reinterpret_cast<Record*>(pResponse);
    }
    template <typename Record>
    Record* RequestAs()
    {
        return reinterpret_cast<Record*>(pRequest);
    }

    // Owned by this object from construction to destruction. Tests fill and read them directly.
    PSDKRequest* pRequest;
    PSDKResponse* pResponse;
};

class PassThroughSim : public testing::Test
{
protected:
    // Starts one simulator and logs in once for the whole suite. Failures are kept in
    // s_strSetupError rather than asserted, so SetUp can report them in every test.
    static void SetUpTestSuite()
    {
        s_pSim = new PyrandelTest::CSimProcess();
        PyrandelTest::CSimProcess::Options options;
        options.bHttp = true;
        QString strError;
        if (!s_pSim->Start(options, &strError)) {
            s_strSetupError = strError.toStdString();
            // Returning here leaves s_pSession null. SetUp's check then stops each test before
            // SessionId would dereference it.
            return;
        }
        s_pSession = new CPlainHttpSession(s_pSim->Server().toStdString());
        std::string strMessage;
        if ((*s_pSession)->Login("admin", "admin123", &strMessage) != Platform_Ok)
            s_strSetupError = "login failed: " + strMessage;
    }
    // Deleting null does nothing, so teardown is correct however far setup got.
    static void TearDownTestSuite()
    {
        delete s_pSession;
        s_pSession = nullptr;
        delete s_pSim;
        s_pSim = nullptr;
    }
    // An empty error means that both the simulator start and the login succeeded.
    void SetUp() override { ASSERT_EQ(s_strSetupError, "") << "simulator setup"; }

    static int SessionId() { return s_pSession->Id(); }

    // Publishes one alarm through the simulator's control API; its code is the one given.
    static void PublishAlarm(const std::string& strAlarmCode)
    {
        // Only alarmCode changes between calls, so each test that publishes picks its own code.
        Json::Value alarm(Json::objectValue);
        alarm["alarmCode"] = strAlarmCode;
        alarm["alarmType"] = "15771";
        alarm["alarmDate"] = "1700000000";
        alarm["deviceName"] = "入口测温";
        alarm["channelName"] = "通道 1";
        alarm["info"]["highTemp"] = 38.2;
        // An ASSERT inside this void helper only returns from the helper. The calling test carries
        // on after a failed publish.
        const PlatformReply reply = (*s_pSession)->RequestJson("POST", "/sim/alarms", {}, alarm, false);
        ASSERT_EQ(reply.nError, Platform_Ok) << reply.strMessage;
        ASSERT_EQ(reply.nHttpStatus, 200) << reply.strBody;
    }

    // Hands the Exchange to the caller through ppExchange, so the caller can check the send result
    // and then take ownership. The handling user is always "7".
    static int Handle(const std::string& strAlarmCode, int nStat, const char* szMessage, Exchange** ppExchange)
    {
        *ppExchange = new Exchange(&NewHandleAlarmRequest, &NewHandleAlarmResponse, kHandleUri + strAlarmCode);
        // The body is filled after creation and before Send, because Send builds the wire form
        // from it.
        auto* pRecord = (*ppExchange)->RequestAs<HandleAlarmRequest_t>();
        pRecord->body.handleUser = const_string_new("7");
        pRecord->body.handleMessage = const_string_new(szMessage);
        pRecord->body.handleStat = nStat;
        return (*ppExchange)->Send(SessionId());
    }

    // Shared by every test in the suite. They are set in SetUpTestSuite and reset to null in
    // TearDownTestSuite.
    static PyrandelTest::CSimProcess* s_pSim;
    static CPlainHttpSession* s_pSession;
    static std::string s_strSetupError;
};

PyrandelTest::CSimProcess* PassThroughSim::s_pSim = nullptr;
CPlainHttpSession* PassThroughSim::s_pSession = nullptr;
std::string PassThroughSim::s_strSetupError;

} // namespace

TEST_F(PassThroughSim, SubscribeAddressFillsTheResponseBody)
{
    Exchange exchange(&NewGetAlarmMessagesAddressRequest, &NewGetAlarmMessagesAddressResponse, kAddressUri);
    ASSERT_EQ(exchange.Send(SessionId()), 0);
    EXPECT_EQ(exchange.pResponse->nHttpCode, 200);
    EXPECT_EQ(exchange.pResponse->nApiCode, 1000);
    ASSERT_NE(exchange.pResponse->strData, nullptr);
    ASSERT_EQ(exchange.pResponse->pfnParse(exchange.pResponse), 0);

    auto* pRecord = exchange.As<GetAlarmMessagesAddressResponse_t>();
    const std::string strAddress = const_string_data(pRecord->body.subscribeAddress);
    EXPECT_NE(strAddress.find(':'), std::string::npos) << strAddress;
    // rfind with a start of 0 only looks at position 0, so this is a prefix check for "http".
    EXPECT_EQ(std::string(const_string_data(pRecord->body.imageAddress)).rfind("http", 0), 0u);

    // The response's copy hook: a deep copy that outlives the original (ASan checks both are released).
    auto* pCopy = static_cast<PSDKResponse*>(std::calloc(1, sizeof(GetAlarmMessagesAddressResponse_t)));
    // calloc zeroes a block the size of the full record, so pfnCopy writes into cleared members.
    ASSERT_NE(pCopy, nullptr);
    exchange.pResponse->pfnCopy(pCopy, exchange.pResponse);
    EXPECT_STREQ(const_string_data(reinterpret_cast<GetAlarmMessagesAddressResponse_t*>(pCopy)->body.subscribeAddress),
                 strAddress.c_str());
    EXPECT_STREQ(const_string_data(pCopy->strData), const_string_data(exchange.pResponse->strData));
    // The copy is released through the destroy hook it got from the original, before the exchange
    // releases the original.
    pCopy->pfnDestroy(pCopy);
}

TEST_F(PassThroughSim, DescribeOfAnUnknownAlarmIsNotFound)
{
    Exchange exchange(&NewGetAlarmDescribeRequest, &NewGetAlarmDescribeResponse, kDescribeUri);
    // The code holds a space, "&", "=" and Chinese text. A not-found answer shows that the whole
    // value reached the simulator as one query value, which the codec percent-encodes.
    exchange.RequestAs<GetAlarmDescribeRequest_t>()->query.alarmCode = const_string_new("no such alarm 未知&x=1");
    ASSERT_EQ(exchange.Send(SessionId()), 0);
    EXPECT_EQ(exchange.pResponse->nHttpCode, 404);
    EXPECT_EQ(exchange.pResponse->nApiCode, 1404);
    // Parsing succeeds on the not-found answer but fills nothing: the status stays 0 and the
    // message stays null.
    EXPECT_EQ(exchange.pResponse->pfnParse(exchange.pResponse), 0);
    auto* pRecord = exchange.As<GetAlarmDescribeResponse_t>();
    EXPECT_EQ(pRecord->body.handleStatus, 0);
    EXPECT_EQ(pRecord->body.handleMessage, nullptr);
}

TEST_F(PassThroughSim, HandlingRoundTripsAndOutOfRangeStateIsRefused)
{
    // Putting the session id in the code keeps alarms from different sessions apart.
    const std::string strAlarm = "RC-" + std::to_string(SessionId()) + "-handle";
    PublishAlarm(strAlarm);

    Exchange* pRefused = nullptr;
    // State 9 makes the simulator answer 400 with API code 1400. The send still returns 0, because
    // a refused answer is not a pass-through failure.
    ASSERT_EQ(Handle(strAlarm, 9, "bad state", &pRefused), 0);
    std::unique_ptr<Exchange> refused(pRefused);
    EXPECT_EQ(refused->pResponse->nHttpCode, 400);
    EXPECT_EQ(refused->pResponse->nApiCode, 1400);

    // Chinese text, a degree sign, quotes and a backslash check JSON escaping on the way out and
    // on the way back.
    const char szMessage[] = "已复测 36.8℃，\"正常\" \\ ok";
    Exchange* pAccepted = nullptr;
    ASSERT_EQ(Handle(strAlarm, Alarm_DealWith_Resolve, szMessage, &pAccepted), 0);
    std::unique_ptr<Exchange> accepted(pAccepted);
    EXPECT_EQ(accepted->pResponse->nHttpCode, 200);
    EXPECT_EQ(accepted->pResponse->nApiCode, 1000);
    EXPECT_EQ(accepted->pResponse->pfnParse(accepted->pResponse), 0) << "placeholder body, no data";

    // Reads the alarm back. Its state, message and code must match what was sent.
    Exchange describe(&NewGetAlarmDescribeRequest, &NewGetAlarmDescribeResponse, kDescribeUri);
    describe.RequestAs<GetAlarmDescribeRequest_t>()->query.alarmCode = const_string_new(strAlarm.c_str());
    ASSERT_EQ(describe.Send(SessionId()), 0);
    ASSERT_EQ(describe.pResponse->nHttpCode, 200);
    ASSERT_EQ(describe.pResponse->pfnParse(describe.pResponse), 0);
    auto* pRecord = describe.As<GetAlarmDescribeResponse_t>();
    EXPECT_EQ(pRecord->body.handleStatus, Alarm_DealWith_Resolve);
    EXPECT_STREQ(const_string_data(pRecord->body.handleMessage), szMessage);
    EXPECT_STREQ(const_string_data(pRecord->body.alarmCode), strAlarm.c_str());
}

TEST_F(PassThroughSim, UnknownSessionIdFailsWithoutAnExchange)
{
    // Zero, a negative id and an id no login gave out each fail before any exchange, so nHttpCode
    // stays 0.
    for (int nSessionId : {0, -1, 999999}) {
        Exchange exchange(&NewGetAlarmMessagesAddressRequest, &NewGetAlarmMessagesAddressResponse, kAddressUri);
        EXPECT_NE(exchange.Send(nSessionId), 0) << nSessionId;
        EXPECT_EQ(exchange.pResponse->nHttpCode, 0);
    }
}

// The calling pattern the page uses at start-up, end to end.
TEST_F(PassThroughSim, MessageCallReadsTheSubscribeAddress)
{
    // CRestMessageCall reaches the logged-in session through this manager.
    CSessionUserManager userManager(SessionId());
    boost::mutex creationMutex;
    std::string strAddress;
    std::string strImage;
    CRestMessageCall::Message message;
    message.newRequest = &NewGetAlarmMessagesAddressRequest;
    message.newResponse = &NewGetAlarmMessagesAddressResponse;
    message.fillRequest = [](PSDKRequest* pRequest) { pRequest->strUri = CRestMessageCall::NewString(kAddressUri); };
    // Copies the strings into std::string so they outlive the records that the call creates.
    message.readResponse = [&](PSDKResponse* pResponse) {
        const auto* pRecord = reinterpret_cast<GetAlarmMessagesAddressResponse_t*>(pResponse);
        strAddress = const_string_data(pRecord->body.subscribeAddress);
        strImage = const_string_data(pRecord->body.imageAddress);
    };
    CRestMessageCall call("UI\\RestCodecTest", "RestCodecTest::MessageCallReadsTheSubscribeAddress");
    ASSERT_EQ(call.Run(&userManager, creationMutex, message), 0);
    EXPECT_NE(strAddress.find(':'), std::string::npos);
    EXPECT_FALSE(strImage.empty());

    // The same message on an unknown session makes Run return Platform_NotLoggedIn.
    CSessionUserManager noSession(999999);
    EXPECT_EQ(call.Run(&noSession, creationMutex, message), Platform_NotLoggedIn);
}
