#pragma once

#include <json/json.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace PyrandelSim {

// The simulated cameras and alarm plans, loaded once at start from data/devices.json (built into
// the program as a Qt resource) or from a file given by path. Read-only afterwards: thread-safe.
class CSimDeviceCatalog
{
public:
    // How a channel answers a live-video request ("liveBehaviour" in the data file).
    enum class ELiveBehaviour
    {
        Normal,       // streams until the client leaves
        Offline,      // 404: the channel is offline in the tree too
        DropsAfter,   // streams "dropAfterSeconds", then cuts the answer off
        NeverAnswers, // holds the request and sends nothing
        Refuses,      // 403
    };

    enum class ECodec
    {
        Mjpeg,
        H264,
        H265,
    };

    static constexpr int kThermalKind = 1026;
    static constexpr double kDefaultDropAfterSec = 8.0;

    struct SChannel
    {
        std::string m_strCode;
        std::string m_strName;
        std::string m_strDeviceName;
        bool m_bOnline = false; // channel and device both online
        int m_nKind = 0;
        int m_nSubStreamRight = 0;                       // 0 both sub streams, 1 none, 2 sub stream 1 only, 3 both
        ELiveBehaviour m_eLive = ELiveBehaviour::Normal; // Offline exactly when !m_bOnline
        double m_dDropAfterSec = kDefaultDropAfterSec;   // for DropsAfter
        bool m_bPtz = false;                             // "ptz": 1, the camera pans, tilts and zooms
        // Sound and talk: "audio": 1, the channel streams its sound; the device it belongs to, its kind,
        // and the one talk format the device takes ("talkAudioType" of the device, a simulator member;
        // 0: G.711 A-law or µ-law).
        bool m_bAudio = false;
        std::string m_strDeviceCode;
        int m_nDeviceKind = 0;
        int m_nTalkAudioType = 0;
        bool m_bIvs = false;     // "ivs": 1, live video carries intelligent-video metadata (CSimIvsMetadata)
        bool m_bFisheye = false; // "flags" bit 0: a fisheye camera
        // "codec": how all the channel's streams come. Mjpeg over HTTP(S) (the default), or H.264 / H.265 over
        // RTSP through a URL from POST /videoService/media/url.
        ECodec m_eCodec = ECodec::Mjpeg;
    };

    // strPath empty: the built-in data. Returns false with a reason when the data is unusable.
    bool Load(const std::string& strPath, std::string& strError);

    // {"devices":[...]} as the device tree answer carries it: the simulator's own members
    // (liveBehaviour, dropAfterSeconds) left out, channels with liveBehaviour "offline" offline.
    const Json::Value& Tree() const { return m_tree; }

    // The plan's {"alarmLinkedRecord":[...]}; false for an unknown plan.
    bool Plan(int nPlanId, Json::Value& plan) const;
    std::vector<int> PlanIds() const;

    const std::vector<SChannel>& Channels() const { return m_vecChannels; }
    // The channel with this code; null when there is none.
    const SChannel* FindChannel(const std::string& strCode) const;
    // Online thermal channels on online devices that stream normally: where the demo's alarms
    // come from (the test bench's misbehaving channels stay out of the demo).
    std::vector<SChannel> AlarmSources() const;

    // The name of a behaviour as the data file spells it.
    static const char* BehaviourName(ELiveBehaviour eBehaviour);
    // The codec as the tree spells it: "mjpeg", "h264", "h265".
    static const char* CodecName(ECodec eCodec);

private:
    bool ReadDevices(const Json::Value& devices, std::string& strError);
    // Reads and then removes the simulator's own members of one channel.
    static bool ReadBehaviour(Json::Value& channel, SChannel& entry, std::string& strError);
    // Reads "codec" (kept in the tree: clients need it); an unknown codec refuses the catalog.
    static bool ReadCodec(const Json::Value& channel, SChannel& entry, std::string& strError);
    bool ReadPlans(const Json::Value& plans, std::string& strError);

    Json::Value m_tree;
    std::map<int, Json::Value> m_mapPlans;
    std::vector<SChannel> m_vecChannels;
    std::unordered_map<std::string, size_t> m_mapChannelIndex;
};

} // namespace PyrandelSim
