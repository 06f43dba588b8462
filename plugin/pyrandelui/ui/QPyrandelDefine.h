#pragma once
#include <QList>
#include <QMetaType>
#include <QString>

namespace PyrandelUI {

// Handling state of an alarm; the same numbers travel to and from the platform.
enum Alarm_DealWith_e
{
    Alarm_DealWith_Pending = 1,
    Alarm_DealWith_Resolve = 2,
    Alarm_DealWith_Suggest = 3,
    Alarm_DealWith_Ignored = 4,
    Alarm_DealWith_UnProcess = 5,
};

enum AlarmType_e
{
    AlarmType_OverTemperature = 15771,
    AlarmType_UnderTemperature = 5129,
};

// One linked video of an alarm.
struct LinkVideoInfo_t
{
    QString strChannelId;
    int nStreamType = 3;
    QString strStartTime; // "yyyy-MM-dd hh:mm:ss"
    QString strEndTime;
    int nRecordSource = 1;
    int nRecordTime = 0;    // seconds recorded after the alarm
    int nPreRecordTime = 0; // seconds recorded before the alarm
};

// One alarm as the page keeps it for its whole life.
struct AlarmInfo_t
{
    QString strAlarmCode;
    int nAlarmType = 0;
    QString strAlarmType;
    QString strAlarmTime;  // local time, "yyyy-MM-dd hh:mm:ss"
    double dAlarmTime = 0; // seconds since 1970
    QString strDeviceName;
    QString strChannelName;
    QString strTemperature;
    QList<LinkVideoInfo_t> vecLinkVideo;
    QList<QString> vecLinkRealMonitor;
    QList<QString> vecPicPath;
    QList<int> vecPlanId;
};

// One alarm message of the event center, decoded on construction. Text that is not a JSON object leaves
// every field at its default (type 0, which no caller keeps) and logs the failure.
class AlarmInfoMsg
{
public:
    explicit AlarmInfoMsg(const QString& strJson);

    QString strAlarmCode;
    int nAlarmType = 0;
    QString strAlarmDate; // seconds since 1970, as text
    QString strDeviceName;
    QString strChannelName;
    QString strHighTemp;
    QList<LinkVideoInfo_t> vecLinkVideo;
    QList<QString> vecLinkRealMonitor;
    QList<int> vecPlanId;
    QList<QString> vecPicture; // at most two paths
};

// The linked recordings of an alarm plan, decoded on construction; empty for text that does not parse.
class LinkRecordInfoMsg
{
public:
    explicit LinkRecordInfoMsg(const QString& strJson);

    QList<LinkVideoInfo_t> vecLinkVideo;
};

// "yyyy-MM-dd hh:mm:ss" in local time of a count of seconds since 1970, truncated to unsigned 32 bits.
QString LocalTimeText(double dSeconds);

} // namespace PyrandelUI

Q_DECLARE_METATYPE(PyrandelUI::Alarm_DealWith_e)
