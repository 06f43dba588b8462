#include "ui/QPyrandelDefine.h"

#include <cstdint>
#include <exception>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <memory>

#include <QDateTime>
#include <QStringList>

#include "kvl/Json.h"
#include "ui/PyrandelLog.h"

namespace PyrandelUI {

namespace {
const char kLogFile[] = "code_path/main/plugin/pyrandelui/ui/QPyrandelDefine";
const int kMaxPictures = 2;

// Member access that never throws: a member of the wrong type reads as empty text or 0.
QString StringOf(const kvl::Json::Value& value)
{
    return value.isString() ? QString::fromStdString(value.asString()) : QString();
}

int IntOf(const kvl::Json::Value& value)
{
    if (value.isInt())
        return value.asInt();
    if (value.isDouble() && value.asDouble() >= INT32_MIN && value.asDouble() <= INT32_MAX)
        return static_cast<int>(value.asDouble());
    if (value.isUInt() && value.asUInt() <= static_cast<unsigned>(INT32_MAX))
        return static_cast<int>(value.asUInt());
    return 0;
}

bool ParseObject(const QString& strJson, kvl::Json::Value& root)
{
    // Building a reader costs more than reading a small alarm: keep one per thread.
    thread_local std::unique_ptr<kvl::Json::CharReader> pReader(kvl::Json::CharReaderBuilder().newCharReader());
    const QByteArray text = strJson.toUtf8();
    try {
        return pReader->parse(text.constData(), text.constData() + text.size(), &root, nullptr) && root.isObject();
    } catch (const std::exception&) {
        // jsoncpp throws for text nested deeper than its stack limit: that is text we cannot read.
        root = kvl::Json::Value();
        return false;
    }
}

const kvl::Json::Value* ArrayMember(const kvl::Json::Value& object, const char* szName)
{
    const kvl::Json::Value* pValue = object.find(szName, szName + std::strlen(szName));
    return pValue && pValue->isArray() ? pValue : nullptr;
}

const kvl::Json::Value& Member(const kvl::Json::Value& object, const char* szName)
{
    static const kvl::Json::Value nullValue;
    if (!object.isObject())
        return nullValue;
    const kvl::Json::Value* pValue = object.find(szName, szName + std::strlen(szName));
    return pValue ? *pValue : nullValue;
}
} // namespace

QString LocalTimeText(double dSeconds)
{
    // Truncated to an unsigned 32-bit count like the platform's own clocks. localtime_r rather than QDateTime:
    // the latter re-reads the time zone on every call, which dominated decoding a poll answer.
    // Text such as "nan" or "1e300" must not reach an undefined conversion.
    if (!(dSeconds > -9.0e18 && dSeconds < 9.0e18))
        dSeconds = 0;
    const time_t nSeconds = static_cast<time_t>(static_cast<quint32>(static_cast<qint64>(dSeconds)));
    struct tm local;
    if (!localtime_r(&nSeconds, &local))
        return QString();
    char szText[80]; // room for any int in each field, so the compiler can prove no truncation
    std::snprintf(szText, sizeof(szText), "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return QString::fromLatin1(szText);
}

AlarmInfoMsg::AlarmInfoMsg(const QString& strJson)
{
    kvl::Json::Value root;
    if (!ParseObject(strJson, root)) {
        PYRANDEL_LOG(kLogFile, "PyrandelUI::AlarmInfoMsg::AlarmInfoMsg", LogError, "parse Json error");
        return;
    }
    strAlarmCode = StringOf(Member(root, "alarmCode"));
    nAlarmType = StringOf(Member(root, "alarmType")).toInt(nullptr, 10);
    strAlarmDate = StringOf(Member(root, "alarmDate"));
    strDeviceName = StringOf(Member(root, "deviceName"));
    strChannelName = StringOf(Member(root, "channelName"));

    const kvl::Json::Value& info = Member(root, "info");
    const kvl::Json::Value& highTemp = Member(info, "highTemp");
    if (highTemp.isNumeric())
        strHighTemp = QString::number(static_cast<double>(highTemp.asFloat()), 'g', 6);

    const kvl::Json::Value& picture = Member(root, "alarmPicture");
    if (!picture.isNull()) {
        const QStringList listPart = StringOf(picture).split(",", Qt::KeepEmptyParts);
        for (int i = 0; i < listPart.size() && i < kMaxPictures; ++i)
            vecPicture.append(listPart.at(i));
    }
    if (const kvl::Json::Value* pPlans = ArrayMember(root, "planIds")) {
        for (const kvl::Json::Value& plan : *pPlans)
            vecPlanId.append(IntOf(plan));
    }
    if (const kvl::Json::Value* pVideos = ArrayMember(root, "linkVideoChannels")) {
        for (const kvl::Json::Value& video : *pVideos) {
            LinkVideoInfo_t link;
            link.nRecordSource = IntOf(Member(video, "streamType"));
            link.strChannelId = StringOf(Member(video, "channelId"));
            vecLinkVideo.append(link);
        }
    }
    if (const kvl::Json::Value* pMonitors = ArrayMember(root, "linkRealMonitors")) {
        for (const kvl::Json::Value& monitor : *pMonitors)
            vecLinkRealMonitor.append(StringOf(Member(monitor, "channelCode")));
    }
}

LinkRecordInfoMsg::LinkRecordInfoMsg(const QString& strJson)
{
    kvl::Json::Value root;
    if (!ParseObject(strJson, root)) {
        PYRANDEL_LOG(kLogFile, "PyrandelUI::LinkRecordInfoMsg::LinkRecordInfoMsg", LogError, "parse Json error");
        return;
    }
    const kvl::Json::Value* pRecords = ArrayMember(root, "alarmLinkedRecord");
    if (!pRecords)
        return;
    for (const kvl::Json::Value& record : *pRecords) {
        LinkVideoInfo_t link;
        link.nRecordSource = IntOf(Member(record, "vedioStream"));
        link.strChannelId = StringOf(Member(record, "code"));
        link.nRecordTime = IntOf(Member(record, "recordTime"));
        link.nPreRecordTime = IntOf(Member(record, "preRecordTime"));
        link.nStreamType = 3;
        vecLinkVideo.append(link);
    }
}

} // namespace PyrandelUI
