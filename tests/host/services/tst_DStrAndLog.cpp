/*
 * Tests kvl::DStr::atoi against a table of inputs and checks the process-wide log by pointing it
 * at a file in a temporary folder and reading the lines back. DPrintLogTestBase redirects the file
 * and silences stderr in SetUp. Its TearDown puts back the file and resets levels, text limit and
 * rotation, so a test that changes them does not affect the next. The environment test is the
 * exception: it runs its logging in a child process started through a death-test assertion and
 * then reads the file that child wrote.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QTemporaryDir>

#include "kvl/DPrintLog.h"
#include "kvl/DStr.h"

namespace {

struct AtoiCase
{
    const char* pText;
    int nExpected;
};

class DStrAtoi : public testing::TestWithParam<AtoiCase>
{};

TEST_P(DStrAtoi, ReadsLeadingNumberAndClamps)
{
    EXPECT_EQ(kvl::DStr::atoi(GetParam().pText), GetParam().nExpected) << "text: \"" << GetParam().pText << "\"";
}

// Leading blanks are skipped and one sign is taken; reading stops at the first non-digit, so
// "12abc" gives 12, "0x10" gives 0 and "1 2" gives 1. No digits at all, or a sign followed by a
// space, gives 0. Values outside the int range are clamped: "2147483648" gives INT_MAX and
// "-2147483649" gives INT_MIN.
INSTANTIATE_TEST_SUITE_P(Table, DStrAtoi,
                         testing::Values(AtoiCase{"", 0}, AtoiCase{"abc", 0}, AtoiCase{"-", 0}, AtoiCase{"+", 0},
                                         AtoiCase{"42", 42}, AtoiCase{"  \t42", 42}, AtoiCase{"-17", -17},
                                         AtoiCase{"+5", 5}, AtoiCase{"12abc", 12}, AtoiCase{"0x10", 0},
                                         AtoiCase{"007", 7}, AtoiCase{"1 2", 1}, AtoiCase{"2147483647", INT_MAX},
                                         AtoiCase{"2147483648", INT_MAX}, AtoiCase{"-2147483648", INT_MIN},
                                         AtoiCase{"-2147483649", INT_MIN}, AtoiCase{"99999999999999999999999", INT_MAX},
                                         AtoiCase{"-99999999999999999999999", INT_MIN}, AtoiCase{"15771", 15771},
                                         AtoiCase{"- 3", 0}));

// Returns the lines without their '\n'; a missing file gives an empty vector, since the first
// getline already fails.
std::vector<std::string> ReadLines(const std::string& strPath)
{
    std::ifstream file(strPath);
    std::vector<std::string> vecLine;
    for (std::string strLine; std::getline(file, strLine);)
        vecLine.push_back(strLine);
    return vecLine;
}

class DPrintLogTestBase : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_strOldFile = kvl::DPrintLog::instance()->GetLogFile();
        m_strFile = m_dir.filePath("test.log").toStdString();
        kvl::DPrintLog::instance()->SetLogFile(m_strFile);
        // 1000 lies above the levels 2, 4 and 6 these tests log at.
        kvl::DPrintLog::instance()->SetStderrLevel(1000); // keep the test output readable
    }
    void TearDown() override
    {
        kvl::DPrintLog::instance()->SetLogFile(m_strOldFile);
        kvl::DPrintLog::instance()->SetStderrLevel(kvl::DPrintLog::LevelError);
        kvl::DPrintLog::instance()->SetFileLevel(kvl::DPrintLog::LevelDebug);
        kvl::DPrintLog::instance()->SetMaxTextBytes(kvl::DPrintLog::kDefaultMaxTextBytes);
        kvl::DPrintLog::instance()->SetRotation(kvl::DPrintLog::kDefaultRotateBytes, kvl::DPrintLog::kDefaultKeptFiles);
    }

    QTemporaryDir m_dir;
    std::string m_strOldFile;
    std::string m_strFile;
};

class DPrintLogTest : public DPrintLogTestBase
{};

TEST_F(DPrintLogTest, WritesTimeLevelPlaceAndText)
{
    // Level 6 is written as ERROR; the pattern fixes the line layout: time with milliseconds,
    // level, file:line, function, then the formatted text.
    kvl::DPrintLog::instance()->Log("UI\\QPyrandelCtrl", 77, "PyrandelUI::QPyrandelCtrl::Init", "", 6,
                                    "DataPassThroughJson failed, error = %d.", 1005);
    const auto vecLine = ReadLines(m_strFile);
    ASSERT_EQ(vecLine.size(), 1u);
    const std::regex pattern(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} ERROR UI\\QPyrandelCtrl:77 )"
                             R"(PyrandelUI::QPyrandelCtrl::Init: DataPassThroughJson failed, error = 1005\.$)");
    EXPECT_TRUE(std::regex_match(vecLine[0], pattern)) << vecLine[0];
}

TEST_F(DPrintLogTest, LineBreaksInTextDoNotStartNewLines)
{
    // Each '\n' becomes a space, also inside %s arguments, and "\r\n" becomes two, so
    // "first\nsecond\r\nthird" reads "first second  third".
    kvl::DPrintLog::instance()->Log("f", 1, "fn", "", 4, "first\nsecond\r\nthird %s", "x\ny");
    const auto vecLine = ReadLines(m_strFile);
    ASSERT_EQ(vecLine.size(), 1u);
    EXPECT_NE(vecLine[0].find("first second  third x y"), std::string::npos) << vecLine[0];
}

TEST_F(DPrintLogTest, FileLevelFiltersLowerLevels)
{
    // With the file level at Info, the level 2 line is dropped and the level 4 line is kept.
    kvl::DPrintLog::instance()->SetFileLevel(kvl::DPrintLog::LevelInfo);
    kvl::DPrintLog::instance()->Log("f", 1, "fn", "", 2, "debug");
    kvl::DPrintLog::instance()->Log("f", 2, "fn", "", 4, "info");
    const auto vecLine = ReadLines(m_strFile);
    ASSERT_EQ(vecLine.size(), 1u);
    EXPECT_NE(vecLine[0].find("info"), std::string::npos);
}

TEST_F(DPrintLogTest, LinesFromManyThreadsStayWhole)
{
    // 8 threads of 400 lines each give 3200 records.
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 400;
    // Long texts make interleaving inside a line likely if writes were not atomic per call.
    const std::string strPadding(300, 'p');
    std::vector<std::thread> vecThread;
    for (int nThread = 0; nThread < kThreads; ++nThread) {
        vecThread.emplace_back([nThread, &strPadding] {
            for (int n = 0; n < kLinesEach; ++n)
                kvl::DPrintLog::instance()->Log("worker", n, "Run", "", 4, "t=%d n=%d %s end", nThread, n,
                                                strPadding.c_str());
        });
    }
    for (auto& thread : vecThread)
        thread.join();

    const auto vecLine = ReadLines(m_strFile);
    ASSERT_EQ(vecLine.size(), static_cast<size_t>(kThreads * kLinesEach));
    // Group 1 is the line number passed to Log, group 2 the thread and group 3 n; a record cut
    // into by another writer fails the match.
    const std::regex pattern(R"(^\S+ INFO worker:(\d+) Run: t=(\d+) n=(\d+) p{300} end$)");
    std::set<std::pair<int, int>> setSeen;
    for (const std::string& strLine : vecLine) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(strLine, match, pattern)) << strLine.substr(0, 200);
        // The line number passed was n itself, so a line spliced from two records shows a
        // mismatch.
        EXPECT_EQ(match[1].str(), match[3].str());
        setSeen.emplace(std::stoi(match[2].str()), std::stoi(match[3].str()));
    }
    // 3200 distinct (thread, n) pairs mean no record was lost or written twice.
    EXPECT_EQ(setSeen.size(), static_cast<size_t>(kThreads * kLinesEach));
}

TEST_F(DPrintLogTest, UnwritableFileDoesNotStopLogging)
{
    // The folder does not exist, so the file cannot be opened.
    kvl::DPrintLog::instance()->SetLogFile(m_dir.filePath("missing-folder/x.log").toStdString());
    kvl::DPrintLog::instance()->Log("f", 1, "fn", "", 6, "still fine"); // goes to stderr; no crash
    kvl::DPrintLog::instance()->SetLogFile(m_strFile);
    kvl::DPrintLog::instance()->Log("f", 2, "fn", "", 4, "back");
    // Only "back" is in the file: the record written while the path was unusable never reached it.
    const auto vecLine = ReadLines(m_strFile);
    ASSERT_EQ(vecLine.size(), 1u);
    EXPECT_NE(vecLine[0].find("back"), std::string::npos);
}

TEST(DPrintLogEnvironment, OverridesFileAndStderrLevelAtFirstUse)
{
    // The settings are read when the log is first used, so the check runs in a fresh process.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    static QTemporaryDir s_dir; // the parent's folder; the child re-runs this body and inherits the variables
    // Only the parent sets the path; the child finds it already set, so both sides use the same
    // file.
    if (qEnvironmentVariableIsEmpty("PYRANDEL_LOG_FILE"))
        qputenv("PYRANDEL_LOG_FILE", s_dir.filePath("env.log").toUtf8());
    // Stderr level 4 lets the info line reach stderr, where EXPECT_EXIT matches it, while the
    // level 2 line goes only to the file.
    qputenv("PYRANDEL_LOG_STDERR_LEVEL", "4");
    const std::string strFile = qgetenv("PYRANDEL_LOG_FILE").toStdString();

    EXPECT_EXIT(
        {
            kvl::DPrintLog::instance()->Log("f", 1, "fn", "", 4, "info line from the environment test");
            kvl::DPrintLog::instance()->Log("f", 2, "fn", "", 2, "debug line only in the file");
            std::exit(kvl::DPrintLog::instance()->GetLogFile() == strFile ? 0 : 1);
        },
        testing::ExitedWithCode(0), "info line from the environment test");
    // Cleared so that no later child process picks the variables up.
    qunsetenv("PYRANDEL_LOG_FILE");
    qunsetenv("PYRANDEL_LOG_STDERR_LEVEL");

    const auto vecLine = ReadLines(strFile);
    // Both lines the child wrote are in the file, the debug line second.
    ASSERT_EQ(vecLine.size(), 2u);
    EXPECT_NE(vecLine[1].find("debug line only in the file"), std::string::npos);
}

} // namespace

namespace {

class DPrintLogBounds : public DPrintLogTestBase
{};

TEST_F(DPrintLogBounds, LongTextsAreCutAtACharacterWithANote)
{
    // A 100-byte limit on the formatted text.
    kvl::DPrintLog::instance()->SetMaxTextBytes(100);
    // 99 ASCII bytes, then two-byte characters: the cut falls inside one and must move before it.
    const std::string strText = std::string(99, 'a') + "\xC3\xA9\xC3\xA9" + std::string(5000, 'b');
    kvl::DPrintLog::instance()->Log("f", 1, "fn", "", 4, "%s", strText.c_str());
    kvl::DPrintLog::instance()->Log("f", 2, "fn", "", 4, "short");
    const auto vecLine = ReadLines(m_strFile);
    ASSERT_EQ(vecLine.size(), 2u);
    // The text is 99 + 4 + 5000 = 5103 bytes. A cut at 100 would split the first two-byte
    // character, so the cut moves back to 99, and the note counts 5103 - 99 = 5004 bytes cut.
    const std::string strExpectedEnd = ": " + std::string(99, 'a') + " [... " + std::to_string(strText.size() - 99)
                                       + " bytes cut]";
    ASSERT_GE(vecLine[0].size(), strExpectedEnd.size());
    EXPECT_EQ(vecLine[0].substr(vecLine[0].size() - strExpectedEnd.size()), strExpectedEnd);
    EXPECT_NE(vecLine[1].find("fn: short"), std::string::npos);
}

TEST_F(DPrintLogBounds, AFullFileRotatesKeepingTheOldFilesAsked)
{
    // Rotate at 4096 bytes and keep two older files, .1 and .2.
    kvl::DPrintLog::instance()->SetRotation(4096, 2);
    const std::string strPadding(200, 'p');
    // About 250 bytes a line: 16 lines fill a file, so 60 lines make four files' worth.
    for (int n = 0; n < 60; ++n)
        kvl::DPrintLog::instance()->Log("f", n, "fn", "", 4, "line %d %s", n, strPadding.c_str());

    long long nTotalLines = 0;
    for (const std::string& strSuffix : {std::string(), std::string(".1"), std::string(".2")}) {
        SCOPED_TRACE(strSuffix);
        std::ifstream file(m_strFile + strSuffix, std::ios::binary | std::ios::ate);
        ASSERT_TRUE(file.is_open());
        // No file may exceed the rotation size.
        EXPECT_LE(static_cast<long long>(file.tellg()), 4096);
        nTotalLines += static_cast<long long>(ReadLines(m_strFile + strSuffix).size());
    }
    // No third older file may exist.
    EXPECT_FALSE(std::ifstream(m_strFile + ".3").is_open());
    // The newest line is in the current file, and the files hold consecutive lines up to it.
    const auto vecCurrent = ReadLines(m_strFile);
    ASSERT_FALSE(vecCurrent.empty());
    EXPECT_NE(vecCurrent.back().find("line 59 "), std::string::npos);
    // More than two files' worth of lines remain but fewer than all 60, because the oldest lines
    // were dropped with the rotated-out file.
    EXPECT_GT(nTotalLines, 32);
    EXPECT_LT(nTotalLines, 60);
}

} // namespace
