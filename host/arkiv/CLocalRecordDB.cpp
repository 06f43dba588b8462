/*
 * Keeps the record catalogue as an SQLite file through Qt SQL, with one named connection per
 * object. The constructor first checks the file's header and size and sets aside anything that is
 * not a catalogue, then opens the connection and creates the table and index. If SQLite reports
 * the file corrupt or not a database, the file is set aside and opened once more as a fresh one.
 * AddRecord and QueryRecords work only while m_bOpen is true, and the destructor closes and
 * removes the connection.
 */
#include "arkiv/CLocalRecordDB.h"

#include <atomic>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "common/CWorkFolderFile.h"
#include "kvl/HostLog.h"

namespace Arkiv {

namespace {

// Qt keeps connections in a process-wide registry by name, so each object needs its own; the
// atomic counter gives distinct names even when objects are made on several threads at once, e.g.
// arkiv-local-record-1, then arkiv-local-record-2.
QString NewConnectionName()
{
    static std::atomic<int> s_nNext{0};
    return QStringLiteral("arkiv-local-record-%1").arg(++s_nNext);
}

// The explicit size makes the conversion take the string's whole length as UTF-8 rather than stop
// at a NUL byte.
QString Text(const std::string& strText)
{
    return QString::fromUtf8(strText.data(), static_cast<int>(strText.size()));
}

std::string Utf8(const QVariant& value)
{
    return value.toString().toUtf8().toStdString();
}

// Every column but file_name has a default, and IF NOT EXISTS makes running this on each open
// harmless for a catalogue that already has the table.
const char* const kCreateTable = "CREATE TABLE IF NOT EXISTS local_record ("
                                 " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                 " device_code TEXT NOT NULL DEFAULT '',"
                                 " device_name TEXT NOT NULL DEFAULT '',"
                                 " channel_code TEXT NOT NULL DEFAULT '',"
                                 " channel_name TEXT NOT NULL DEFAULT '',"
                                 " file_dir TEXT NOT NULL DEFAULT '',"
                                 " file_name TEXT NOT NULL,"
                                 " start_time INTEGER NOT NULL DEFAULT 0,"
                                 " end_time INTEGER NOT NULL DEFAULT 0,"
                                 " added_at INTEGER NOT NULL DEFAULT 0)";
// Serves QueryRecords, which filters on channel_code and orders by start_time.
const char* const kCreateIndex =
    "CREATE INDEX IF NOT EXISTS local_record_channel ON local_record(channel_code, start_time)";

} // namespace

// The explicit length keeps the trailing NUL, so the comparison covers all 16 bytes.
const QByteArray CLocalRecordDB::kSqliteHeader("SQLite format 3\0", 16);

CLocalRecordDB::CLocalRecordDB(const QString& strFile)
    : m_strFile(strFile)
    , m_strConnection(NewConnectionName())
{
    // Runs before Open, so a foreign or oversized file is moved away before SQLite opens it.
    SetAsideWhenNotCatalogue();
    // CreateSchema runs only after a successful Open, and it sets m_bDamaged when it fails on a
    // corrupt or non-database file.
    m_bOpen = Open() && CreateSchema();
    if (!m_bOpen && m_bDamaged) {
        // A valid header over broken pages: SQLite says so only once it reads them.
        Close();
        // The connection is closed first so that Open can add a new one under the same name once
        // the file has moved.
        SetAside(QStringLiteral("is a damaged database"));
        m_bDamaged = false;
        // One retry only: if the fresh file fails too, m_bOpen stays false and AddRecord returns
        // -1.
        m_bOpen = Open() && CreateSchema();
    }
}

CLocalRecordDB::~CLocalRecordDB()
{
    // Qt SQL connections belong to the thread that made them, hence the rule that the object is
    // deleted on its creating thread.
    Close();
}

void CLocalRecordDB::Close()
{
    {
        // false looks the connection up without opening it again; an invalid handle means Open
        // never added it, for instance when the folder could not be made.
        QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
        if (db.isValid())
            db.close();
    }
    // Only after every handle above is gone, or Qt warns that the connection is still in use.
    QSqlDatabase::removeDatabase(m_strConnection);
}

void CLocalRecordDB::SetAsideWhenNotCatalogue()
{
    // The catalogue's own size bound is used; ReadHead reads at most the 16 header bytes and
    // reports Read_TooBig from the file size alone.
    const Common::CWorkFolderFile file(m_strFile, kMaxFileBytes);
    QByteArray head;
    const Common::CWorkFolderFile::Read_e eRead = file.ReadHead(head, kSqliteHeader.size());
    // An absent or unreadable file is left in place, and Open then creates it or fails on it.
    if (eRead == Common::CWorkFolderFile::Read_TooBig)
        SetAside(QStringLiteral("is larger than %1 bytes").arg(kMaxFileBytes));
    else if (eRead == Common::CWorkFolderFile::Read_Ok && !head.isEmpty() && head != kSqliteHeader)
        SetAside(QStringLiteral("is not a database")); // an empty file is a new database to SQLite
}

void CLocalRecordDB::SetAside(const QString& strReason)
{
    // An empty target means the file was not moved (another reader moved it, or it cannot be
    // renamed); its journals then stay where they are too.
    const QString strTarget = Common::CWorkFolderFile(m_strFile, kMaxFileBytes).SetAside(strReason);
    if (strTarget.isEmpty())
        return;
    // SQLite's journals go with their database: a left-over one must not be played into the fresh file.
    for (const char* szSuffix : {"-journal", "-wal", "-shm"}) {
        // Each journal takes the target name plus its suffix, e.g. LocalRecord.db-wal becomes
        // LocalRecord.db.bad-wal; a failed rename is logged and the next suffix is still tried.
        if (QFileInfo::exists(m_strFile + szSuffix) && !QFile::rename(m_strFile + szSuffix, strTarget + szSuffix))
            HOST_LOG_ERROR("cannot set aside %s%s with its database", m_strFile.toUtf8().constData(), szSuffix);
    }
}

bool CLocalRecordDB::Open()
{
    const QFileInfo fileInfo(m_strFile);
    // mkpath also succeeds when the folder exists, so this fails only when the folder cannot be
    // made.
    if (!QDir().mkpath(fileInfo.absolutePath())) {
        HOST_LOG_ERROR("cannot create the folder of the record catalogue %s", m_strFile.toUtf8().constData());
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        HOST_LOG_ERROR("the SQLite driver of Qt SQL is missing; the record catalogue %s cannot be kept",
                       m_strFile.toUtf8().constData());
        return false;
    }
    // Registers the connection under this object's unique name; CreateSchema, AddRecord and
    // QueryRecords look it up by that name.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_strConnection);
    db.setDatabaseName(m_strFile);
    // A lock held by another writer is waited for up to 5000 ms instead of failing at once as
    // busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open()) {
        HOST_LOG_ERROR("cannot open the record catalogue %s: %s", m_strFile.toUtf8().constData(),
                       db.lastError().text().toUtf8().constData());
        return false;
    }
    return true;
}

