// Alarm and linked-record decoding, the long-poll answer, and how the page keeps alarms.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "kvl/Json.h"
#include "ui/CSubscribeReplyParser.h"
#include "ui/QPyrandelCtrl.h"
#include "ui/QPyrandelDefine.h"

using namespace PyrandelUI;

namespace {

// An empty indentation makes jsoncpp write the value on one line, the text form a server answer
// would carry.
QString Compact(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return QString::fromStdString(Json::writeString(builder, value));
}

// Base alarm record with code "A1"; type and date are JSON strings, and the date is later read as
// seconds since the epoch.
Json::Value Alarm(const char* szType)
{
    Json::Value alarm;
    alarm["alarmCode"] = "A1";
    alarm["alarmType"] = szType;
    alarm["alarmDate"] = "1600000000";
    alarm["deviceName"] = "Gate";
    alarm["channelName"] = "Cam 1";
    return alarm;
}

// Results are passed in whole, so a test can give a totalCount that disagrees with the number of
// elements.
QByteArray PollAnswer(int nNext, int nTotal, const Json::Value& results)
{
    Json::Value root;
    root["nextMsgId"] = nNext;
    root["totalCount"] = nTotal;
    root["results"] = results;
    return Compact(root).toUtf8();
}

} // namespace

struct AlarmTypeCase
{
    const char* szType;
    int nExpected;
};

class AlarmTypeTest : public ::testing::TestWithParam<AlarmTypeCase>
{};

// The type text is the only thing that varies; non-numeric and empty text both decode to 0.
TEST_P(AlarmTypeTest, TypeIsReadFromItsDecimalText)
{
    EXPECT_EQ(AlarmInfoMsg(Compact(Alarm(GetParam().szType))).nAlarmType, GetParam().nExpected);
}

INSTANTIATE_TEST_SUITE_P(Types, AlarmTypeTest,
                         ::testing::Values(AlarmTypeCase{"15771", 15771}, AlarmTypeCase{"5129", 5129},
                                           AlarmTypeCase{"5130", 5130}, AlarmTypeCase{"abc", 0}, AlarmTypeCase{"", 0}));

TEST(AlarmInfoMsgTest, ReadsEveryMember)
{
    Json::Value alarm = Alarm("15771");
    alarm["info"]["highTemp"] = 37.8;
    // Three pictures are given but only the first two are kept, as the expectation below shows.
    alarm["alarmPicture"] = "/p/a.jpg,/p/b.jpg,/p/c.jpg";
    alarm["planIds"].append(7);
    alarm["planIds"].append(9);
    Json::Value video;
    video["channelId"] = "C1";
    video["streamType"] = 2;
    alarm["linkVideoChannels"].append(video);
    Json::Value monitor;
    monitor["channelCode"] = "C2";
    alarm["linkRealMonitors"].append(monitor);

    const AlarmInfoMsg msg(Compact(alarm));
    EXPECT_EQ(msg.strAlarmCode, "A1");
    EXPECT_EQ(msg.strAlarmDate, "1600000000");
    EXPECT_EQ(msg.strDeviceName, "Gate");
    EXPECT_EQ(msg.strChannelName, "Cam 1");
    EXPECT_EQ(msg.strHighTemp, "37.8");
    EXPECT_EQ(msg.vecPicture, QList<QString>({"/p/a.jpg", "/p/b.jpg"}));
    EXPECT_EQ(msg.vecPlanId, QList<int>({7, 9}));
    ASSERT_EQ(msg.vecLinkVideo.size(), 1);
    EXPECT_EQ(msg.vecLinkVideo[0].strChannelId, "C1");
    // A link entry with streamType 2 yields nRecordSource 2 and nStreamType 3.
    EXPECT_EQ(msg.vecLinkVideo[0].nRecordSource, 2);
    EXPECT_EQ(msg.vecLinkVideo[0].nStreamType, 3);
    EXPECT_EQ(msg.vecLinkRealMonitor, QList<QString>({"C2"}));
}

