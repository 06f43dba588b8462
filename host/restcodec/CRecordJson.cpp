#include "restcodec/CRecordJson.h"

#include <memory>

#include "restcodec/CRecordAccess.h"

namespace Orvex {

Json::Value CRecordJson::ToJson(const void* pRecord, const MetaInfo& info)
{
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
    if (!object.isObject())
        return;
    for (const MetaMember& member : info.vecMember) {
        if (member.nKind == MetaMember_PresenceFlag)
            continue;
        const std::string& strName = member.strName;
        const Json::Value* pValue = object.find(strName.data(), strName.data() + strName.size());
        if (pValue == nullptr)
            continue;
        if (member.nKind == MetaMember_String) {
            if (!pValue->isString())
                continue;
            const const_string str = const_string_new(pValue->asString().c_str());
            if (str == nullptr)
                continue; // out of memory: the field stays as it was
            CRecordAccess::ReplaceString(pRecord, member, str);
        } else {
            if (!pValue->isInt()) // also refuses numbers outside 32 bits and fractions
                continue;
            CRecordAccess::SetInt(pRecord, member, pValue->asInt());
        }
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
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["failIfExtra"] = true;
    std::unique_ptr<Json::CharReader> pReader(builder.newCharReader());
    std::string strErrors;
    try {
        return pReader->parse(strText.data(), strText.data() + strText.size(), &value, &strErrors);
    } catch (const Json::Exception&) {
        return false; // nested deeper than the reader's stack limit
    }
}

} // namespace Orvex
