#pragma once
// The codec's record descriptors: which bytes of a record are which JSON member.
#include <cstddef>
#include <string>
#include <vector>

#include "orvex/RestCodec.h"

namespace Orvex {

struct MetaMember
{
    size_t nOffset = 0;
    int nKind = MetaMember_Int32;
    std::string strName;
};

struct MetaInfo
{
    size_t nSize = 0;
    std::vector<MetaMember> vecMember; // in the order they were added

    // The presence flag that guards member, or null: "hasFieldOf_" + its name, or + its name without
    // leading underscores.
    const MetaMember* FlagOf(const MetaMember& member) const;
    // Bytes a member of nKind takes in a record; 0 for an unknown kind.
    static size_t Width(int nKind);
};

} // namespace Orvex