TEST(AlarmInfoMsgTest, PicturesTemperatureAndOddShapes)
{
    Json::Value alarm = Alarm("5129");
    // The empty middle item counts as a picture, so with two kept the list is "a.jpg" and "", and
    // "b.jpg" is dropped.
    alarm["alarmPicture"] = "a.jpg,,b.jpg";
    alarm["info"]["highTemp"] = 38;
    const AlarmInfoMsg msg(Compact(alarm));
    EXPECT_EQ(msg.vecPicture, QList<QString>({"a.jpg", ""}));
    EXPECT_EQ(msg.strHighTemp, "38");

    // Wrong types read as empty or 0; a non-array list is skipped; nothing throws.
    Json::Value odd = Alarm("15771");
    odd["deviceName"] = 12;
    odd["planIds"] = "7";
    // A non-object element still gives a link entry, only with an empty channel id.
    odd["linkVideoChannels"].append("not an object");
    odd["info"] = "hot";
    const AlarmInfoMsg oddMsg(Compact(odd));
    EXPECT_EQ(oddMsg.strDeviceName, "");
    EXPECT_TRUE(oddMsg.vecPlanId.isEmpty());
    ASSERT_EQ(oddMsg.vecLinkVideo.size(), 1);
    EXPECT_EQ(oddMsg.vecLinkVideo[0].strChannelId, "");
    EXPECT_EQ(oddMsg.strHighTemp, "");
    // An alarm without alarmPicture gives an empty picture list.
    EXPECT_TRUE(AlarmInfoMsg(Compact(Alarm("15771"))).vecPicture.isEmpty());
}

TEST(AlarmInfoMsgTest, TextThatIsNotJsonLeavesDefaults)
{
    // Cases are empty text, a truncated object, an array, a bare string, and an unclosed object
    // whose type member alone would be valid; no partial parse is kept.
    for (const char* szText : {"", "{", "[1,2]", "\"text\"", "{\"alarmType\": \"15771\""}) {
        const AlarmInfoMsg msg(szText);
        EXPECT_EQ(msg.nAlarmType, 0) << szText;
        EXPECT_TRUE(msg.strAlarmCode.isEmpty()) << szText;
    }
}

TEST(LinkRecordInfoMsgTest, ReadsRecordsInOrder)
{
    // The "vedioStream" key is used as it stands; the second record has only its code, so its
    // times read 0.
    const LinkRecordInfoMsg rec(
        R"({"alarmLinkedRecord":[{"code":"C1","vedioStream":2,"recordTime":10,"preRecordTime":5},{"code":"C2"}]})");
    ASSERT_EQ(rec.vecLinkVideo.size(), 2);
    EXPECT_EQ(rec.vecLinkVideo[0].strChannelId, "C1");
    EXPECT_EQ(rec.vecLinkVideo[0].nRecordSource, 2);
    EXPECT_EQ(rec.vecLinkVideo[0].nRecordTime, 10);
    EXPECT_EQ(rec.vecLinkVideo[0].nPreRecordTime, 5);
    EXPECT_EQ(rec.vecLinkVideo[1].nRecordTime, 0);
    EXPECT_TRUE(LinkRecordInfoMsg("not json").vecLinkVideo.isEmpty());
    // An alarmLinkedRecord object instead of an array yields no records.
    EXPECT_TRUE(LinkRecordInfoMsg(R"({"alarmLinkedRecord":{}})").vecLinkVideo.isEmpty());
}

TEST(SubscribeReplyParserTest, KeepsQuotesAndBackslashesOfTheAlarm)
{
    Json::Value alarm = Alarm("15771");
    alarm["deviceName"] = "Gate \"North\" \\ 北门";
    Json::Value results;
    // The alarm goes in as a JSON string inside results, so its quotes and backslash are escaped
    // twice; the parser must hand back the inner text unescaped for it to decode again.
    results.append(Compact(alarm).toStdString());
    CSubscribeReplyParser parser;
    ASSERT_EQ(parser.Parse(PollAnswer(5, 1, results)), CSubscribeReplyParser::Result_Ok);
    EXPECT_EQ(parser.GetNextMsgId(), 5);
    ASSERT_EQ(parser.GetAlarmTexts().size(), 1u);
    EXPECT_EQ(AlarmInfoMsg(QString::fromStdString(parser.GetAlarmTexts()[0])).strDeviceName,
              QString::fromUtf8("Gate \"North\" \\ 北门"));
}

