#pragma once
#include <QString>

#include "arkiv/CLocalRecordDBExternal.h"

namespace Arkiv {

// One connection to the record catalogue, an SQLite file:
//   table local_record(id INTEGER PRIMARY KEY AUTOINCREMENT, device_code, device_name, channel_code,
//                      channel_name, file_dir, file_name TEXT NOT NULL, start_time, end_time INTEGER,
//                      added_at INTEGER: seconds since 1970 when the row was written)
//   index local_record_channel(channel_code, start_time); PRAGMA user_version = kSchemaVersion.
// The file and the table are created on first use. Every value travels as a bound parameter, never as
// SQL text, so names from the platform cannot change a statement.
// Owned by the thread that created it: use and delete it there. Several connections (threads or
// processes) may write at once; a busy file is waited for up to kBusyTimeoutMs.
class CLocalRecordDB : public CLocalRecordDBExternal
{
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr int kBusyTimeoutMs = 5000;

    explicit CLocalRecordDB(const QString& strFile);
    ~CLocalRecordDB() override;
    CLocalRecordDB(const CLocalRecordDB&) = delete;
    CLocalRecordDB& operator=(const CLocalRecordDB&) = delete;

    // false (logged) when the file could not be opened or its table created.
    bool IsOpen() const { return m_bOpen; }
    int AddRecord(const LocalRecordInfo_t& info) override;
    int QueryRecords(const std::string& strChannelCode, std::vector<LocalRecordInfo_t>& vecInfo) override;

private:
    bool Open();
    bool CreateSchema();

    const QString m_strFile;
    const QString m_strConnection;
    bool m_bOpen = false;
};

} // namespace Arkiv
