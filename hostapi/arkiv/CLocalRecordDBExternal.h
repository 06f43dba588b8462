#pragma once
#include <string>
#include <vector>

#include "arkiv/LocalRecordInfo.h"

namespace Arkiv {

// An open connection to the local record catalogue. Belongs to the thread that created it
// (CLocalDBManagerExternal::CreateLocalRecordDB): use and destroy it there.
class CLocalRecordDBExternal
{
public:
    virtual ~CLocalRecordDBExternal() = default;
    // Adds one recording; 0 when it is stored, -1 (logged) when the catalogue cannot be written.
    virtual int AddRecord(const LocalRecordInfo_t& info) = 0;
    // The recordings of one channel code (all channels when empty), oldest first; 0 on success.
    virtual int QueryRecords(const std::string& strChannelCode, std::vector<LocalRecordInfo_t>& vecInfo) = 0;
};

} // namespace Arkiv
