// Files of the working folder read within a bound, once, and set aside when bad: the shared reader, and the
// host services that read Localcfg.ini and Talkcfg.ini through it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "CLogReader.h"
#include "common/CIniFileCache.h"
#include "common/CWorkFolderFile.h"
#include "orvex/CPlatformSession.h"
#include "setrix/CLocalConfigManager.h"
#include "setrix/CLocalcfgReader.h"
#include "velmo/CLocalIniFile.h"
#include "vocel/CAudioTalkManager.h"

namespace {

using Common::CWorkFolderFile;

// An ASSERT in a void helper only returns from the helper. The calling test goes on with a missing
// or short file, but it is already marked failed.
void WriteFile(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& strPath)
{
    QFile file(strPath);
    // A missing file reads as "<missing>", which never equals expected contents, so a comparison
    // fails visibly instead of matching an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Dates the file an hour back, as a file the operator edited long ago: its stamp can be trusted.
void MakeOld(const QString& strPath)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
}

QStringList BadCopies(const QTemporaryDir& dir, const QString& strName)
{
    // Lists every set-aside copy of strName in name order, so ".bad" comes before ".bad.0" and
    // ".bad.1".
    return QDir(dir.path()).entryList({strName + ".bad*"}, QDir::Files, QDir::Name);
}

// Text of the given size whose first section holds what is asked for, padded with comments after it.
QByteArray IniOfSize(const QByteArray& head, qint64 nSize)
{
    // The head comes first, then padding lines, and the result is cut to exactly nSize bytes. The
    // last padding line may therefore end mid-line, and a head longer than nSize is cut as well.
    QByteArray bytes = head;
    while (bytes.size() < nSize)
        bytes += "; padding left by a tool\n";
    return bytes.left(static_cast<int>(nSize));
}

// Sizes around a bound of 100 bytes: no file, an empty file, exactly 100 bytes and 101 bytes. Each
// case gets its own temporary folder, so the absent case really has no file.
TEST(WorkFolderFile, ReadsWithinTheBoundOnly)
{
    struct Case
    {
        const char* szName;
        qint64 nSize; // -1: no file
        CWorkFolderFile::Read_e eExpected;
    };
    const qint64 nBound = 100;
    const Case cases[] = {
        {"Absent", -1, CWorkFolderFile::Read_Absent},
        {"Empty", 0, CWorkFolderFile::Read_Ok},
        {"AtTheBound", nBound, CWorkFolderFile::Read_Ok},
        {"OneByteOver", nBound + 1, CWorkFolderFile::Read_TooBig},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString strPath = dir.filePath("file");
        if (c.nSize >= 0)
            WriteFile(strPath, QByteArray(static_cast<int>(c.nSize), 'x'));
        // The buffer starts non-empty so the test sees that Read clears it on every result other
        // than Read_Ok.
        QByteArray bytes("stale");
        EXPECT_EQ(CWorkFolderFile(strPath, nBound).Read(bytes), c.eExpected) << c.szName;
        EXPECT_EQ(bytes.size(), c.eExpected == CWorkFolderFile::Read_Ok ? c.nSize : 0) << c.szName;
        QByteArray head;
        // For each size, ReadHead gives the same result as Read and at most 16 bytes. A file over
        // the bound is still TooBig, even though only its head is asked for.
        EXPECT_EQ(CWorkFolderFile(strPath, nBound).ReadHead(head, 16), c.eExpected) << c.szName;
        EXPECT_LE(head.size(), 16) << c.szName;
    }
}

// Regression: a pipe in a settings file's place held the reading thread until something wrote to it.
TEST(WorkFolderFile, NoRegularFileIsNotOpened)
{
    QTemporaryDir dir;
    const QString strPipe = dir.filePath("Localcfg.ini");
    // A named pipe sits in the settings file's place. Read must return Read_Failed without waiting
    // for a writer, and the client-side reader must give a null QVariant.
    ASSERT_EQ(mkfifo(QFile::encodeName(strPipe).constData(), 0600), 0);
    QByteArray bytes;
    EXPECT_EQ(CWorkFolderFile(strPipe, 100).Read(bytes), CWorkFolderFile::Read_Failed);
    EXPECT_EQ(Velmo::CLocalIniFile::ReadValue("Https", "enable", strPipe), QVariant());
    // A directory with a file's name is refused the same way.
    ASSERT_TRUE(QDir(dir.path()).mkdir("SplitInfo.xml"));
    EXPECT_EQ(CWorkFolderFile(dir.filePath("SplitInfo.xml"), 100).Read(bytes), CWorkFolderFile::Read_Failed);
    // Neither the pipe nor the directory is set aside.
    EXPECT_TRUE(QFileInfo(strPipe).exists()) << "left where it is";
}

// Copies named .bad and .bad.0 already exist, so SetAside takes the next free name, .bad.1. It
// returns that name, moves the file there and logs exactly one "set aside as" line, and the older
// copies keep their contents.
TEST(WorkFolderFile, SetAsideKeepsEveryEarlierBadCopy)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath("Localcfg.ini");
    WriteFile(dir.filePath("Localcfg.ini.bad"), "first");
    WriteFile(dir.filePath("Localcfg.ini.bad.0"), "second");
    WriteFile(strPath, "third");
    PyrandelTest::CLogReader log;

