/*
 * Keeps record descriptors. metainfo_create puts a new one into a process-wide registry,
 * metainfo_add_member appends members after checking their kind, bounds and overlap, and FlagOf
 * pairs a member with its "hasFieldOf_" presence flag. Width gives each kind's byte size, which
 * both the bounds check and the overlap check use. Descriptors are never freed, so a pointer from
 * metainfo_create stays valid for the life of the process.
 */
#include "restcodec/MetaInfo.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "kvl/HostLog.h"

namespace Orvex {

namespace {

const char kFlagPrefix[] = "hasFieldOf_";

// Descriptors live for the whole process: the registry owns them, so nobody has to free one and none
// is ever reported as lost.
struct MetaInfoRegistry
{
    std::mutex mutex;
    std::vector<std::unique_ptr<MetaInfo>> vecInfo;
};

MetaInfoRegistry& Registry()
{
    // Allocated and never deleted, so descriptors still work while other statics are being
    // destroyed.
    static MetaInfoRegistry* s_pRegistry = new MetaInfoRegistry(); // outlives static destructors
    return *s_pRegistry;
}

bool Overlaps(const MetaMember& member, size_t nOffset, size_t nWidth)
{
    // Ranges are half-open. An int at 4 covers 4 to 8, so a new int at 6 overlaps (6 < 8 and 4 <
    // 10), while one at 8 does not.
    const size_t nEnd = member.nOffset + MetaInfo::Width(member.nKind);
    return nOffset < nEnd && member.nOffset < nOffset + nWidth;
}

} // namespace

const MetaMember* MetaInfo::FlagOf(const MetaMember& member) const
{
    // A flag has no flag of its own.
    if (member.nKind == MetaMember_PresenceFlag)
        return nullptr;
    // Generated records name the flag after the member without its leading underscores: the placeholder
    // record's "hasFieldOf_nouse" guards "_nouse". An exact match wins.
    const std::string strExact = kFlagPrefix + member.strName;
    const std::string strBare = kFlagPrefix
                                + member.strName.substr(
                                    std::min(member.strName.find_first_not_of('_'), member.strName.size()));
    const MetaMember* pBare = nullptr;
    for (const MetaMember& flag : vecMember) {
        if (flag.nKind != MetaMember_PresenceFlag)
            continue;
        if (flag.strName == strExact)
            return &flag;
        // The first bare match is kept while the loop goes on looking for an exact one.
        if (pBare == nullptr && flag.strName == strBare)
            pBare = &flag;
    }
    return pBare;
}

size_t MetaInfo::Width(int nKind)
{
    switch (nKind) {
    case MetaMember_Int32:
    case MetaMember_PresenceFlag: return sizeof(int32_t);
    case MetaMember_String: return sizeof(const_string);
    // Unknown kinds get width 0, which metainfo_add_member refuses.
    default: return 0;
    }
}

MetaInfo* metainfo_create(size_t nSize)
{
    try {
        std::unique_ptr<MetaInfo> pInfo(new MetaInfo());
        // nSize bounds every later member offset.
        pInfo->nSize = nSize;
        MetaInfoRegistry& registry = Registry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.vecInfo.push_back(std::move(pInfo));
        // The returned pointer stays valid as the vector grows, because growth moves only the
        // unique_ptrs.
        return registry.vecInfo.back().get();
    } catch (const std::exception&) {
        HOST_LOG_ERROR("out of memory for a record descriptor of %zu bytes", nSize);
        return nullptr;
    }
}

int metainfo_add_member(MetaInfo* pInfo, size_t nOffset, int nKind, const char* szJsonName, int /*nReserved*/)
{
    if (pInfo == nullptr || szJsonName == nullptr)
        return -1;
    const size_t nWidth = MetaInfo::Width(nKind);
    if (nWidth == 0) {
        HOST_LOG_ERROR("member \"%s\": unknown kind %d", szJsonName, nKind);
        return -1;
    }
    // The subtraction form cannot overflow the way nOffset + nWidth could. With nSize 12, an int
    // at 8 fits (4 < 4 is false), while one at 10 is refused (2 < 4).
    if (nOffset > pInfo->nSize || pInfo->nSize - nOffset < nWidth) {
        HOST_LOG_ERROR("member \"%s\" at %zu does not fit a record of %zu bytes", szJsonName, nOffset, pInfo->nSize);
        return -1;
    }
    // Two members on the same bytes would make object_clear free one string twice.
    for (const MetaMember& member : pInfo->vecMember) {
        if (Overlaps(member, nOffset, nWidth)) {
            HOST_LOG_ERROR("member \"%s\" at %zu overlaps member \"%s\"", szJsonName, nOffset, member.strName.c_str());
            return -1;
        }
    }
    try {
        MetaMember member;
        member.nOffset = nOffset;
        member.nKind = nKind;
        member.strName = szJsonName;
        pInfo->vecMember.push_back(std::move(member));
    } catch (const std::exception&) {
        // On failure nothing has been appended, so the descriptor stays as it was.
        return -1;
    }
    return 0;
}

size_t metainfo_size(const MetaInfo* pInfo)
{
    // A null descriptor reads as size 0.
    return pInfo != nullptr ? pInfo->nSize : 0;
}

} // namespace Orvex
