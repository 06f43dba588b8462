// The REST codec on arbitrary input: (1) the input as the answer's data text, parsed into a record;
// (2) the input cut at NUL bytes into member values, written as a body and a query, and the body read
// back, which must give the same values.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "orvex/RestCodec.h"

using namespace Orvex;

namespace {

// Each member's trailing number is the byte offset RecordInfo registers for it, so moving, adding
// or retyping a member means changing those offsets to match.
struct Record
{
    int32_t nLevel;           // 0  "level"
    int32_t hasFieldOf_note;  // 4
    const_string note;        // 8  "note"
    const_string name;        // 16 "name"
    // The second presence flag and _nouse are registered but never set, so every record carries
    // them as zero.
    int32_t hasFieldOf_nouse; // 24
    int32_t _nouse;           // 28
};

const MetaInfo* RecordInfo()
{
    // A function-local static built by a lambda is set up once, on the first call, and every fuzz
    // run reuses it; it is never freed.
    static MetaInfo* s_pInfo = [] {
        MetaInfo* pInfo = metainfo_create(sizeof(Record));
        metainfo_add_member(pInfo, 0, MetaMember_Int32, "level", 0);
        metainfo_add_member(pInfo, 4, MetaMember_PresenceFlag, "hasFieldOf_note", 0);
        metainfo_add_member(pInfo, 8, MetaMember_String, "note", 0);
        metainfo_add_member(pInfo, 16, MetaMember_String, "name", 0);
        metainfo_add_member(pInfo, 24, MetaMember_PresenceFlag, "hasFieldOf_nouse", 0);
        metainfo_add_member(pInfo, 28, MetaMember_Int32, "_nouse", 0);
        return pInfo;
    }();
    return s_pInfo;
}

void ParseAsData(const std::string& strText)
{
    // Zeroing first leaves every response field except strData empty.
    PSDKResponse response;
    std::memset(&response, 0, sizeof(response));
    // Only a pointer is passed, so the parse sees the input up to its first NUL byte.
    response.strData = const_string_new(strText.c_str());
    Record record;
    std::memset(&record, 0, sizeof(record));
    // The parse result is ignored here, since arbitrary text may fail. Copying and clearing still
    // run on whatever partial record it produced.
    kvs_response_parse(&response, &record, RecordInfo());
    Record copy;
    object_copy(&copy, &record, RecordInfo());
    object_clear(&record, RecordInfo());
    object_clear(&copy, RecordInfo());
    const_string_clear(response.strData);
}

std::vector<std::string> SplitAtNul(const uint8_t* pData, size_t nSize)
{
    // Starting with one empty part means input without NUL gives a single part, and each NUL byte
    // opens a new one. The resize pads with empty strings or drops extras: "a\0b\0c\0d" keeps
    // "a","b","c", and "x" gives "x","","".
    std::vector<std::string> vecPart(1);
    for (size_t i = 0; i < nSize; ++i) {
        if (pData[i] == 0)
            vecPart.emplace_back();
        else
            vecPart.back() += static_cast<char>(pData[i]);
    }
    vecPart.resize(3);
    return vecPart;
}

void RoundTrip(const uint8_t* pData, size_t nSize)
{
    const std::vector<std::string> vecPart = SplitAtNul(pData, nSize);
    Record source;
    std::memset(&source, 0, sizeof(source));
    // With nSize 1 the product is 2654435761, which becomes -1640531535 as int32_t, so negative
    // levels are covered too.
    source.nLevel = static_cast<int32_t>(nSize * 2654435761u);
    // Odd sizes mark the note present. Even sizes expect it to read back empty.
    source.hasFieldOf_note = static_cast<int32_t>(nSize & 1);
    source.note = const_string_new(vecPart[0].c_str());
    source.name = const_string_new(vecPart[1].c_str());

    PSDKRequest request;
    std::memset(&request, 0, sizeof(request));
    // The built URI is never checked; it only has to be built and freed.
    request.strUri = const_string_new(("/fuzz/{name}/" + vecPart[2]).c_str());
    kvs_request_build_uri(&request, &source, RecordInfo(), &source, RecordInfo());

    PSDKResponse response;
    std::memset(&response, 0, sizeof(response));
    response.strData = vsl_request_build(&source, RecordInfo());
    if (response.strData == nullptr)
        __builtin_trap();
    Record target;
    std::memset(&target, 0, sizeof(target));
    if (kvs_response_parse(&response, &target, RecordInfo()) != 0)
        __builtin_trap(); // the codec's own body text must read back
    if (target.nLevel != source.nLevel || std::strcmp(const_string_data(target.name), vecPart[1].c_str()) != 0)
        __builtin_trap();
    // With the flag clear, the note must come back empty even though source.note holds text.
    const char* szExpectedNote = source.hasFieldOf_note ? vecPart[0].c_str() : "";
    if (std::strcmp(const_string_data(target.note), szExpectedNote) != 0
        || target.hasFieldOf_note != source.hasFieldOf_note)
        __builtin_trap();

    // The URI and body strings belong to no record, so they are released separately.
    object_clear(&source, RecordInfo());
    object_clear(&target, RecordInfo());
    const_string_clear(request.strUri);
    const_string_clear(response.strData);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    ParseAsData(std::string(reinterpret_cast<const char*>(pData), nSize));
    RoundTrip(pData, nSize);
    return 0;
}
