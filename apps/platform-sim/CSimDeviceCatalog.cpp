/*
 * Loads the simulated device tree and alarm plans from JSON, validates them and keeps three views:
 * the tree as clients receive it, a flat channel list with a code index, and plans keyed by id.
 * Load reads a file or the built-in Qt resource and runs ReadDevices before ReadPlans, because
 * plan records are checked against channels already read. ReadDevices edits a copy of the devices
 * array: ReadBehaviour strips the simulator's own members and may rewrite "online", ReadCodec
 * leaves "codec" in place, and the edited copy becomes the tree. The const accessors only read
 * these members.
 */
#include "CSimDeviceCatalog.h"

#include "CSimJson.h"

#include <QFile>

#include <algorithm>
#include <iterator>
#include <iostream>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static int InitSimResourcesOnce()
{
    // Registers the compiled-in resource so that ":/platform-sim/devices.json" can be opened
    // through QFile.
    Q_INIT_RESOURCE(platform_sim);
    return 0;
}

static void InitSimResources()
{
    // A function-local static runs its initialiser exactly once, even when several threads call at
    // the same moment, so repeated Load calls register the resource only once.
    static const int s_nDone = InitSimResourcesOnce();
    (void)s_nDone;
}

namespace PyrandelSim {

namespace {

// Checks types only: string members must be JSON strings and the rest must fit in an int; a
// missing member reads as null and fails both checks.
bool HasMembers(const Json::Value& object, const std::vector<std::pair<const char*, bool>>& vecMembers)
{
    // The bool says whether the member is a string (true) or an integer (false).
    return object.isObject() && std::all_of(vecMembers.begin(), vecMembers.end(), [&](const auto& member) {
               const Json::Value& value = object[member.first];
               return member.second ? value.isString() : value.isInt();
           });
}

} // namespace

bool CSimDeviceCatalog::Load(const std::string& strPath, std::string& strError)
{
    InitSimResources();
    // An empty path selects the built-in resource; any other path is read from disk through the
    // same QFile code.
    const QString strFile = strPath.empty() ? QStringLiteral(":/platform-sim/devices.json")
                                            : QString::fromStdString(strPath);
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly)) {
        strError = "cannot read " + strFile.toStdString() + ": " + file.errorString().toStdString();
        return false;
    }
    Json::Value root;
    std::string strParseError;
    if (!CSimJson::Parse(file.readAll().toStdString(), root, strParseError)) {
        strError = strFile.toStdString() + " is not valid JSON: " + strParseError;
        return false;
    }
    // Plans come after devices because ReadPlans looks channel codes up in m_vecChannels; the file
    // name is put in front of the reader's error.
    if (!root.isObject() || !ReadDevices(root["devices"], strError) || !ReadPlans(root["plans"], strError)) {
        strError = strFile.toStdString() + ": " + strError;
        return false;
    }
    return true;
}

