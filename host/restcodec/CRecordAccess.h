#pragma once
#include <cstdint>
#include <cstring>

#include "restcodec/MetaInfo.h"

namespace Orvex {

// Reads and writes the members of a record by their descriptor. Records are plain bytes that may sit at
// any alignment, hence memcpy rather than typed pointers.
class CRecordAccess
{
public:
    static int32_t Int(const void* pRecord, const MetaMember& member)
    {
        int32_t nValue = 0;
        std::memcpy(&nValue, Bytes(pRecord) + member.nOffset, sizeof(nValue));
        return nValue;
    }

    static void SetInt(void* pRecord, const MetaMember& member, int32_t nValue)
    {
        std::memcpy(Bytes(pRecord) + member.nOffset, &nValue, sizeof(nValue));
    }

    static const_string String(const void* pRecord, const MetaMember& member)
    {
        const_string str = nullptr;
        std::memcpy(&str, Bytes(pRecord) + member.nOffset, sizeof(str));
        return str;
    }

    // Stores str in the slot without releasing what was there.
    static void SetString(void* pRecord, const MetaMember& member, const_string str)
    {
        std::memcpy(Bytes(pRecord) + member.nOffset, &str, sizeof(str));
    }

    // Releases the slot's string and takes ownership of str.
    static void ReplaceString(void* pRecord, const MetaMember& member, const_string str)
    {
        const_string_clear(String(pRecord, member));
        SetString(pRecord, member, str);
    }

    // A member guarded by a presence flag that is 0 is left out of bodies, paths and queries.
    static bool IsLeftOut(const void* pRecord, const MetaInfo& info, const MetaMember& member)
    {
        if (member.nKind == MetaMember_PresenceFlag)
            return true; // flags say whether another member is there; they are not members themselves
        const MetaMember* pFlag = info.FlagOf(member);
        return pFlag != nullptr && Int(pRecord, *pFlag) == 0;
    }

private:
    static uint8_t* Bytes(void* p) { return static_cast<uint8_t*>(p); }
    static const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }
};

} // namespace Orvex
