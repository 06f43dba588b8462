#pragma once

namespace Setrix {

// Video display settings of the client.
struct VideoSettingInfo
{
    // Intelligent-video overlays over live pictures: 1 shown, 0 hidden. One setting drives the rules and the
    // detected objects alike.
    int nIvsShow = 1;
};

// Reads the video display settings from the client's local configuration (Localcfg.ini, section [Video])
// each time it is asked. Thread-safe.
class CVideoConfigExternal
{
public:
    virtual ~CVideoConfigExternal() = default;
    // 0 on success; a missing file or an unusable value gives the defaults above (logged) and still 0.
    // -1 for a null pointer.
    virtual int GetVideoSettingInfo(VideoSettingInfo* pInfo) = 0;
};

} // namespace Setrix