    EXPECT_EQ(CWorkFolderFile(strPath, 10).SetAside("is broken"), dir.filePath("Localcfg.ini.bad.1"));
    EXPECT_FALSE(QFile::exists(strPath));
    EXPECT_EQ(ReadFile(dir.filePath("Localcfg.ini.bad")), "first");
    EXPECT_EQ(ReadFile(dir.filePath("Localcfg.ini.bad.0")), "second");
    EXPECT_EQ(ReadFile(dir.filePath("Localcfg.ini.bad.1")), "third");
    EXPECT_EQ(log.Text().count("set aside as"), 1) << log.Text().toStdString();

    // Gone already (another reader moved it): nothing to do, nothing new.
    EXPECT_EQ(CWorkFolderFile(strPath, 10).SetAside("is broken"), QString());
    // No new copy is made, so the count stays at 3.
    EXPECT_EQ(BadCopies(dir, "Localcfg.ini").size(), 3);
}

// IsText allows tab, CR, LF, form feed and 0x1a, and refuses NUL, other control bytes and DEL.
// IsUtf8Text also requires well-formed UTF-8, so a code-page file or a sequence cut in the middle
// is text but not UTF-8. The empty buffer passes both checks.
TEST(WorkFolderFile, TextChecks)
{
    struct Case
    {
        QByteArray bytes;
        bool bText, bUtf8;
    };
    const Case cases[] = {
        {"", true, true},
        {"[Talk]\r\nbits=16\n\tx=\"a b\"\f\x1a", true, true},
        {"name=\xe6\xb8\xa9", true, true},         // UTF-8
        {"name=\xce\xc2\xb6\xc8", true, false},    // a Windows code page: text, not UTF-8
        {QByteArray("a=1\0b=2", 7), false, false}, // NUL
        {"a=\x01\x02", false, false},              // control bytes
        {"a=\x7f", false, false},                  // DEL
        {"C1-1-2;\xe6\xb8", true, false},          // cut in the middle of a character
    };
    for (const Case& c : cases) {
        // The bytes are printed as hex on failure, since some rows hold unprintable bytes.
        EXPECT_EQ(CWorkFolderFile::IsText(c.bytes), c.bText) << c.bytes.toHex().constData();
        EXPECT_EQ(CWorkFolderFile::IsUtf8Text(c.bytes), c.bUtf8) << c.bytes.toHex().constData();
    }
}

