#pragma once
#include <QByteArray>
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
// A file that is not an SQLite database (its header), is larger than kMaxFileBytes, or turns out damaged when
// the table is made is logged and set aside as "LocalRecord.db.bad" with its journals (Common::CWorkFolderFile),
// and a fresh catalogue is started in its place.
// Owned by the thread that created it: use and delete it there. Several connections (threads or
// processes) may write at once; a busy file is waited for up to kBusyTimeoutMs.
class CLocalRecordDB : public CLocalRecordDBExternal
{
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr int kBusyTimeoutMs = 5000;
    // A row with its index takes some 200 bytes: 1 GiB holds about five million recordings, decades of a busy
    // client's local recordings; a larger file is not the catalogue this client keeps.
    static constexpr qint64 kMaxFileBytes = 1024LL * 1024 * 1024;
    static const QByteArray kSqliteHeader; // the first 16 bytes of every SQLite 3 database

    explicit CLocalRecordDB(const QString& strFile);
    ~CLocalRecordDB() override;
    CLocalRecordDB(const CLocalRecordDB&) = delete;
    CLocalRecordDB& operator=(const CLocalRecordDB&) = delete;

    // false (logged) when the file could not be opened or its table created.
    bool IsOpen() const { return m_bOpen; }
    int AddRecord(const LocalRecordInfo_t& info) override;
    int QueryRecords(const std::string& strChannelCode, std::vector<LocalRecordInfo_t>& vecInfo) override;

private:
    void SetAsideWhenNotCatalogue();
    void SetAside(const QString& strReason);
    bool Open();
    bool CreateSchema();
    void Close();

    const QString m_strFile;
    const QString m_strConnection;
    bool m_bOpen = false;
    bool m_bDamaged = false; // the schema could not be made because the file is not a sound database
};

} // namespace Arkiv
