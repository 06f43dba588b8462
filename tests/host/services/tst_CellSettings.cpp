// Record and snapshot settings read from the client's Localcfg.ini.
#include <gtest/gtest.h>

#include <fstream>

#include <QDir>
#include <QTemporaryDir>

#include "CLogReader.h"
#include "kvl/DPrintLog.h"
#include "setrix/CLocalConfigManager.h"
#include "setrix/CPicAccessConfigExternal.h"
#include "setrix/CRecordConfigExternal.h"

namespace {

// Each test gets its own folder, which serves as the client folder for CLocalConfigManager and
// holds the redirected log; TearDown restores the earlier log file.
class CellSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_strOldLog = kvl::DPrintLog::instance()->GetLogFile();
        // Sending the log here keeps the bad-value messages inside this test's folder.
        kvl::DPrintLog::instance()->SetLogFile(m_dir.filePath("pyrandel.log").toStdString());
    }
    void TearDown() override { kvl::DPrintLog::instance()->SetLogFile(m_strOldLog); }

    void WriteLocalcfg(const std::string& strText)
    {
        // binary keeps the line ends exactly as written, and trunc drops any earlier content.
        std::ofstream file(m_dir.filePath("Localcfg.ini").toStdString(), std::ios::binary | std::ios::trunc);
        file << strText;
    }
    Setrix::RecordSettingInfo Record()
    {
        // Each call builds its own manager on the folder and reads the file as it is at that
        // moment.
        Setrix::CLocalConfigManager manager(m_dir.path().toStdString());
        Setrix::RecordSettingInfo info;
        info.nNameRule = -7; // must be overwritten
        EXPECT_EQ(manager.GetRecordConfig()->GetRecordSettingInfo(info), 0);
        return info;
    }
    Setrix::PicAccessSettingInfo Picture()
    {
        Setrix::CLocalConfigManager manager(m_dir.path().toStdString());
        Setrix::PicAccessSettingInfo info;
        EXPECT_EQ(manager.GetPicAccessConfig()->GetPicAccessSettingInfo(info), 0);
        return info;
    }

    QTemporaryDir m_dir;
    std::string m_strOldLog;
};

// One Localcfg.ini text with the record settings expected from it, and whether a "not a whole
// number" line must appear in the log.
struct SRecordCase
{
    const char* m_szName;
    std::string m_strIni;
    std::string m_strPath;
    int m_nFileMinutes;
    int m_nNameRule;
    bool m_bLogsBadValue;
};

class RecordSettingsTest : public CellSettingsTest, public testing::WithParamInterface<SRecordCase>
{};

TEST_P(RecordSettingsTest, ReadsValuesOrKeepsDefaults)
{
    const SRecordCase& row = GetParam();
    WriteLocalcfg(row.m_strIni);
    PyrandelTest::CLogReader log;
    const Setrix::RecordSettingInfo info = Record();
    EXPECT_EQ(info.strRecordPath, row.m_strPath);
    EXPECT_EQ(info.nRecordFileMinutes, row.m_nFileMinutes);
    EXPECT_EQ(info.nNameRule, row.m_nNameRule);
    EXPECT_EQ(log.Text().contains("is not a whole number"), row.m_bLogsBadValue) << log.Text().toStdString();
}

// The defaults are an empty path, 30 file minutes and name rule 0. Section and key names match in
// any case, and quotes around a value are dropped; a path with a comma and a trailing backslash is
// kept whole. nameRule values 4 and "two" are refused and logged, and so are fileMinutes values -5
// and "10min". Each keeps its default while the other keys still apply. fileMinutes=0 is accepted
// without a log line.
INSTANTIATE_TEST_SUITE_P(
    Files, RecordSettingsTest,
    testing::Values(SRecordCase{"no_record_section", "[Https]\nenable=1\n", "", 30, 0, false},
                    SRecordCase{"all_set", "[Record]\npath=D:\\Rec, ords\\\nfileMinutes=15\nnameRule=3\n",
                                "D:\\Rec, ords\\", 15, 3, false},
                    SRecordCase{"quoted_path_any_case_keys", "[record]\nPATH=\"/srv/rec\"\nNameRule=1\n", "/srv/rec",
                                30, 1, false},
                    SRecordCase{"rule_out_of_range", "[Record]\nnameRule=4\n", "", 30, 0, true},
                    SRecordCase{"rule_not_a_number", "[Record]\nnameRule=two\n", "", 30, 0, true},
                    SRecordCase{"negative_minutes", "[Record]\nfileMinutes=-5\nnameRule=2\n", "", 30, 2, true},
                    SRecordCase{"minutes_with_trailing_text", "[Record]\nfileMinutes=10min\n", "", 30, 0, true},
                    SRecordCase{"no_split", "[Record]\nfileMinutes=0\n", "", 0, 0, false}),
    [](const testing::TestParamInfo<SRecordCase>& param) { return std::string(param.param.m_szName); });

TEST_F(CellSettingsTest, MissingFileGivesDefaultsAndOneLogLine)
{
    PyrandelTest::CLogReader log;
    Setrix::CLocalConfigManager manager(m_dir.path().toStdString());
    Setrix::RecordSettingInfo record;
    Setrix::PicAccessSettingInfo picture;
    // Stale values show that a missing file resets the fields to their defaults instead of leaving
    // them alone.
    record.strRecordPath = "stale";
    picture.strPicturePath = "stale";
    EXPECT_EQ(manager.GetRecordConfig()->GetRecordSettingInfo(record), 0);
    EXPECT_EQ(manager.GetPicAccessConfig()->GetPicAccessSettingInfo(picture), 0);
    EXPECT_EQ(record.strRecordPath, "");
    EXPECT_EQ(record.nRecordFileMinutes, 30);
    EXPECT_EQ(record.nNameRule, 0);
    EXPECT_EQ(picture.strPicturePath, "");
    EXPECT_EQ(picture.nPicNameRule, 0);
    EXPECT_EQ(picture.nContinuousCount, 3);
    // Two reads against the missing file leave exactly one message between them.
    EXPECT_EQ(log.Text().count("the default record and picture settings are used"), 1) << log.Text().toStdString();

    // An edit counts from the next question, without a restart.
    WriteLocalcfg("[Record]\npath=/data/rec\n");
    // The same manager now sees the new file's path.
    EXPECT_EQ(manager.GetRecordConfig()->GetRecordSettingInfo(record), 0);
    EXPECT_EQ(record.strRecordPath, "/data/rec");
}

TEST_F(CellSettingsTest, PictureSettingsWithLimits)
{
    // Every key is set; continuousCount and format are out of what is accepted.
    WriteLocalcfg("[Picture]\npath=/data/pic\nnameRule=2\nformat=png\ncontinuousCount=50\ncontinuousIntervalMs=250\n");
    PyrandelTest::CLogReader log;
    const Setrix::PicAccessSettingInfo info = Picture();
    EXPECT_EQ(info.strPicturePath, "/data/pic");
    EXPECT_EQ(info.nPicNameRule, 2);
    EXPECT_EQ(info.strPicFormat, "jpg"); // the frames are JPEG as the platform sends them
    EXPECT_EQ(info.nContinuousCount, 3); // 50 is beyond the limit: default kept
    EXPECT_EQ(info.nContinuousIntervalMs, 250);
    // Each refused value is named in the log as key=value.
    EXPECT_TRUE(log.Text().contains("format=png")) << log.Text().toStdString();
    EXPECT_TRUE(log.Text().contains("continuousCount=50")) << log.Text().toStdString();
}

} // namespace
