#pragma once
#include "kvl/Json.h"
#include "mekan/PtzTypes.h"

namespace Mekan {

// The platform's answers about a channel's PTZ presets, read without trusting them:
//   list  (GET  /videoService/ptz/presets): data {"presets": [{"number": int, "name": s}, ...], "guard": {...}}
//   added (POST /videoService/ptz/presets): data {"number": int}
// A number is a whole number from 0 that an int holds; an entry without one is left out, a name that is no
// text is left empty. Plain rules, no state: any thread.
class CPtzPresetReader
{
public:
    // false when data is no object or its "presets" no array (the list is unknown); otherwise the usable
    // entries in vecPreset and the guard position in guard (number -1 when the answer names none).
    static bool ReadList(const Json::Value& data, CruisePresetInfo_t& guard, PrePointInfoVec& vecPreset);
    // false when the answer names no usable number for the preset just kept.
    static bool ReadAdded(const Json::Value& data, int& nNumber);
    // One entry; number -1 when it has no usable number.
    static CruisePresetInfo_t PresetOf(const Json::Value& entry);
};

} // namespace Mekan
