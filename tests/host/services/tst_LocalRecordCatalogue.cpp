// The local record catalogue: an SQLite file in the working folder.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "arkiv/CLocalDBManager.h"
#include "arkiv/CLocalRecordDB.h"
#include "arkiv/CLocalRecordDBExternal.h"

namespace {

// Builds a record with fixed device fields; the channel code, channel name and start time vary.
// The file name is derived from the name, and the end time is the start plus 5, so start
// 1704103200 gives end 1704103205.
Arkiv::LocalRecordInfo_t Entry(const std::string& strChannel, const std::string& strName, int64_t llStart)
{
    Arkiv::LocalRecordInfo_t info;
    info.strDeviceCode = "dev-1";
    info.strDeviceName = "Gate device";
    info.strChannelCode = strChannel;
    info.strChannelName = strName;
    info.strFileDir = "/rec/20240101";
    info.strFileName = strName + "_2024_01_01_10_00_00_000.mkv";
    info.llStartTime = llStart;
    info.llEndTime = llStart + 5;
    return info;
}

// The catalogue's file opened by a second, independent connection, as another program would.
class CIndependentReader
{
public:
    // Every reader uses the same connection name, kName, so only one reader should be alive at a
    // time. m_bOpen keeps the result of the read-only open, and the test asserts it before
    // querying.
    explicit CIndependentReader(const QString& strFile)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kName);
        db.setDatabaseName(strFile);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        m_bOpen = db.open();
    }
    // The connection is fetched without opening it and closed. It is then removed by name, which
    // is allowed because no QSqlDatabase copy from the constructor is still alive.
    ~CIndependentReader()
    {
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
    }
    bool IsOpen() const { return m_bOpen; }
    // Returns the first column of each row as text. A statement that fails gives an empty list,
    // the same as one that returns no rows.
    QStringList Column(const QString& strSql) const
    {
        QStringList list;
        QSqlQuery query(QSqlDatabase::database(kName, false));
        if (query.exec(strSql)) {
            while (query.next())
                list << query.value(0).toString();
        }
        return list;
    }

private:
    static constexpr const char* kName = "independent-reader";
    bool m_bOpen = false;
};

class LocalRecordCatalogueTest : public testing::Test
{
protected:
    // The ASSERT ends the test at once if the temporary folder could not be made. Each test gets
    // its own folder, removed when the fixture is destroyed.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QTemporaryDir m_dir;
};

TEST_F(LocalRecordCatalogueTest, CreatedOnFirstUseAndReadableBack)
{
    Arkiv::CLocalDBManager manager(m_dir.path().toStdString());
    const QString strFile = m_dir.filePath("LocalRecord.db");
    EXPECT_EQ(manager.GetDatabaseFile(), strFile);
    // The manager only works out the path; the file must not be created until a connection writes
    // to it.
    EXPECT_FALSE(QFile::exists(strFile)); // nothing until someone records

    // The raw pointer is handed back to the manager through DestroyLocalRecordDB after use.
    Arkiv::CLocalRecordDBExternal* pDB = manager.CreateLocalRecordDB();
    ASSERT_NE(pDB, nullptr);
    EXPECT_EQ(pDB->AddRecord(Entry("ch-1", "Gate", 1704103200)), 0);
    EXPECT_EQ(pDB->AddRecord(Entry("ch-2", u8"北门", 1704103100)), 0);
    manager.DestroyLocalRecordDB(pDB);
    ASSERT_TRUE(QFile::exists(strFile));

    // A new connection reads what the first one wrote.
    pDB = manager.CreateLocalRecordDB();
    std::vector<Arkiv::LocalRecordInfo_t> vecAll;
    // An empty channel code selects the records of every channel.
    ASSERT_EQ(pDB->QueryRecords("", vecAll), 0);
    ASSERT_EQ(vecAll.size(), 2u);
    // The ch-2 record starts at 1704103100, 100 seconds before ch-1, so it comes first even though
    // it was added second.
    EXPECT_EQ(vecAll[0].strChannelName, u8"北门"); // oldest first
    EXPECT_EQ(vecAll[1].strChannelCode, "ch-1");
    EXPECT_EQ(vecAll[1].strDeviceName, "Gate device");
    EXPECT_EQ(vecAll[1].strFileDir, "/rec/20240101");
    EXPECT_EQ(vecAll[1].strFileName, "Gate_2024_01_01_10_00_00_000.mkv");
    EXPECT_EQ(vecAll[1].llStartTime, 1704103200);
    EXPECT_EQ(vecAll[1].llEndTime, 1704103205);
    std::vector<Arkiv::LocalRecordInfo_t> vecOne;
    ASSERT_EQ(pDB->QueryRecords("ch-1", vecOne), 0);
    ASSERT_EQ(vecOne.size(), 1u);
    manager.DestroyLocalRecordDB(pDB);

    CIndependentReader reader(strFile);
    ASSERT_TRUE(reader.IsOpen());
    // The table's CREATE text is matched by substring, so only the presence of each column name is
    // checked, not its order or type.
    const QStringList listTables = reader.Column("SELECT sql FROM sqlite_master WHERE name = 'local_record'");
    ASSERT_EQ(listTables.size(), 1);
    for (const char* szColumn : {"device_code", "device_name", "channel_code", "channel_name", "file_dir", "file_name",
                                 "start_time", "end_time", "added_at"})
        EXPECT_TRUE(listTables.first().contains(szColumn)) << szColumn;
    EXPECT_EQ(reader.Column("PRAGMA user_version"), QStringList{"1"});
    EXPECT_EQ(reader.Column("SELECT file_name FROM local_record ORDER BY id").size(), 2);
}