TEST(WorkFolderFile, AFreshStampIsNotTrustedAnOldOneIs)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath("file");
    // A file that does not exist counts as settled.
    EXPECT_TRUE(CWorkFolderFile::IsSettled(CWorkFolderFile(strPath, 10).Stamp())) << "absent";
    WriteFile(strPath, "a");
    const Common::WorkFileStamp_t fresh = CWorkFolderFile(strPath, 10).Stamp();
    EXPECT_TRUE(fresh.bExists);
    // A file just written has a stamp too fresh to trust, so a change of the same size within that
    // moment could otherwise go unseen.
    EXPECT_FALSE(CWorkFolderFile::IsSettled(fresh));
    MakeOld(strPath);
    const Common::WorkFileStamp_t old = CWorkFolderFile(strPath, 10).Stamp();
    EXPECT_TRUE(CWorkFolderFile::IsSettled(old));
    // Dating the file back changes its stamp, so comparing stamps detects the change.
    EXPECT_NE(fresh, old);
}

// Localcfg.ini through the services that read it: the record settings, the platform session and the
// client-side value reader.
struct LocalcfgCase
{
    const char* szName;
    QByteArray bytes;
    // Whether the file must end up moved to Localcfg.ini.bad.
    bool bSetAside;
    const char* szRecordPath; // what the record settings say
    // What the platform session's IsHttps must report; it is true wherever the file is not used.
    bool bHttps;
};

class LocalcfgFile : public testing::TestWithParam<LocalcfgCase>
{};

// Three services read the same file in turn: the record settings first, then the platform session,
// then the client-side reader. A bad file is set aside once, leaving one ".bad" copy with the
// original bytes and one log line that names it. After that, every service uses its defaults: an
// empty record path and HTTPS on.
TEST_P(LocalcfgFile, GoodIsReadBadIsSetAsideAndDefaultsUsed)
{
    const LocalcfgCase& c = GetParam();
    QTemporaryDir dir;
    const QString strPath = dir.filePath("Localcfg.ini");
    WriteFile(strPath, c.bytes);
    PyrandelTest::CLogReader log;

    Setrix::CLocalConfigManager manager(dir.path().toStdString());
    Setrix::RecordSettingInfo record;
    ASSERT_EQ(manager.GetRecordConfig()->GetRecordSettingInfo(record), 0);
    EXPECT_EQ(record.strRecordPath, c.szRecordPath);

    Orvex::CPlatformSession::Options options;
    options.strWorkDir = dir.path().toStdString();
    EXPECT_EQ(Orvex::CPlatformSession::Create("127.0.0.1:8443", options)->IsHttps(), c.bHttps);
    // The client-side reader: [Https] enable where the file is read and says so.
    const QVariant enable = Velmo::CLocalIniFile::ReadValue("Https", "enable", strPath);
    // When the file is read, the reader gives the "0" it holds; otherwise it gives a null
    // QVariant, whose string is empty.
    EXPECT_EQ(enable.toString(), c.bHttps ? QString() : QString("0"));

    EXPECT_EQ(QFile::exists(strPath), !c.bSetAside);
    EXPECT_EQ(BadCopies(dir, "Localcfg.ini"), c.bSetAside ? QStringList{"Localcfg.ini.bad"} : QStringList());
    if (c.bSetAside) {
        EXPECT_EQ(ReadFile(dir.filePath("Localcfg.ini.bad")), c.bytes) << "kept as it was";
        EXPECT_EQ(log.Text().count("Localcfg.ini.bad"), 1) << "one line: " << log.Text().toStdString();
    }
}

// The good file, with HTTPS off and a record path near its start, so padding added after them
// leaves both readable.
const QByteArray kLocalcfg("[Https]\nenable=0\n[Record]\npath=/rec\n");

