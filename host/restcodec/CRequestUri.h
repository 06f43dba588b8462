#pragma once
#include <string>

#include "restcodec/MetaInfo.h"

namespace Orvex {

// The URI of a REST request from its path template and its path and query records.
class CRequestUri
{
public:
    // "{name}" in the path part of strUri becomes the path record's member name, percent-encoded (a value
    // cannot add path segments or a query); the query record's members follow as "name=value&...", each
    // side percent-encoded, after '?' (or '&' when strUri already has a query). Members left out by their
    // presence flag take no part. Null records or descriptors contribute nothing.
    static std::string Complete(const std::string& strUri, const void* pPath, const MetaInfo* pPathInfo,
                                const void* pQuery, const MetaInfo* pQueryInfo);

    // Every byte outside A-Z a-z 0-9 - . _ ~ as %XX.
    static std::string Encode(const std::string& strText);

private:
    static std::string MemberText(const void* pRecord, const MetaMember& member);
    static std::string Substitute(std::string strPath, const void* pPath, const MetaInfo& info);
    static std::string Query(const void* pQuery, const MetaInfo& info);
};

} // namespace Orvex
