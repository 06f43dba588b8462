/*
 * Converts records described by a MetaInfo into jsoncpp values and back, and values to text and
 * back. ToJson walks the descriptor's members in order and skips those CRecordAccess::IsLeftOut
 * reports. FromJson takes each member the object holds with the right type, replaces the stored
 * string or int, and sets the member's presence flag. Write and Read convert between values and
 * text, with Read going through kvl::CJsonReader.
 */
#include "restcodec/CRecordJson.h"

#include "kvl/CJsonReader.h"
#include "restcodec/CRecordAccess.h"

namespace Orvex {

Json::Value CRecordJson::ToJson(const void* pRecord, const MetaInfo& info)
{
    // Starting as an object means a record whose members are all left out still writes "{}" rather
    // than null.
    Json::Value object(Json::objectValue);
    for (const MetaMember& member : info.vecMember) {
        if (CRecordAccess::IsLeftOut(pRecord, info, member))
            continue;
        if (member.nKind == MetaMember_String)
            object[member.strName] = const_string_data(CRecordAccess::String(pRecord, member));
        else
            object[member.strName] = CRecordAccess::Int(pRecord, member);
    }
    return object;
}

void CRecordJson::FromJson(const Json::Value& object, void* pRecord, const MetaInfo& info)
{
    // An array, null or scalar leaves the record untouched.
    if (!object.isObject())
        return;
    for (const MetaMember& member : info.vecMember) {
        // Flags are never read from the JSON; each is set below only when its member was actually
        // stored.
        if (member.nKind == MetaMember_PresenceFlag)
            continue;
        const std::string& strName = member.strName;
        const Json::Value* pValue = object.find(strName.data(), strName.data() + strName.size());
        if (pValue == nullptr)
            continue;
        if (member.nKind == MetaMember_String) {
            std::string strValue;
            if (!kvl::CJsonReader::ToString(*pValue, strValue))
                continue;
            // The new string is made before the old one is released, so a failed allocation keeps
            // the old value.
            const const_string str = const_string_new(strValue.c_str());
            if (str == nullptr)
                continue; // out of memory: the field stays as it was
            // ReplaceString frees the slot's previous string; the record now owns str.
            CRecordAccess::ReplaceString(pRecord, member, str);
        } else {
            int nValue = 0;
            if (!kvl::CJsonReader::ToInt(*pValue, nValue)) // refuses numbers outside 32 bits and fractions
                continue;
            CRecordAccess::SetInt(pRecord, member, nValue);
        }
        // Reached only after a value was stored, so skipped members keep their flag as it was.
        if (const MetaMember* pFlag = info.FlagOf(member))
            CRecordAccess::SetInt(pRecord, *pFlag, 1);
    }
}

std::string CRecordJson::Write(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

bool CRecordJson::Read(const std::string& strText, Json::Value& value)
{
    return kvl::CJsonReader::Parse(strText, value, "REST record");
}

} // namespace Orvex
