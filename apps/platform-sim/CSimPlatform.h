#pragma once

#include "CSimAccounts.h"
#include "CSimAlarmBook.h"
#include "CSimDeviceCatalog.h"
#include "CSimEventCenter.h"
#include "CSimLockBook.h"
#include "CSimPictureStore.h"
#include "CSimPtzBook.h"
#include "CSimSessions.h"

#include <json/json.h>

#include <QSize>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace PyrandelSim {

// Picture paths under this folder are never registered, so the picture server answers them 404.
constexpr const char* kMissingPictureFolder = "/pictures/missing/";

// The simulated platform's state behind the HTTP layer: accounts and sessions, the device
// catalog, the event center, the alarm book and the picture store. Thread-safe after Load.
class CSimPlatform
{
public:
    struct SPublishResult
    {
        int m_nPublished = 0;
        int64_t m_nFirstMsgId = 0;
    };

    explicit CSimPlatform(QSize pictureSize);

    // Reads (or creates) the accounts file and loads the device catalog: strDevicesFile, or the
    // built-in one when that is empty.
    bool Load(const std::string& strAccountsFile, const std::string& strDevicesFile, std::string& strError);

    // Publishes one alarm message object, or an array of them, in order: fills a missing
    // alarmCode ("ALM-<n>") and alarmDate (now, seconds as a string), books each alarm as
    // pending, registers its pictures and appends it to the event center. All or nothing: an
    // element that is not an object, or a non-string alarmCode, publishes none.
    bool Publish(const Json::Value& alarms, SPublishResult& result, std::string& strError);

    // One line such as "Over-temperature alarm at Gate A thermal, 38.2 °C".
    static std::string Describe(const Json::Value& alarm);

    // Picture paths named by an alarmPicture text, as the picture server is asked for them.
    static std::vector<std::string> PicturePaths(const std::string& strAlarmPicture);

    CSimAccounts& Accounts() { return m_accounts; }
    CSimSessions& Sessions() { return m_sessions; }
    const CSimDeviceCatalog& Catalog() const { return m_catalog; }
    CSimEventCenter& Events() { return m_events; }
    CSimAlarmBook& Alarms() { return m_alarms; }
    CSimPictureStore& Pictures() { return m_pictures; }
    CSimPtzBook& Ptz() { return m_ptz; }
    // Video locks.
    CSimLockBook& Locks() { return m_locks; }

private:
    void RegisterPictures(const Json::Value& alarm);

    CSimAccounts m_accounts;
    CSimSessions m_sessions;
    CSimDeviceCatalog m_catalog;
    CSimEventCenter m_events;
    CSimAlarmBook m_alarms;
    CSimPictureStore m_pictures;
    CSimPtzBook m_ptz;
    // Video locks.
    CSimLockBook m_locks;
    // Keeps numbering, booking and publication in one order when requests race.
    std::mutex m_mutexPublish;
};

} // namespace PyrandelSim