// AtTheBound pads the good file to exactly kMaxFileBytes and is read; one byte more is set aside.
// Binary appends a NUL and control bytes to good text, so the text check fails. An empty file
// stays in place but still gives the defaults.
INSTANTIATE_TEST_SUITE_P(
    Table, LocalcfgFile,
    testing::Values(
        LocalcfgCase{"Good", kLocalcfg, false, "/rec", false},
        LocalcfgCase{"AtTheBound", IniOfSize(kLocalcfg, Common::CIniFileCache::kMaxFileBytes), false, "/rec", false},
        LocalcfgCase{"TooBig", IniOfSize(kLocalcfg, Common::CIniFileCache::kMaxFileBytes + 1), true, "", true},
        LocalcfgCase{"Binary", kLocalcfg + QByteArray("\0\x01\x02\xff", 4), true, "", true},
        LocalcfgCase{"Empty", QByteArray(), false, "", true}),
    [](const testing::TestParamInfo<LocalcfgCase>& paramInfo) { return std::string(paramInfo.param.szName); });

// The file is dated back first so that its stamp is settled and the sharing checks can rely on it.
TEST(LocalcfgCache, ReadOnceAndAgainWhenTheFileChanges)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath("Localcfg.ini");
    WriteFile(strPath, "[Record]\nfileMinutes=5\n");
    MakeOld(strPath);
    Setrix::CLocalcfgReader reader(strPath.toStdString());
    Setrix::CLocalConfigManager manager(dir.path().toStdString());
    // Reads through the manager on each call. The return code is not checked, so a failed read
    // shows up as the default minutes.
    const auto FileMinutes = [&manager] {
        Setrix::RecordSettingInfo record;
        manager.GetRecordConfig()->GetRecordSettingInfo(record);
        return record.nRecordFileMinutes;
    };

    const std::shared_ptr<const Common::CIniFile> pFirst = reader.Read();
    EXPECT_EQ(FileMinutes(), 5);
    // An unchanged, settled file gives back the same shared reading, and the cache hands that same
    // object to any caller asking for the path.
    EXPECT_EQ(reader.Read(), pFirst) << "an unchanged file is not read again";
    EXPECT_EQ(Common::CIniFileCache::Get(strPath), pFirst) << "every reader shares the one reading";

    // "30" makes the file one byte longer than "5", so the size alone shows the change.
    WriteFile(strPath, "[Record]\nfileMinutes=30\n"); // another size
    EXPECT_EQ(FileMinutes(), 30);
    EXPECT_NE(reader.Read(), pFirst);
    // The same size again within the same moment: a stamp this fresh is not trusted.
    WriteFile(strPath, "[Record]\nfileMinutes=45\n");
    // "45" has the same size as "30" and is written at once, so only the distrust of a fresh stamp
    // makes the change visible.
    EXPECT_EQ(FileMinutes(), 45);
    QFile::remove(strPath);
    // Once the file is gone, the record settings fall back to the default of RecordSettingInfo.
    EXPECT_EQ(FileMinutes(), Setrix::RecordSettingInfo().nRecordFileMinutes);
}

// Talkcfg.ini through the talk service.
struct TalkcfgCase
{
    const char* szName;
    QByteArray bytes;
    // Whether Talkcfg.ini must end up moved to Talkcfg.ini.bad.
    bool bSetAside;
    // The expected outputs of GetDefaultMediaTran as plain ints.
    int nType, nBits, nRate;
    bool bAutoAdjust;
};

class TalkcfgFile : public testing::TestWithParam<TalkcfgCase>
{};