bool CSimDeviceCatalog::ReadDevices(const Json::Value& devices, std::string& strError)
{
    if (!devices.isArray()) {
        strError = "no \"devices\" array";
        return false;
    }
    m_vecChannels.clear();
    m_mapChannelIndex.clear();
    // The copy is edited as channels are read and becomes m_tree only after every device passes,
    // so a rejected file never sets the tree.
    Json::Value tree = devices; // what the tree answer shows
    for (Json::Value& device : tree) {
        if (!HasMembers(device, {{"code", true}, {"name", true}, {"type", false}, {"kind", false}, {"online", false}})
            || !device["channels"].isArray()) {
            strError = "a device lacks code, name, type, kind, online or channels";
            return false;
        }
        // The simulator's own member: the one talk format the device takes.
        Json::Value talkAudioType;
        // removeMember both takes the value out and drops it from the tree copy; a missing or
        // non-integer talkAudioType gives 0.
        device.removeMember("talkAudioType", &talkAudioType);
        const int nTalkAudioType = talkAudioType.isIntegral() ? talkAudioType.asInt() : 0;
        for (Json::Value& channel : device["channels"]) {
            if (!HasMembers(channel, {{"code", true},
                                      {"name", true},
                                      {"online", false},
                                      {"kind", false},
                                      {"type", false},
                                      {"flags", false},
                                      {"subStreamRight", false}})) {
                strError = "a channel of " + device["code"].asString() + " lacks a member";
                return false;
            }
            SChannel entry;
            entry.m_strCode = channel["code"].asString();
            entry.m_strName = channel["name"].asString();
            entry.m_strDeviceName = device["name"].asString();
            // Online only when both the channel and its device have non-zero "online": channel 1
            // on a device with 0 counts as offline.
            entry.m_bOnline = channel["online"].asInt() != 0 && device["online"].asInt() != 0;
            entry.m_nKind = channel["kind"].asInt();
            entry.m_nSubStreamRight = channel["subStreamRight"].asInt();
            // Optional switches default to 0 through get() and count only integer values, so a
            // string such as "1" reads as off.
            const Json::Value ptz = channel.get("ptz", 0);
            entry.m_bPtz = ptz.isIntegral() && ptz.asInt() != 0;
            // The tree always gets "ptz" as 0 or 1, even when the file left it out.
            channel["ptz"] = entry.m_bPtz ? 1 : 0; // the tree says it either way
            const Json::Value audio = channel.get("audio", 0);
            entry.m_bAudio = audio.isIntegral() && audio.asInt() != 0;
            entry.m_strDeviceCode = device["code"].asString();
            entry.m_nDeviceKind = device["kind"].asInt();
            entry.m_nTalkAudioType = nTalkAudioType;
            const Json::Value ivs = channel.get("ivs", 0);
            entry.m_bIvs = ivs.isIntegral() && ivs.asInt() != 0;
            const Json::Value flags = channel.get("flags", 0);
            // Only bit 0 of "flags" is read: flags 5 (binary 101) marks a fisheye, flags 2 does
            // not.
            entry.m_bFisheye = flags.isIntegral() && (flags.asInt() & 1) != 0;
            if (!ReadBehaviour(channel, entry, strError) || !ReadCodec(channel, entry, strError))
                return false;
            // The index is recorded before the push, so size() is the slot the entry is about to
            // take; a code seen twice stops the load.
            if (!m_mapChannelIndex.emplace(entry.m_strCode, m_vecChannels.size()).second) {
                strError = "channel code " + entry.m_strCode + " appears twice";
                return false;
            }
            m_vecChannels.push_back(entry);
        }
    }
    m_tree = Json::Value(Json::objectValue);
    m_tree["devices"] = tree;
    return true;
}

// Both members leave the channel before they are checked, so the tree never carries them. An
// absent liveBehaviour keeps Normal, an absent dropAfterSeconds keeps the 8-second default.
bool CSimDeviceCatalog::ReadBehaviour(Json::Value& channel, SChannel& entry, std::string& strError)
{
    Json::Value behaviour;
    Json::Value dropAfter;
    channel.removeMember("liveBehaviour", &behaviour);
    channel.removeMember("dropAfterSeconds", &dropAfter);
    if (!behaviour.isNull()) {
        static const ELiveBehaviour s_aAll[] = {ELiveBehaviour::Normal, ELiveBehaviour::Offline,
                                                ELiveBehaviour::DropsAfter, ELiveBehaviour::NeverAnswers,
                                                ELiveBehaviour::Refuses};
        // A non-string value fails every comparison and so ends at the error below.
        const auto it = std::find_if(std::begin(s_aAll), std::end(s_aAll), [&](ELiveBehaviour e) {
            return behaviour.isString() && behaviour.asString() == BehaviourName(e);
        });
        if (it == std::end(s_aAll)) {
            strError = "channel " + entry.m_strCode
                       + ": liveBehaviour must be one of normal, offline, dropsAfter, "
                         "neverAnswers, refuses";
            return false;
        }
        entry.m_eLive = *it;
    }
    if (!dropAfter.isNull()) {
        // Fractions are allowed so that tests need not wait whole seconds.
        if (!dropAfter.isNumeric() || !(dropAfter.asDouble() > 0.0) || dropAfter.asDouble() > 86400.0) {
            strError = "channel " + entry.m_strCode + ": dropAfterSeconds must be a number above 0, at most 86400";
            return false;
        }
        entry.m_dDropAfterSec = dropAfter.asDouble();
    }
    // One meaning for both ways of saying it: an offline channel never streams, and a channel
    // that behaves as offline shows as offline in the tree.
    if (entry.m_eLive == ELiveBehaviour::Offline) {
        entry.m_bOnline = false;
        channel["online"] = 0;
    } else if (!entry.m_bOnline) {
        entry.m_eLive = ELiveBehaviour::Offline;
    }
    return true;
}

