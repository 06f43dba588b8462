// The plain rules under the alarm subscription and store: the subscription address, the poll and picture
// URLs, the back-off, the kept message cursor and log texts of outside values.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include "ui/CAlarmCursor.h"
#include "ui/CAlarmStore.h"
#include "ui/CAlarmSubscription.h"
#include "ui/CBackoff.h"
#include "ui/PyrandelLog.h"

using namespace PyrandelUI;

namespace {

// One row of the address table. szHost and nPort are compared only when bOk is true, so for the
// rows that must fail only the return value counts.
struct AddressCase
{
    const char* szName;
    const char* szAddress;
    bool bOk;
    const char* szHost;
    int nPort;
};

class SubscribeAddressTest : public ::testing::TestWithParam<AddressCase>
{};

TEST_P(SubscribeAddressTest, SplitsAtTheFirstColon)
{
    const AddressCase& c = GetParam();
    std::string strHost = "unchanged";
    int nPort = -7;
    EXPECT_EQ(CAlarmSubscription::SplitSubscribeAddress(c.szAddress, strHost, nPort), c.bOk);
    if (c.bOk) {
        EXPECT_EQ(strHost, c.szHost);
        EXPECT_EQ(nPort, c.nPort);
    }
}

// The name generator puts each szName into the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubscribeAddressTest,
    ::testing::Values(AddressCase{"HostAndPort", "10.0.0.5:8443", true, "10.0.0.5", 8443},
                      AddressCase{"NoColon", "10.0.0.5", false, "", 0},
                      AddressCase{"LeadingColon", ":8443", false, "", 0},
                      AddressCase{"TrailingColon", "10.0.0.5:", true, "10.0.0.5", 0},
                      AddressCase{"NotANumber", "host:abc", true, "host", 0},
                      AddressCase{"SecondColonStaysWithThePort", "host:80:90", true, "host", 80},
                      // The local setting chooses the scheme: one the platform wrote is dropped.
                      AddressCase{"SchemeIsDropped", "http://10.0.0.5:8080", true, "10.0.0.5", 8080},
                      AddressCase{"Empty", "", false, "", 0}),
    [](const ::testing::TestParamInfo<AddressCase>& caseInfo) { return std::string(caseInfo.param.szName); });

// Each parameter is a user code holding something with a meaning in a URL: plus, slash, equals,
// question mark, ampersand, hash, percent, colon, space or non-ASCII text.
class PollUrlTest : public ::testing::TestWithParam<const char*>
{};

// Each value reaches the event center as it is: nothing in it is taken for a placeholder, a separator or
// a space.
TEST_P(PollUrlTest, UserCodeTravelsIntact)
{
    const QString strUser = QString::fromUtf8(GetParam());
    // The query is compared byte for byte. That fixes the item order (type, msgId, userCode,
    // waitSec, msgNum) and the escaping: userCode must be exactly QUrl::toPercentEncoding of the
    // value. So "a&msgId=0" cannot add a second msgId item, and each percent sign in "%2B%3D%8" is
    // escaped rather than read as an existing escape.
    const QUrl url = CAlarmSubscription::PollUrl("https://", "10.0.0.5", 8443, 17, strUser);
    ASSERT_TRUE(url.isValid());
    const QByteArray encoded = url.toEncoded();
    EXPECT_TRUE(encoded.startsWith("https://10.0.0.5:8443/videoService/eventCenter/messages/subscribe?"))
        << encoded.constData();
    const QByteArray query = encoded.mid(encoded.indexOf('?') + 1);
    EXPECT_EQ(query, "type=1&msgId=17&userCode=" + QUrl::toPercentEncoding(strUser) + "&waitSec=3&msgNum=64");
    EXPECT_EQ(QUrlQuery(url).queryItemValue("userCode", QUrl::FullyDecoded), strUser);
}

INSTANTIATE_TEST_SUITE_P(OddUserIds, PollUrlTest,
                         ::testing::Values("ops+gate", "a/b", "k=v", "why?", "a&msgId=0", "#1", "100%", "%2B%3D%8",
                                           "host:1", "门岗 测温", "user 1"));

// A host with path or query characters, or an empty host, gives an invalid QUrl rather than an
// address elsewhere. In the plain form, msgId -1 is written as "-1" and the http scheme is kept as
// given.
TEST(PollUrl, UnusableHostGivesNoUrl)
{
    EXPECT_FALSE(CAlarmSubscription::PollUrl("https://", "evil.example/x?", 80, -1, "u").isValid());
    EXPECT_FALSE(CAlarmSubscription::PollUrl("https://", "", 80, -1, "u").isValid());
    const QUrl url = CAlarmSubscription::PollUrl("http://", "event.center", 8080, -1, "u");
    EXPECT_EQ(url.toEncoded(), "http://event.center:8080/videoService/eventCenter/messages/subscribe"
                               "?type=1&msgId=-1&userCode=u&waitSec=3&msgNum=64");
}