// Names from the platform are data, never SQL: quotes, semicolons and statement text are stored as given.
TEST_F(LocalRecordCatalogueTest, NamesThatLookLikeSqlAreStoredAsTheyAre)
{
    Arkiv::CLocalDBManager manager(m_dir.path().toStdString());
    // This connection is owned by unique_ptr and so is deleted directly instead of through
    // DestroyLocalRecordDB.
    std::unique_ptr<Arkiv::CLocalRecordDBExternal> pDB(manager.CreateLocalRecordDB());
    const std::vector<std::string> vecNames = {
        "Gate'); DROP TABLE local_record; --",
        "x' OR '1'='1",
        "quote \" and backslash \\",
        std::string("nul\0byte", 8),
    };
    for (const std::string& strName : vecNames)
        ASSERT_EQ(pDB->AddRecord(Entry(strName, strName, 100)), 0) << strName;
    std::vector<Arkiv::LocalRecordInfo_t> vecAll;
    ASSERT_EQ(pDB->QueryRecords("", vecAll), 0);
    ASSERT_EQ(vecAll.size(), vecNames.size());
    // Every record has start time 100, so the expected order is the order in which they were
    // added.
    for (size_t i = 0; i < vecNames.size(); ++i)
        EXPECT_EQ(vecAll[i].strChannelName, vecNames[i]);
    // A channel code with a quote selects exactly its own rows.
    std::vector<Arkiv::LocalRecordInfo_t> vecOne;
    // This exact string must match only its own row, not every row.
    ASSERT_EQ(pDB->QueryRecords("x' OR '1'='1", vecOne), 0);
    EXPECT_EQ(vecOne.size(), 1u);
}