TEST(SubscribeReplyParserTest, BadShapes)
{
    // Three elements with a number at index 1, the position the parser should report as skipped.
    Json::Value two;
    two.append(Compact(Alarm("15771")).toStdString());
    two.append(42);
    two.append(Compact(Alarm("5129")).toStdString());

    CSubscribeReplyParser parser;
    // Unparseable or truncated text is NotJson; a missing nextMsgId is MissingMembers; a string id
    // or object results is WrongTypes.
    EXPECT_EQ(parser.Parse("garbage"), CSubscribeReplyParser::Result_NotJson);
    EXPECT_EQ(parser.Parse("{\"nextMsgId\":1"), CSubscribeReplyParser::Result_NotJson);
    EXPECT_EQ(parser.Parse(R"({"totalCount":0,"results":[]})"), CSubscribeReplyParser::Result_MissingMembers);
    EXPECT_EQ(parser.Parse(R"({"nextMsgId":"1","totalCount":0,"results":[]})"),
              CSubscribeReplyParser::Result_WrongTypes);
    EXPECT_EQ(parser.Parse(R"({"nextMsgId":1,"totalCount":0,"results":{}})"), CSubscribeReplyParser::Result_WrongTypes);

    // Whatever totalCount says (more, fewer, negative), every element of results is taken; a non-string
    // element is skipped and reported.
    for (int nTotalCount : {5, 3, 1, 0, -1}) {
        SCOPED_TRACE(nTotalCount);
        ASSERT_EQ(parser.Parse(PollAnswer(9, nTotalCount, two)), CSubscribeReplyParser::Result_Ok);
        EXPECT_EQ(parser.GetAlarmTexts().size(), 2u);
        EXPECT_EQ(parser.GetSkippedElements(), std::vector<int>({1}));
        EXPECT_EQ(parser.GetTotalCount(), nTotalCount);
        // The result count includes the skipped element: 3 elements, 2 texts.
        EXPECT_EQ(parser.GetResultCount(), 3);
    }

    // The same parser is reused: an empty array still succeeds and replaces the earlier texts and
    // next id.
    ASSERT_EQ(parser.Parse(PollAnswer(3, 0, Json::Value(Json::arrayValue))), CSubscribeReplyParser::Result_Ok);
    EXPECT_EQ(parser.GetNextMsgId(), 3);
    EXPECT_TRUE(parser.GetAlarmTexts().empty());
}

TEST(PageAlarmsTest, KeepsOnlyTemperatureAlarmsWithTheirTexts)
{
    QPyrandelCtrl page;
    Json::Value over = Alarm("15771");
    over["info"]["highTemp"] = 38.2;
    page.AddAlarm(AlarmInfoMsg(Compact(over)));
    Json::Value under = Alarm("5129");
    under["alarmCode"] = "A2";
    page.AddAlarm(AlarmInfoMsg(Compact(under)));
    Json::Value other = Alarm("5130");
    other["alarmCode"] = "A3";
    page.AddAlarm(AlarmInfoMsg(Compact(other)));

    // Types 15771 and 5129 are kept with their own labels; 5130 is dropped, so two of the three
    // alarms are kept.
    EXPECT_EQ(page.GetAlarmCount(), 2);
    const AlarmInfo_t* pOver = page.FindAlarm("A1");
    ASSERT_NE(pOver, nullptr);
    EXPECT_EQ(pOver->strAlarmType, "Alarm Oevr Heating");
    EXPECT_EQ(pOver->strTemperature, "38.2");
    // The decimal date text becomes the numeric time and is formatted as local time for display.
    EXPECT_DOUBLE_EQ(pOver->dAlarmTime, 1600000000.0);
    EXPECT_EQ(pOver->strAlarmTime, QDateTime::fromSecsSinceEpoch(1600000000).toString("yyyy-MM-dd hh:mm:ss"));
    EXPECT_EQ(page.FindAlarm("A2")->strAlarmType, "Alarm Lower Heating");
    EXPECT_EQ(page.FindAlarm("A3"), nullptr);
    // Without a picture server address nothing is downloaded and no folder is made.
    Json::Value pictured = Alarm("15771");
    pictured["alarmCode"] = "A4";
    pictured["alarmPicture"] = "/p/a.jpg,/p/b.jpg";
    page.AddAlarm(AlarmInfoMsg(Compact(pictured)));
    EXPECT_FALSE(QDir(QPyrandelCtrl::GetPictureFolder()).exists());

    // A repeated code replaces the entry; the old record stays owned (ASan would see a leak or double free).
    page.AddAlarm(AlarmInfoMsg(Compact(over)));
    // Before the repeat the page holds A1, A2 and A4; replacing A1 keeps the count at three and
    // gives a new record.
    EXPECT_EQ(page.GetAlarmCount(), 3);
    EXPECT_NE(page.FindAlarm("A1"), pOver);
}