// szExpected is compared with the FullyEncoded string of the result, so an empty expectation means
// PictureUrl returned an empty URL.
struct PictureCase
{
    const char* szName;
    const char* szImageAddress;
    const char* szPart;
    const char* szScheme;
    const char* szExpected; // empty: refused
};

class PictureUrlTest : public ::testing::TestWithParam<PictureCase>
{};

TEST_P(PictureUrlTest, OnlyThePictureServerWithTheLocalScheme)
{
    const PictureCase& c = GetParam();
    // The picture address is the server address with szPart appended. So "@evil.example/x.jpg"
    // turns the server address into user info in front of another host, and "0/x.jpg" turns port
    // 8443 into 84430; both must be refused. In every accepted row the scheme comes from szScheme.
    const QUrl url = CAlarmStore::PictureUrl(c.szImageAddress, QString(c.szImageAddress) + c.szPart, c.szScheme);
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString(c.szExpected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureUrlTest,
    ::testing::Values(
        PictureCase{"Same", "https://10.0.0.5:8443", "/p/a.jpg", "https://", "https://10.0.0.5:8443/p/a.jpg"},
        // The token must not travel in the clear because the platform wrote http.
        PictureCase{"HttpBecomesHttps", "http://10.0.0.5:8080", "/p/a.jpg", "https://",
                    "https://10.0.0.5:8080/p/a.jpg"},
        PictureCase{"HttpWhenConfigured", "https://10.0.0.5:8443", "/a.jpg", "http://", "http://10.0.0.5:8443/a.jpg"},
        PictureCase{"EmptyPathIsTheServerItself", "https://10.0.0.5:8443", "", "https://", "https://10.0.0.5:8443"},
        PictureCase{"OtherHost", "https://10.0.0.5:8443", "@evil.example/x.jpg", "https://", ""},
        PictureCase{"OtherPort", "https://10.0.0.5:8443", "0/x.jpg", "https://", ""},
        PictureCase{"NoServer", "", "/a.jpg", "https://", ""}),
    [](const ::testing::TestParamInfo<PictureCase>& caseInfo) { return std::string(caseInfo.param.szName); });

// With CBackoff(500, 30000), each Fail returns the current delay and doubles the next one up to
// the cap, so 16000 is followed by 30000 rather than 32000. Reset sets the failure count to zero
// and the next delay back to 500.
TEST(Backoff, HalfASecondDoublingToThirtyAndAgainAfterSuccess)
{
    CBackoff backoff(500, 30000);
    std::vector<int> vecDelay;
    for (int i = 0; i < 9; ++i)
        vecDelay.push_back(backoff.Fail());
    EXPECT_EQ(vecDelay, std::vector<int>({500, 1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
    EXPECT_EQ(backoff.GetFailures(), 9);
    backoff.Reset();
    EXPECT_EQ(backoff.GetFailures(), 0);
    EXPECT_EQ(backoff.Fail(), 500);
}

struct ResumeCase
{
    const char* szName;
    const char* szPlatform;
    const char* szUser;
    int nMsgId;
    qint64 nAgeSeconds;
    int nExpected;
};

class CursorResumeTest : public ::testing::TestWithParam<ResumeCase>
{};

TEST_P(CursorResumeTest, ResumesOnlyARecentCursorOfTheSamePlatformAndUser)
{
    const ResumeCase& c = GetParam();
    // With a fixed now, savedAt is now minus the age, so an age of -7200 puts the save two hours
    // ahead. The table resumes at 3599 seconds but not at 3600.
    const qint64 nNow = 1700000000;
    CAlarmCursor::Cursor_t kept{"10.0.0.5:8443", "u1", c.nMsgId, nNow - c.nAgeSeconds};
    EXPECT_EQ(CAlarmCursor::ResumeFrom(kept, c.szPlatform, c.szUser, nNow), c.nExpected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CursorResumeTest,
                         ::testing::Values(ResumeCase{"Recent", "10.0.0.5:8443", "u1", 42, 600, 42},
                                           ResumeCase{"AlmostAnHour", "10.0.0.5:8443", "u1", 42, 3599, 42},
                                           ResumeCase{"AnHourOld", "10.0.0.5:8443", "u1", 42, 3600, -1},
                                           ResumeCase{"OtherPlatform", "10.0.0.6:8443", "u1", 42, 10, -1},
                                           ResumeCase{"OtherUser", "10.0.0.5:8443", "u2", 42, 10, -1},
                                           ResumeCase{"FromTheFuture", "10.0.0.5:8443", "u1", 42, -7200, -1},
                                           ResumeCase{"NegativeId", "10.0.0.5:8443", "u1", -1, 10, -1},
                                           ResumeCase{"NoPlatform", "", "u1", 42, 10, -1}),
                         [](const ::testing::TestParamInfo<ResumeCase>& caseInfo) {
                             return std::string(caseInfo.param.szName);
                         });

// Load on a missing file returns false; Save followed by Load must give back all four fields,
// including a user with a space.
TEST(AlarmCursor, KeptWholeAndDamagedFilesAreNotUsed)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath("cursor.json");
    CAlarmCursor file(strPath);
    CAlarmCursor::Cursor_t cursor;
    EXPECT_FALSE(file.Load(cursor)) << "no file, nothing kept";

    ASSERT_TRUE(file.Save({"10.0.0.5:8443", "u 1", 123, 1700000000}));
    ASSERT_TRUE(file.Load(cursor));
    EXPECT_EQ(cursor.strPlatform, "10.0.0.5:8443");
    EXPECT_EQ(cursor.strUser, "u 1");
    EXPECT_EQ(cursor.nMsgId, 123);
    EXPECT_EQ(cursor.nSavedAt, 1700000000);

    // Each damaged file is set aside beside the ones before it, as it was, and the next save starts afresh.
    const QByteArray aDamaged[] = {"{\"msgId\": 5",
                                   "[]",
                                   "{\"msgId\": \"5\", \"savedAt\": 1}",
                                   "",
                                   "{\"msgId\": 5, \"savedAt\": 1e300}",
                                   "{\"msgId\": 5, \"savedAt\": -9e18}",
                                   QByteArray(70 * 1024, ' ') + "{\"msgId\": 5, \"savedAt\": 1}"};
    // The damaged texts are: cut-off JSON, an array, msgId as a string, an empty file, savedAt of
    // 1e300 or -9e18, and an otherwise well-formed object placed behind 70 KiB of spaces.
    QStringList listBad;
    for (const QByteArray& damagedText : aDamaged) {
        QFile damaged(strPath);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(damagedText);
        damaged.close();
        EXPECT_FALSE(file.Load(cursor)) << damagedText.left(40).constData();
        EXPECT_FALSE(QFile::exists(strPath)) << damagedText.left(40).constData();
        // Because size() - 1 is taken before appending, the names run cursor.json.bad,
        // cursor.json.bad.0, cursor.json.bad.1 and so on, so no earlier copy is overwritten.
        listBad << (listBad.isEmpty() ? "cursor.json.bad" : QString("cursor.json.bad.%1").arg(listBad.size() - 1));
        QFile bad(dir.filePath(listBad.last()));
        ASSERT_TRUE(bad.open(QIODevice::ReadOnly)) << listBad.last().toStdString();
        EXPECT_EQ(bad.readAll(), damagedText);
    }
    // Sorted by name, the folder must hold exactly these copies: no cursor.json is left and no
    // extra copy exists.
    EXPECT_EQ(QDir(dir.path()).entryList({"cursor.json*"}, QDir::Files, QDir::Name), listBad);
    ASSERT_TRUE(file.Save({"10.0.0.5:8443", "u1", 7, 1700000000}));
    ASSERT_TRUE(file.Load(cursor));
    EXPECT_EQ(cursor.nMsgId, 7);
}

struct LogTextCase
{
    const char* szName;
    const char* szValue;
    int nMaxChars;
    const char* szExpected;
};

class LogTextTest : public ::testing::TestWithParam<LogTextCase>
{};

TEST_P(LogTextTest, ControlCharactersEscapedAndLengthCapped)
{
    const LogTextCase& c = GetParam();
    EXPECT_EQ(LogText(QString::fromUtf8(c.szValue), c.nMaxChars), QByteArray(c.szExpected));
    EXPECT_EQ(LogText(std::string(c.szValue), c.nMaxChars), QByteArray(c.szExpected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogTextTest,
    ::testing::Values(LogTextCase{"Plain", "Gate \"A\" \\ 测温", 100, "Gate \"A\" \\ 测温"},
                      LogTextCase{"ForgedLine", "x\r\n2026-01-01 [6] forged", 100, "x\\r\\n2026-01-01 [6] forged"},
                      LogTextCase{"TabBellDel",
                                  "a\tb\x07"
                                  "c\x7f",
                                  100, "a\\tb\\u0007c\\u007f"},
                      LogTextCase{"UnicodeLineBreaks", "a\u2028b\u0085c", 100, "a\\u2028b\\u0085c"},
                      LogTextCase{"Capped", "0123456789", 4, "0123...[10 characters]"}),
    [](const ::testing::TestParamInfo<LogTextCase>& caseInfo) { return std::string(caseInfo.param.szName); });

TEST(LogText, HugeValueCostsOnlyItsKeptPart)
{
    // 50 MiB is 52428800 bytes. The result must stay under kMaxLoggedValueChars plus 64 and end by
    // naming that byte count.
    const std::string strHuge(50 * 1024 * 1024, 'x');
    const QByteArray text = LogText(strHuge);
    EXPECT_LT(text.size(), kMaxLoggedValueChars + 64);
    EXPECT_TRUE(text.endsWith("...[52428800 bytes]")) << text.right(40).constData();
}

} // namespace