// A missing codec keeps Mjpeg; any other value, a non-string included, refuses the whole catalog.
bool CSimDeviceCatalog::ReadCodec(const Json::Value& channel, SChannel& entry, std::string& strError)
{
    const Json::Value codec = channel.get("codec", Json::Value());
    if (codec.isNull())
        return true;
    for (ECodec eCodec : {ECodec::Mjpeg, ECodec::H264, ECodec::H265}) {
        if (codec.isString() && codec.asString() == CodecName(eCodec)) {
            entry.m_eCodec = eCodec;
            return true;
        }
    }
    strError = "channel " + entry.m_strCode + ": codec must be one of mjpeg, h264, h265";
    return false;
}

// The switch covers every enumerator; the final return only serves values outside the enum.
const char* CSimDeviceCatalog::CodecName(ECodec eCodec)
{
    switch (eCodec) {
    case ECodec::Mjpeg: return "mjpeg";
    case ECodec::H264: return "h264";
    case ECodec::H265: return "h265";
    }
    return "mjpeg";
}

// As with CodecName, the return after the switch only serves values outside the enum.
const char* CSimDeviceCatalog::BehaviourName(ELiveBehaviour eBehaviour)
{
    switch (eBehaviour) {
    case ELiveBehaviour::Normal: return "normal";
    case ELiveBehaviour::Offline: return "offline";
    case ELiveBehaviour::DropsAfter: return "dropsAfter";
    case ELiveBehaviour::NeverAnswers: return "neverAnswers";
    case ELiveBehaviour::Refuses: return "refuses";
    }
    return "normal";
}

// A missing "plans" member leaves no plans. Each plan keeps only its alarmLinkedRecord array; a
// record naming an unknown channel is logged but kept, and a repeated id replaces the earlier
// plan.
bool CSimDeviceCatalog::ReadPlans(const Json::Value& plans, std::string& strError)
{
    m_mapPlans.clear();
    if (plans.isNull())
        return true;
    if (!plans.isArray()) {
        strError = "\"plans\" is not an array";
        return false;
    }
    for (const Json::Value& plan : plans) {
        if (!plan.isObject() || !plan["id"].isInt() || !plan["alarmLinkedRecord"].isArray()) {
            strError = "a plan lacks id or alarmLinkedRecord";
            return false;
        }
        for (const Json::Value& record : plan["alarmLinkedRecord"]) {
            const bool bKnown = record.isObject() && record["code"].isString()
                                && std::any_of(m_vecChannels.begin(), m_vecChannels.end(), [&](const SChannel& c) {
                                       return c.m_strCode == record["code"].asString();
                                   });
            if (!bKnown)
                std::cerr << "platform-sim: plan " << plan["id"].asInt() << " names a channel not in the tree"
                          << std::endl;
        }
        Json::Value body(Json::objectValue);
        body["alarmLinkedRecord"] = plan["alarmLinkedRecord"];
        m_mapPlans[plan["id"].asInt()] = body;
    }
    return true;
}

// Copies the stored body into plan; plan stays untouched for an unknown id.
bool CSimDeviceCatalog::Plan(int nPlanId, Json::Value& plan) const
{
    const auto it = m_mapPlans.find(nPlanId);
    if (it == m_mapPlans.end())
        return false;
    plan = it->second;
    return true;
}

// std::map keeps its keys sorted, so the ids come back in ascending order.
std::vector<int> CSimDeviceCatalog::PlanIds() const
{
    std::vector<int> vecIds;
    for (const auto& entry : m_mapPlans)
        vecIds.push_back(entry.first);
    return vecIds;
}

// The pointer points into m_vecChannels and stays valid until a later Load rebuilds the vector.
const CSimDeviceCatalog::SChannel* CSimDeviceCatalog::FindChannel(const std::string& strCode) const
{
    const auto it = m_mapChannelIndex.find(strCode);
    return it == m_mapChannelIndex.end() ? nullptr : &m_vecChannels[it->second];
}

// Returns copies of the channels that are online, of kind 1026, behaving Normal and streaming
// MJPEG.
std::vector<CSimDeviceCatalog::SChannel> CSimDeviceCatalog::AlarmSources() const
{
    std::vector<SChannel> vecSources;
    std::copy_if(m_vecChannels.begin(), m_vecChannels.end(), std::back_inserter(vecSources), [](const SChannel& c) {
        // RTSP channels stay out too: a client that plays MJPEG only still shows every demo alarm's video.
        return c.m_bOnline && c.m_nKind == kThermalKind && c.m_eLive == ELiveBehaviour::Normal
               && c.m_eCodec == ECodec::Mjpeg;
    });
    return vecSources;
}

} // namespace PyrandelSim
