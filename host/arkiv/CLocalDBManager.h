#pragma once
#include <QString>

#include "arkiv/CLocalDBManagerExternal.h"
#include "orvex/CObservableService.h"

namespace Arkiv {

// Local record index service: the record catalogue kept in kFileName under the client's working folder.
// CreateLocalRecordDB opens a connection for the calling thread (the file and its table are made on
// first use); DestroyLocalRecordDB closes it. Observers registered here are kept in a thread-safe list.
class CLocalDBManager : public Orvex::CObservableService<CLocalDBManagerExternal>
{
public:
    static constexpr const char* kFileName = "LocalRecord.db";

    // strWorkDir empty: the current folder at construction.
    explicit CLocalDBManager(const std::string& strWorkDir = std::string());
    ~CLocalDBManager() override;

    // Never null: a catalogue that cannot be opened is logged, and its AddRecord fails with -1.
    CLocalRecordDBExternal* CreateLocalRecordDB() override;
    void DestroyLocalRecordDB(CLocalRecordDBExternal* pDB) override;
    QString GetDatabaseFile() const { return m_strFile; }

private:
    QString m_strFile;
};

} // namespace Arkiv
