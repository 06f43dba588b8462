/*
 * Reads the platform's preset list and the answer to an added preset into the PTZ types. Entries
 * without a usable number are dropped, and the outputs are reset before reading, so a failed read
 * leaves nothing behind.
 */
#include "mekan/CPtzPresetReader.h"

#include "kvl/CJsonReader.h"

namespace Mekan {

using kvl::CJsonReader;

bool CPtzPresetReader::ReadList(const Json::Value& data, CruisePresetInfo_t& guard, PrePointInfoVec& vecPreset)
{
    // The outputs are cleared before the check, so on false the caller sees an empty list and a
    // default guard.
    vecPreset.clear();
    guard = CruisePresetInfo_t();
    const Json::Value* pPresets = CJsonReader::Member(data, "presets");
    if (pPresets == nullptr || !pPresets->isArray())
        return false;
    for (const Json::Value& entry : *pPresets) {
        const CruisePresetInfo_t preset = PresetOf(entry);
        if (preset.nNumber >= 0)
            vecPreset.push_back(preset);
    }
    guard = PresetOf(CJsonReader::MemberOrNull(data, "guard"));
    return true;
}

bool CPtzPresetReader::ReadAdded(const Json::Value& data, int& nNumber)
{
    int nValue = -1;
    // On false nNumber keeps the caller's value, because it is only assigned after the check.
    if (!CJsonReader::MemberInt(data, "number", nValue) || nValue < 0)
        return false;
    nNumber = nValue;
    return true;
}

CruisePresetInfo_t CPtzPresetReader::PresetOf(const Json::Value& entry)
{
    CruisePresetInfo_t preset;
    int nNumber = -1;
    if (CJsonReader::MemberInt(entry, "number", nNumber) && nNumber >= 0)
        preset.nNumber = nNumber;
    preset.strName = CJsonReader::StringOr(entry, "name", std::string());
    return preset;
}

} // namespace Mekan
