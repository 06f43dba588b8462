#pragma once
#include <cstdint>

namespace Velmo {

// 128-bit type mask held as four 32-bit words; type t (1-based) is bit t-1. Built from an int placed in the
// first word; two masks combine word by word with OR.
struct tagTreeItemType
{
    uint32_t nMask[4] = {0, 0, 0, 0};

    tagTreeItemType() = default;
    explicit tagTreeItemType(int nFirstWord) { nMask[0] = static_cast<uint32_t>(nFirstWord); }

    tagTreeItemType operator|(const tagTreeItemType& other) const
    {
        tagTreeItemType result;
        for (int i = 0; i < 4; ++i)
            result.nMask[i] = nMask[i] | other.nMask[i];
        return result;
    }
    bool HasType(int nType) const
    {
        if (nType < 1 || nType > 128)
            return false;
        const int nBit = nType - 1;
        return (nMask[nBit / 32] >> (nBit % 32)) & 1u;
    }
    bool IsEmpty() const { return !(nMask[0] | nMask[1] | nMask[2] | nMask[3]); }
};

} // namespace Velmo