bool CLocalRecordDB::CreateSchema()
{
    QSqlDatabase db = QSqlDatabase::database(m_strConnection, false);
    QSqlQuery query(db);
    for (const char* szStatement : {kCreateTable, kCreateIndex}) {
        if (!query.exec(QString::fromLatin1(szStatement))) {
            // 11 and 26: SQLITE_CORRUPT and SQLITE_NOTADB, also in their extended forms.
            const int nCode = query.lastError().nativeErrorCode().toInt() & 0xFF;
            // Masking keeps the primary code, so an extended code counts as well: 267 & 0xFF is
            // 11.
            m_bDamaged = nCode == 11 || nCode == 26;
            if (!m_bDamaged) // a damaged file is told once, when it is set aside
                HOST_LOG_ERROR("cannot create the record catalogue in %s: %s", m_strFile.toUtf8().constData(),
                               query.lastError().text().toUtf8().constData());
            // Stops at the first failed statement, so the index is never attempted without its
            // table.
            return false;
        }
    }
    // A failure to set the version is only logged: the table exists and can be used, so the schema
    // still counts as made.
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)))
        HOST_LOG_ERROR("cannot mark the version of the record catalogue %s", m_strFile.toUtf8().constData());
    return true;
}

int CLocalRecordDB::AddRecord(const LocalRecordInfo_t& info)
{
    // A catalogue that failed to open still logs each record it cannot keep.
    if (!m_bOpen) {
        HOST_LOG_ERROR("record %s not catalogued: the catalogue %s is not open", info.strFileName.c_str(),
                       m_strFile.toUtf8().constData());
        return -1;
    }
    // A new query on this object's connection for each call; it must run on the thread that
    // created the object.
    QSqlQuery query(QSqlDatabase::database(m_strConnection, false));
    // Positional parameters: the nine addBindValue calls below must follow the column order of
    // this statement.
    query.prepare(QStringLiteral(
        "INSERT INTO local_record (device_code, device_name, channel_code, channel_name, file_dir, file_name,"
        " start_time, end_time, added_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(Text(info.strDeviceCode));
    query.addBindValue(Text(info.strDeviceName));
    query.addBindValue(Text(info.strChannelCode));
    query.addBindValue(Text(info.strChannelName));
    query.addBindValue(Text(info.strFileDir));
    query.addBindValue(Text(info.strFileName));
    query.addBindValue(static_cast<qlonglong>(info.llStartTime));
    query.addBindValue(static_cast<qlonglong>(info.llEndTime));
    // added_at is the time of writing in whole seconds since 1970, not a value from the caller.
    query.addBindValue(static_cast<qlonglong>(QDateTime::currentSecsSinceEpoch()));
    if (!query.exec()) {
        HOST_LOG_ERROR("cannot catalogue record %s in %s: %s", info.strFileName.c_str(), m_strFile.toUtf8().constData(),
                       query.lastError().text().toUtf8().constData());
        return -1;
    }
    return 0;
}

int CLocalRecordDB::QueryRecords(const std::string& strChannelCode, std::vector<LocalRecordInfo_t>& vecInfo)
{
    // Cleared first, so the caller sees an empty list on any failure and never stale rows.
    vecInfo.clear();
    if (!m_bOpen)
        return -1;
    QSqlQuery query(QSqlDatabase::database(m_strConnection, false));
    // id breaks ties between equal start times, so such rows return in the order they were
    // written.
    query.prepare(QStringLiteral(
        "SELECT device_code, device_name, channel_code, channel_name, file_dir, file_name, start_time, end_time"
        " FROM local_record WHERE (? = '' OR channel_code = ?) ORDER BY start_time, id"));
    // The code is bound once for each ?; an empty code satisfies the first test, so
    // QueryRecords("", vec) lists the whole catalogue.
    query.addBindValue(Text(strChannelCode));
    query.addBindValue(Text(strChannelCode));
    if (!query.exec()) {
        HOST_LOG_ERROR("cannot read the record catalogue %s: %s", m_strFile.toUtf8().constData(),
                       query.lastError().text().toUtf8().constData());
        return -1;
    }
    // The value indexes 0 to 7 follow the SELECT list, so reordering that list means changing
    // these too.
    while (query.next()) {
        LocalRecordInfo_t info;
        info.strDeviceCode = Utf8(query.value(0));
        info.strDeviceName = Utf8(query.value(1));
        info.strChannelCode = Utf8(query.value(2));
        info.strChannelName = Utf8(query.value(3));
        info.strFileDir = Utf8(query.value(4));
        info.strFileName = Utf8(query.value(5));
        info.llStartTime = query.value(6).toLongLong();
        info.llEndTime = query.value(7).toLongLong();
        vecInfo.push_back(info);
    }
    return 0;
}

} // namespace Arkiv