TEST_F(LocalRecordCatalogueTest, UnwritableFolderFailsWithLogNotCrash)
{
    // A file where the working folder should be: the catalogue cannot be created below it.
    const QString strBlocker = m_dir.filePath("blocker");
    QFile file(strBlocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The path below a regular file cannot become a folder, so the catalogue file cannot be
    // created.
    Arkiv::CLocalDBManager manager((strBlocker + "/work").toStdString());
    Arkiv::CLocalRecordDBExternal* pDB = manager.CreateLocalRecordDB();
    // The connection object is still handed out; the failure appears as -1 from each call instead.
    ASSERT_NE(pDB, nullptr);
    EXPECT_EQ(pDB->AddRecord(Entry("ch-1", "Gate", 1)), -1);
    std::vector<Arkiv::LocalRecordInfo_t> vecAll;
    EXPECT_EQ(pDB->QueryRecords("", vecAll), -1);
    manager.DestroyLocalRecordDB(pDB);
    // Passing null to DestroyLocalRecordDB is accepted.
    manager.DestroyLocalRecordDB(nullptr);
}

TEST_F(LocalRecordCatalogueTest, ConnectionsOnTwoThreadsWriteTheSameFile)
{
    Arkiv::CLocalDBManager manager(m_dir.path().toStdString());
    constexpr int kPerThread = 25;
    // Each thread opens its own connection and counts into its own integer, so no counter is
    // shared. The comparison adds 1 for each failed insert.
    auto fnWrite = [&manager](const std::string& strChannel, int* pFailures) {
        Arkiv::CLocalRecordDBExternal* pDB = manager.CreateLocalRecordDB();
        for (int i = 0; i < kPerThread; ++i)
            *pFailures += pDB->AddRecord(Entry(strChannel, strChannel, i)) != 0;
        manager.DestroyLocalRecordDB(pDB);
    };
    int nFailuresA = 0;
    int nFailuresB = 0;
    std::thread a(fnWrite, "ch-a", &nFailuresA);
    std::thread b(fnWrite, "ch-b", &nFailuresB);
    a.join();
    b.join();
    EXPECT_EQ(nFailuresA + nFailuresB, 0);
    std::unique_ptr<Arkiv::CLocalRecordDBExternal> pDB(manager.CreateLocalRecordDB());
    std::vector<Arkiv::LocalRecordInfo_t> vecA;
    std::vector<Arkiv::LocalRecordInfo_t> vecB;
    ASSERT_EQ(pDB->QueryRecords("ch-a", vecA), 0);
    ASSERT_EQ(pDB->QueryRecords("ch-b", vecB), 0);
    // With no failures, each channel holds exactly kPerThread (25) records.
    EXPECT_EQ(vecA.size(), static_cast<size_t>(kPerThread));
    EXPECT_EQ(vecB.size(), static_cast<size_t>(kPerThread));
}

// A file in the catalogue's place that is no catalogue is set aside as it was (with its journal), and a fresh
// catalogue takes recordings from then on.
TEST_F(LocalRecordCatalogueTest, BadFilesAreSetAsideAndAFreshCatalogueStarted)
{
    struct Case
    {
        const char* szName;
        QByteArray bytes;
        qint64 nSparseSize; // > 0: a file of this size without data (no disk used)
        bool bJournalKept;  // false: SQLite opened the file and dropped the journal as not one of its own
    };
    // The explicit length keeps the trailing NUL, so the header string is 16 bytes. With the 4080
    // filler bytes, the file is 4096 bytes.
    QByteArray brokenPages("SQLite format 3\0", 16);
    brokenPages += QByteArray(4080, '\xA5'); // page size and every other header field nonsense
    // The TooBig case writes no bytes and is only resized to one byte over kMaxFileBytes.
    const Case cases[] = {
        {"Text", "these are my notes, not a database\n", 0, true},
        {"Png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16), 0, true},
        {"BrokenPages", brokenPages, 0, false},
        {"TooBig", QByteArray(), Arkiv::CLocalRecordDB::kMaxFileBytes + 1, true},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh folder, so the .bad files of one case cannot meet another's.
        QTemporaryDir dir;
        const QString strFile = dir.filePath("LocalRecord.db");
        QFile file(strFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        if (c.nSparseSize > 0) {
            ASSERT_TRUE(file.resize(c.nSparseSize));
        }
        file.close();
        QFile journal(strFile + "-journal");
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write("left over");
        journal.close();

        Arkiv::CLocalDBManager manager(dir.path().toStdString());
        std::unique_ptr<Arkiv::CLocalRecordDBExternal> pDB(manager.CreateLocalRecordDB());
        EXPECT_EQ(pDB->AddRecord(Entry("ch-1", "Gate", 1)), 0) << c.szName;
        std::vector<Arkiv::LocalRecordInfo_t> vecAll;
        EXPECT_EQ(pDB->QueryRecords("", vecAll), 0) << c.szName;
        EXPECT_EQ(vecAll.size(), 1u) << c.szName;
        // Closing the connection before the files are inspected.
        pDB.reset();

        QFile bad(strFile + ".bad");
        ASSERT_TRUE(bad.open(QIODevice::ReadOnly)) << c.szName;
        // The file that was set aside keeps its original length: the sparse size for TooBig,
        // otherwise the number of bytes written.
        EXPECT_EQ(bad.size(), c.nSparseSize > 0 ? c.nSparseSize : c.bytes.size()) << c.szName;
        // For TooBig this reads zero bytes and compares them with the empty array.
        EXPECT_EQ(bad.read(c.bytes.size()), c.bytes) << c.szName;
        EXPECT_EQ(QFile::exists(strFile + ".bad-journal"), c.bJournalKept) << c.szName;
        // In every case the stale journal no longer sits beside the new catalogue.
        EXPECT_FALSE(QFile::exists(strFile + "-journal")) << c.szName;
    }
}

} // namespace