TEST_P(TalkcfgFile, GoodIsReadBadIsSetAsideAndDefaultsUsed)
{
    const TalkcfgCase& c = GetParam();
    QTemporaryDir dir;
    const QString strPath = dir.filePath("Talkcfg.ini");
    WriteFile(strPath, c.bytes);
    // The first argument is null here; the service reads Talkcfg.ini from the given folder.
    Vocel::CAudioTalkManager talk(nullptr, dir.path().toStdString());

    // These start values differ from the fallbacks of 16 bits and 8000 Hz, so the checks show that
    // the outputs were written.
    Lvw::Audio_Type_e eType = Lvw::Audio_Type_Default;
    Lvw::Talk_Bits_e eBits = Lvw::Talk_Bits_8;
    Lvw::Talk_Sample_Rate_e eRate = Lvw::Talk_Sample_Rate_16000;
    EXPECT_EQ(talk.GetDefaultMediaTran(eType, eBits, eRate), 0);
    EXPECT_EQ(int(eType), c.nType);
    EXPECT_EQ(int(eBits), c.nBits);
    EXPECT_EQ(int(eRate), c.nRate);
    EXPECT_EQ(talk.IsAutoAdjustParam(), c.bAutoAdjust);
    EXPECT_EQ(BadCopies(dir, "Talkcfg.ini"), c.bSetAside ? QStringList{"Talkcfg.ini.bad"} : QStringList());

    // Written afresh where a bad file was, and read back at once; the bad one stays as it was.
    EXPECT_EQ(talk.SetDefaultMediaTran(Vocel::Talk_Protocol_Default, Lvw::Audio_Type_G711A, Lvw::Talk_Bits_8,
                                       Lvw::Talk_Sample_Rate_16000),
              0);
    // The flag is flipped from what was read, so the readback proves the new value was stored
    // rather than the old one kept.
    talk.SetAutoAdjustParam(!c.bAutoAdjust);
    EXPECT_EQ(talk.GetDefaultMediaTran(eType, eBits, eRate), 0);
    EXPECT_EQ(eType, Lvw::Audio_Type_G711A);
    EXPECT_EQ(eBits, Lvw::Talk_Bits_8);
    EXPECT_EQ(eRate, Lvw::Talk_Sample_Rate_16000);
    EXPECT_EQ(talk.IsAutoAdjustParam(), !c.bAutoAdjust);
    // Writing the new file does not touch the set-aside copy.
    if (c.bSetAside) {
        EXPECT_EQ(ReadFile(dir.filePath("Talkcfg.ini.bad")), c.bytes);
    }
}

// The good file. Its 2, 8 and 16000 differ from the fallbacks of 4, 16 and 8000, so a read that
// silently fell back would fail the Good row.
const QByteArray kTalkcfg("[Talk]\naudioType=2\nbits=8\nsampleRate=16000\nautoAdjustParam=false\n");

// Missing, non-numeric or unknown values fall back one key at a time: the QSettings-style row
// keeps audioType 5 and autoAdjustParam true, while bits and rate take 16 and 8000. Files too big
// or holding binary bytes are set aside and an empty one is not, yet all three read as the
// fallbacks with automatic adjustment on.
INSTANTIATE_TEST_SUITE_P(
    Table, TalkcfgFile,
    testing::Values(
        TalkcfgCase{"Good", kTalkcfg, false, 2, 8, 16000, false},
        TalkcfgCase{"WrittenByQSettings", "[Talk]\nprotocol=1\naudioType=5\nautoAdjustParam=true\n", false, 5, 16, 8000,
                    true},
        TalkcfgCase{"NotNumbers", "[Talk]\naudioType=abc\nbits=\nsampleRate=8k\n", false, 4, 16, 8000, true},
        TalkcfgCase{"UnknownValues", "[Talk]\naudioType=99999\nbits=12\nsampleRate=44100\n", false, 4, 16, 8000, true},
        TalkcfgCase{"TooBig", IniOfSize(kTalkcfg, Common::CIniFileCache::kMaxFileBytes + 1), true, 4, 16, 8000, true},
        TalkcfgCase{"Binary",
                    QByteArray("\x7f"
                               "ELF\x02\x01\x01\0\0\0",
                               10)
                        + kTalkcfg,
                    true, 4, 16, 8000, true},
        TalkcfgCase{"Empty", QByteArray(), false, 4, 16, 8000, true}),
    [](const testing::TestParamInfo<TalkcfgCase>& paramInfo) { return std::string(paramInfo.param.szName); });

} // namespace
