/*
 * Builds a request URI from a template and two records described by MetaInfo. Complete splits off
 * any query already written, lets Substitute fill the "{name}" placeholders of the path part, lets
 * Query build "name=value" pairs, and joins the pieces. MemberText gives each member's text, and
 * every value is percent-encoded through CPlatformSession::PercentEncode. Members left out by
 * their presence flag are skipped in both steps.
 */
#include "restcodec/CRequestUri.h"

#include "orvex/CPlatformSession.h"
#include "restcodec/CRecordAccess.h"

namespace Orvex {

std::string CRequestUri::Complete(const std::string& strUri, const void* pPath, const MetaInfo* pPathInfo,
                                  const void* pQuery, const MetaInfo* pQueryInfo)
{
    // Parameters go into the path part only; a query the caller wrote stays as it is.
    const size_t nQueryStart = strUri.find('?');
    // Without a '?', find gives npos and substr keeps the whole string as the path.
    std::string strPath = strUri.substr(0, nQueryStart);
    // strQuery keeps its leading '?', so the test below can check how the caller's query ends.
    std::string strQuery = nQueryStart == std::string::npos ? std::string() : strUri.substr(nQueryStart);

    if (pPath != nullptr && pPathInfo != nullptr)
        strPath = Substitute(strPath, pPath, *pPathInfo);

    const std::string strParams = pQuery != nullptr && pQueryInfo != nullptr ? Query(pQuery, *pQueryInfo)
                                                                             : std::string();
    if (!strParams.empty()) {
        // With params "x=1": "/a" becomes "/a?x=1", "/a?b=2" becomes "/a?b=2&x=1", and "/a?"
        // becomes "/a?x=1".
        if (strQuery.empty())
            strQuery = "?";
        else if (strQuery.back() != '?' && strQuery.back() != '&')
            strQuery += '&';
        strQuery += strParams;
    }
    return strPath + strQuery;
}

std::string CRequestUri::Encode(const std::string& strText)
{
    return CPlatformSession::PercentEncode(strText);
}

std::string CRequestUri::MemberText(const void* pRecord, const MetaMember& member)
{
    if (member.nKind == MetaMember_String)
        return const_string_data(CRecordAccess::String(pRecord, member));
    // Int members are written in decimal, so -5 gives "-5".
    return std::to_string(CRecordAccess::Int(pRecord, member));
}

std::string CRequestUri::Substitute(std::string strPath, const void* pPath, const MetaInfo& info)
{
    for (const MetaMember& member : info.vecMember) {
        if (CRecordAccess::IsLeftOut(pPath, info, member))
            continue;
        // Every occurrence is replaced, so "/v/{id}/{id}" gets the value twice.
        const std::string strPlaceholder = "{" + member.strName + "}";
        const std::string strValue = Encode(MemberText(pPath, member));
        // Searching on after the inserted value: an encoded value holds no braces to match again.
        for (size_t nAt = strPath.find(strPlaceholder); nAt != std::string::npos;
             nAt = strPath.find(strPlaceholder, nAt + strValue.size()))
            strPath.replace(nAt, strPlaceholder.size(), strValue);
    }
    return strPath;
}

std::string CRequestUri::Query(const void* pQuery, const MetaInfo& info)
{
    std::string strQuery;
    for (const MetaMember& member : info.vecMember) {
        if (CRecordAccess::IsLeftOut(pQuery, info, member))
            continue;
        // A '&' goes only between pairs. When every member is left out the result is empty, and
        // Complete then adds no '?'.
        if (!strQuery.empty())
            strQuery += '&';
        strQuery += Encode(member.strName) + '=' + Encode(MemberText(pQuery, member));
    }
    return strQuery;
}

} // namespace Orvex
