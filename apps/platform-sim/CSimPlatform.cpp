/*
 * Publishes alarm messages into the simulated platform and prepares the snapshot pictures they
 * name. Publish validates the whole batch first. Then, under m_mutexPublish, it fills in missing
 * codes and dates, books each alarm with a description, registers its picture paths with the
 * picture store, and hands the compact JSON texts to the event center in one call. Describe,
 * PicturePaths and the local helpers turn alarm fields into a summary line, server paths, a
 * display time and a per-path seed.
 */
#include "CSimPlatform.h"

#include "CSimJson.h"

#include <QDateTime>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace PyrandelSim {

namespace {

// FNV-1a: stable across runs, unlike std::hash, so a path draws the same picture every time.
uint32_t StableHash(const std::string& strText)
{
    // Each byte is mixed in with xor and then a multiply that wraps modulo 2^32; an empty string
    // returns the starting value.
    uint32_t nHash = 2166136261u;
    for (unsigned char c : strText) {
        nHash ^= c;
        nHash *= 16777619u;
    }
    return nHash;
}

// Strips only space, tab, CR and LF; all-blank text gives an empty string.
std::string Trim(const std::string& strText)
{
    const auto nBegin = strText.find_first_not_of(" \t\r\n");
    if (nBegin == std::string::npos)
        return std::string();
    const auto nEnd = strText.find_last_not_of(" \t\r\n");
    return strText.substr(nBegin, nEnd - nBegin + 1);
}

// alarmDate may be digits in a string or an integer count of seconds since the epoch. Any other
// type, or a string stoll cannot read, gives an empty time. The formatted text is in local time.
QString TimeText(const Json::Value& alarmDate)
{
    long long nSeconds = 0;
    if (alarmDate.isString()) {
        try {
            nSeconds = std::stoll(alarmDate.asString());
        } catch (const std::exception&) {
            return QString();
        }
    } else if (alarmDate.isIntegral()) {
        nSeconds = alarmDate.asLargestInt();
    } else {
        return QString();
    }
    return QDateTime::fromSecsSinceEpoch(nSeconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

CSimPlatform::CSimPlatform(QSize pictureSize)
    : m_pictures(pictureSize)
{
}

bool CSimPlatform::Load(const std::string& strAccountsFile, const std::string& strDevicesFile, std::string& strError)
{
    // Accounts load first; if that fails, the catalog is not loaded and strError holds the
    // accounts error.
    return m_accounts.Load(strAccountsFile, strError) && m_catalog.Load(strDevicesFile, strError);
}

std::string CSimPlatform::Describe(const Json::Value& alarm)
{
    const std::string strType = alarm["alarmType"].isString() ? alarm["alarmType"].asString() : std::string();
    // A type that is absent or not a string shows as "Alarm of type ?".
    std::string strText = strType == "15771"  ? "Over-temperature alarm"
                          : strType == "5129" ? "Under-temperature alarm"
                                              : "Alarm of type " + (strType.empty() ? std::string("?") : strType);
    const Json::Value& channel = alarm["channelName"];
    const Json::Value& device = alarm["deviceName"];
    // The channel name is preferred; the device name is used only when the channel name is
    // missing, not a string, or empty.
    if (channel.isString() && !channel.asString().empty())
        strText += " at " + channel.asString();
    else if (device.isString() && !device.asString().empty())
        strText += " at " + device.asString();
    const Json::Value& info = alarm["info"];
    // The temperature is appended, with one decimal, only when info.highTemp is numeric.
    if (info.isObject() && info["highTemp"].isNumeric()) {
        char aTemp[32];
        std::snprintf(aTemp, sizeof(aTemp),
                      ", %.1f \xC2\xB0"
                      "C",
                      info["highTemp"].asDouble());
        strText += aTemp;
    }
    return strText;
}

std::vector<std::string> CSimPlatform::PicturePaths(const std::string& strAlarmPicture)
{
    std::vector<std::string> vecPaths;
    size_t nStart = 0;
    while (nStart <= strAlarmPicture.size()) {
        auto nComma = strAlarmPicture.find(',', nStart);
        if (nComma == std::string::npos)
            nComma = strAlarmPicture.size();
        std::string strPath = Trim(strAlarmPicture.substr(nStart, nComma - nStart));
        nStart = nComma + 1;
        // A full URL names its path on whatever server; the picture server here serves that path.
        const auto nScheme = strPath.find("://");
        if (nScheme != std::string::npos) {
            const auto nSlash = strPath.find('/', nScheme + 3);
            // A URL with no path after its host yields an empty string and is skipped.
            strPath = nSlash == std::string::npos ? std::string() : strPath.substr(nSlash);
        }
        if (strPath.empty())
            continue;
        if (strPath[0] != '/')
            strPath.insert(strPath.begin(), '/');
        vecPaths.push_back(strPath);
    }
    return vecPaths;
}

void CSimPlatform::RegisterPictures(const Json::Value& alarm)
{
    if (!alarm["alarmPicture"].isString())
        return;
    CSimSnapshotRenderer::SScene scene;
    const Json::Value& info = alarm["info"];
    scene.m_bHasTemp = info.isObject() && info["highTemp"].isNumeric();
    scene.m_dHighTemp = scene.m_bHasTemp ? info["highTemp"].asDouble() : 0.0;
    // Falls back to deviceName only when channelName is not a string; an empty channelName string
    // is still used as the caption.
    const Json::Value& caption = alarm["channelName"].isString() ? alarm["channelName"] : alarm["deviceName"];
    scene.m_strCaption = caption.isString() ? QString::fromStdString(caption.asString()) : QString();
    scene.m_strTime = TimeText(alarm["alarmDate"]);
    int nIndex = 0;
    for (const auto& strPath : PicturePaths(alarm["alarmPicture"].asString())) {
        // Pictures under the missing folder are never served (404): an alarm whose picture cannot be had.
        if (strPath.compare(0, std::strlen(kMissingPictureFolder), kMissingPictureFolder) == 0)
            continue;
        // The seed depends only on the path, so a picture renders the same way on every run.
        // m_nIndex numbers this alarm's registered pictures from 1 and does not count the skipped
        // missing-folder paths.
        scene.m_nSeed = StableHash(strPath);
        scene.m_nIndex = ++nIndex;
        m_pictures.Register(strPath, scene);
    }
}

bool CSimPlatform::Publish(const Json::Value& alarms, SPublishResult& result, std::string& strError)
{
    // A single object is wrapped as a one-element list, so both input forms take the same path.
    Json::Value list(Json::arrayValue);
    if (alarms.isArray())
        list = alarms;
    else
        list.append(alarms);
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& alarm = list[i];
        if (!alarm.isObject()) {
            strError = "alarm " + std::to_string(i) + " is not a JSON object";
            return false;
        }
        if (alarm.isMember("alarmCode") && !alarm["alarmCode"].isString()) {
            strError = "alarm " + std::to_string(i) + ": alarmCode is not a string";
            return false;
        }
    }

    // Validation ran before the lock, so a rejected batch books and publishes nothing.
    std::lock_guard<std::mutex> lock(m_mutexPublish);
    std::vector<std::string> vecMessages;
    // Iterates by value, so the filled-in fields change only the copy that gets published, not the
    // caller's JSON.
    for (Json::Value alarm : list) {
        // An empty alarmCode string is replaced, just like a missing one.
        if (!alarm.isMember("alarmCode") || alarm["alarmCode"].asString().empty())
            alarm["alarmCode"] = m_alarms.NewCode();
        if (!alarm.isMember("alarmDate"))
            alarm["alarmDate"] = std::to_string(static_cast<long long>(std::time(nullptr)));
        const Json::Value describe = alarm.get("alarmDescribe", Json::Value());
        // A string alarmDescribe in the message is booked as it is; otherwise Describe builds one.
        m_alarms.Add(alarm["alarmCode"].asString(), describe.isString() ? describe.asString() : Describe(alarm));
        RegisterPictures(alarm);
        vecMessages.push_back(CSimJson::Compact(alarm));
    }
    result.m_nPublished = static_cast<int>(vecMessages.size());
    // The event center's return value is stored as the batch's first message id.
    result.m_nFirstMsgId = m_events.Publish(vecMessages);
    return true;
}

} // namespace PyrandelSim
