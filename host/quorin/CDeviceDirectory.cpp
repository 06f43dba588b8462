/*
 * Builds a snapshot of the device tree from platform JSON and answers lookups by code. FromJson
 * walks devices in array order and keeps the first of any repeated device or channel code. It
 * fills three maps: device code to position in the device vector, channel code to channel, and
 * channel code to codec for channels that are not MJPEG. Channel codes must be unique across the
 * whole tree, not only within one device. Equality compares devices in order, plus every channel
 * and its codec, so a refresh can tell whether anything a caller reads has changed.
 */
#include "quorin/CDeviceDirectory.h"

#include <tuple>

#include "kvl/CJsonReader.h"

namespace Quorin {

namespace {

using kvl::CJsonReader;

// The kind the channel's extra information reports for a camera that moves.
const int kExtraKindPtz = 1;

const Json::Value& Member(const Json::Value& object, const char* pName)
{
    return CJsonReader::MemberOrNull(object, pName);
}

std::string Text(const Json::Value& object, const char* pName)
{
    return CJsonReader::StringOr(object, pName, std::string());
}

int Int(const Json::Value& object, const char* pName)
{
    return CJsonReader::IntOr(object, pName, 0);
}

unsigned int UInt(const Json::Value& object, const char* pName)
{
    const Json::Value* pValue = CJsonReader::Member(object, pName);
    unsigned int nValue = 0;
    // An absent member, or one ToUInt rejects, reads as 0.
    return pValue != nullptr && CJsonReader::ToUInt(*pValue, nValue) ? nValue : 0u;
}

bool SameChannel(const ChannelInfo& a, const ChannelInfo& b)
{
    // Compares every ChannelInfo field FromJson fills, so two snapshots built from identical
    // answers compare equal.
    return std::tie(a.strChannelId, a.strCode, a.strName, a.strDevCode, a.nOnline, a.nKind, a.nType, a.nFlags,
                    a.nSubStreamRight, a.nIndex, a.nExtraKind, a.nAudio, a.nSplitTrace)
           == std::tie(b.strChannelId, b.strCode, b.strName, b.strDevCode, b.nOnline, b.nKind, b.nType, b.nFlags,
                       b.nSubStreamRight, b.nIndex, b.nExtraKind, b.nAudio, b.nSplitTrace);
}

bool SameDevice(const DeviceInfoAll& a, const DeviceInfoAll& b)
{
    // The channel code list is compared in order, so reordered channels count as a change.
    return std::tie(a.info.strDeviceId, a.info.strCode, a.info.strName, a.info.nType, a.info.nKind, a.info.nOnline,
                    a.info.nParam, a.vecChannelCode)
           == std::tie(b.info.strDeviceId, b.info.strCode, b.info.strName, b.info.nType, b.info.nKind, b.info.nOnline,
                       b.info.nParam, b.vecChannelCode);
}

// What the channel can do beside streaming: a member that is absent, not a number or not 1 counts as 0.
void ReadCapabilities(const Json::Value& channel, ChannelInfo& info)
{
    info.nExtraKind = Int(channel, "ptz") == 1 ? kExtraKindPtz : 0;
    info.nAudio = Int(channel, "audio") == 1 ? 1 : 0;
    info.nSplitTrace = Int(channel, "splitTrace") == 1 ? 1 : 0;
}

} // namespace

bool CDeviceDirectory::FromJson(const Json::Value& data, CDeviceDirectory& directory,
                                std::vector<std::string>& vecProblem)
{
    // Reset first, so the caller's directory keeps no entries from an earlier build, even when
    // false is returned.
    directory = CDeviceDirectory();
    const Json::Value& devices = Member(data, "devices");
    if (!devices.isArray()) {
        vecProblem.push_back("the answer holds no \"devices\" array");
        return false;
    }

    for (Json::ArrayIndex nDevice = 0; nDevice < devices.size(); ++nDevice) {
        const Json::Value& device = devices[nDevice];
        DeviceInfoAll entry;
        entry.info.strCode = Text(device, "code");
        if (entry.info.strCode.empty()) {
            vecProblem.push_back("device #" + std::to_string(nDevice) + " has no code; skipped");
            continue;
        }
        // A repeated device is skipped whole, so none of its channels are read.
        if (directory.m_mapDeviceIndex.count(entry.info.strCode) != 0) {
            vecProblem.push_back("device " + entry.info.strCode + " is listed twice; the first entry is kept");
            continue;
        }
        entry.info.strDeviceId = entry.info.strCode;
        entry.info.strName = Text(device, "name");
        entry.info.nType = Int(device, "type");
        entry.info.nKind = Int(device, "kind");
        entry.info.nOnline = Int(device, "online");
        entry.info.nParam = 0;

        const Json::Value& channels = Member(device, "channels");
        // A missing or non-array channels member gives a device with no channels and records no
        // problem.
        const Json::ArrayIndex nChannels = channels.isArray() ? channels.size() : 0;
        for (Json::ArrayIndex nChannel = 0; nChannel < nChannels; ++nChannel) {
            const Json::Value& channel = channels[nChannel];
            ChannelInfo info;
            info.strCode = Text(channel, "code");
            if (info.strCode.empty()) {
                vecProblem.push_back("channel #" + std::to_string(nChannel) + " of device " + entry.info.strCode
                                     + " has no code; skipped");
                continue;
            }
            // Checked against channels of every device read so far, so a code already used under
            // an earlier device is dropped here.
            if (directory.m_mapChannel.count(info.strCode) != 0) {
                vecProblem.push_back("channel " + info.strCode + " is listed twice; the first entry is kept");
                continue;
            }
            info.strChannelId = info.strCode;
            info.strName = Text(channel, "name");
            info.strDevCode = entry.info.strCode;
            info.nOnline = Int(channel, "online");
            info.nKind = Int(channel, "kind");
            info.nType = Int(channel, "type");
            info.nFlags = UInt(channel, "flags");
            info.nSubStreamRight = Int(channel, "subStreamRight");
            // The index counts only channels kept for this device, so skipped ones leave no gap:
            // if channel #1 of three has no code, the third gets index 1.
            info.nIndex = static_cast<int>(entry.vecChannelCode.size());
            const std::string strCodec = Text(channel, "codec");
            // Absent and explicit "mjpeg" both store nothing, and ChannelCodec answers "mjpeg" for
            // them. Other codecs are kept cut to 16 characters.
            if (!strCodec.empty() && strCodec != "mjpeg")
                directory.m_mapCodec.emplace(info.strCode, strCodec.substr(0, 16));
            ReadCapabilities(channel, info);
            // One channel with splitTrace set marks its device with nParam 1; otherwise nParam
            // stays 0.
            if (info.nSplitTrace == 1)
                entry.info.nParam = 1;
            entry.vecChannelCode.push_back(info.strCode);
            directory.m_mapChannel.emplace(info.strCode, info);
        }
        // The index is taken before push_back, so it is this device's position in m_vecDevice.
        directory.m_mapDeviceIndex.emplace(entry.info.strCode, directory.m_vecDevice.size());
        directory.m_vecDevice.push_back(std::move(entry));
    }
    return true;
}

const ChannelInfo* CDeviceDirectory::FindChannel(const std::string& strCode) const
{
    const auto it = m_mapChannel.find(strCode);
    return it == m_mapChannel.end() ? nullptr : &it->second;
}

std::string CDeviceDirectory::ChannelCodec(const std::string& strCode) const
{
    const auto it = m_mapCodec.find(strCode);
    return it == m_mapCodec.end() ? std::string("mjpeg") : it->second;
}

const DeviceInfoAll* CDeviceDirectory::FindDevice(const std::string& strCode) const
{
    const auto it = m_mapDeviceIndex.find(strCode);
    // The pointer stays valid while this directory lives, since m_vecDevice is not changed after
    // FromJson.
    return it == m_mapDeviceIndex.end() ? nullptr : &m_vecDevice[it->second];
}

bool CDeviceDirectory::operator==(const CDeviceDirectory& other) const
{
    // Equal channel counts, together with every channel here being found in other, prove both
    // sides hold the same channel codes.
    if (m_vecDevice.size() != other.m_vecDevice.size() || m_mapChannel.size() != other.m_mapChannel.size())
        return false;
    for (size_t n = 0; n < m_vecDevice.size(); ++n) {
        if (!SameDevice(m_vecDevice[n], other.m_vecDevice[n]))
            return false;
    }
    for (const auto& item : m_mapChannel) {
        const ChannelInfo* pOther = other.FindChannel(item.first);
        if (pOther == nullptr || !SameChannel(item.second, *pOther)
            || ChannelCodec(item.first) != other.ChannelCodec(item.first))
            return false;
    }
    return true;
}

} // namespace Quorin