TEST(PageAlarmsTest, LinkedRecordSetsTheSpanAroundTheAlarm)
{
    QPyrandelCtrl page;
    Json::Value alarm = Alarm("15771");
    Json::Value video;
    video["channelId"] = "C1";
    alarm["linkVideoChannels"].append(video);
    Json::Value otherVideo;
    otherVideo["channelId"] = "C9";
    alarm["linkVideoChannels"].append(otherVideo);
    page.AddAlarm(AlarmInfoMsg(Compact(alarm)));
    // FindAlarm gives a const record while ApplyLinkRecord takes a writable one.
    AlarmInfo_t* pAlarm = const_cast<AlarmInfo_t*>(page.FindAlarm("A1"));
    ASSERT_NE(pAlarm, nullptr);

    page.ApplyLinkRecord(
        LinkRecordInfoMsg(R"({"alarmLinkedRecord":[{"code":"C1","vedioStream":1,"recordTime":10,"preRecordTime":5}]})"),
        pAlarm);
    const auto text = [](qint64 n) { return QDateTime::fromSecsSinceEpoch(n).toString("yyyy-MM-dd hh:mm:ss"); };
    // The span is the alarm time minus preRecordTime to the alarm time plus recordTime: 1600000000
    // - 5 to 1600000000 + 10.
    EXPECT_EQ(pAlarm->vecLinkVideo[0].strStartTime, text(1600000000 - 5));
    EXPECT_EQ(pAlarm->vecLinkVideo[0].strEndTime, text(1600000000 + 10));
    // The alarm's own entry keeps nRecordTime 0, and C9, with no matching record, gets no times.
    EXPECT_EQ(pAlarm->vecLinkVideo[0].nRecordTime, 0);
    EXPECT_TRUE(pAlarm->vecLinkVideo[1].strStartTime.isEmpty());
}

struct SchemeCase
{
    const char* szIni; // null: no file
    const char* szScheme;
};

class UrlSchemeTest : public ::testing::TestWithParam<SchemeCase>
{};

TEST_P(UrlSchemeTest, FollowsLocalConfiguration)
{
    // The file is removed before and after each case so one case's settings cannot reach the next.
    QFile::remove(QDir::current().filePath("Localcfg.ini"));
    if (GetParam().szIni) {
        // The QFile closes when the block ends, so the text is on disk before GetUrlScheme reads
        // it.
        QFile file(QDir::current().filePath("Localcfg.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().szIni);
    }
    EXPECT_EQ(QPyrandelCtrl::GetUrlScheme(), GetParam().szScheme);
    QFile::remove(QDir::current().filePath("Localcfg.ini"));
}

INSTANTIATE_TEST_SUITE_P(Scheme, UrlSchemeTest,
                         ::testing::Values(SchemeCase{nullptr, "https://"}, SchemeCase{"[Other]\nx=1\n", "https://"},
                                           SchemeCase{"[Https]\nenable=1\n", "https://"},
                                           SchemeCase{"[Https]\nenable=0\n", "http://"},
                                           SchemeCase{"[Https]\nenable=2\n", "http://"}));
