#include "ui/QPyrandelDefine.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>

#include <QDateTime>
#include <QStringList>

#include "kvl/CJsonReader.h"
#include "ui/PyrandelLog.h"

namespace PyrandelUI {

namespace {
const char kLogFile[] = "code_path/main/plugin/pyrandelui/ui/QPyrandelDefine";
const int kMaxPictures = 2;

using kvl::CJsonReader;

// Member access that never throws: a member of the wrong type reads as empty text or 0.
QString StringOf(const kvl::Json::Value& value)
{
    std::string strText;
    return CJsonReader::ToString(value, strText) ? QString::fromStdString(strText) : QString();
}

// A whole number in an int; a number with a fraction is cut toward zero as the platform's own clients do.
int IntOf(const kvl::Json::Value& value)
{
    int nValue = 0;
    if (CJsonReader::ToInt(value, nValue))
        return nValue;
    double dValue = 0.0;
    if (CJsonReader::ToDouble(value, dValue) && dValue > INT32_MIN - 1.0 && dValue < INT32_MAX + 1.0)
        return static_cast<int>(dValue);
    return 0;
}

bool ParseObject(const QString& strJson, kvl::Json::Value& root)
{
    const QByteArray text = strJson.toUtf8();
    return CJsonReader::Parse(text.constData(), static_cast<size_t>(text.size()), root, "alarm message")
           && root.isObject();
}

const kvl::Json::Value* ArrayMember(const kvl::Json::Value& object, const char* szName)
{
    const kvl::Json::Value* pValue = CJsonReader::Member(object, szName);
    return pValue && pValue->isArray() ? pValue : nullptr;
}

const kvl::Json::Value& Member(const kvl::Json::Value& object, const char* szName)
{
    return CJsonReader::MemberOrNull(object, szName);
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
    double dHighTemp = 0.0;
    if (CJsonReader::ToDouble(Member(info, "highTemp"), dHighTemp)) {
        // Shown at the precision the platform measures in (a float); a value beyond a float's range as it is.
        if (std::fabs(dHighTemp) <= std::numeric_limits<float>::max())
            dHighTemp = static_cast<double>(static_cast<float>(dHighTemp));
        strHighTemp = QString::number(dHighTemp, 'g', 6);
    }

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
