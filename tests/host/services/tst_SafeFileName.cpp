// Names from the platform that become parts of local file names.
#include <gtest/gtest.h>

#include <QDir>
#include <cctype>
#include <QTemporaryDir>

#include "common/CSafeFileName.h"

using Common::CSafeFileName;

namespace {

// One row of the component table: a label for the test's name, the raw name from the platform, and
// the exact component Component must return for it when "fallback" is the fallback.
struct SComponentCase
{
    const char* m_szName;
    QString m_strInput;
    QString m_strExpected;
};

class SafeComponentTest : public testing::TestWithParam<SComponentCase>
{};

// Besides the exact expected output, every row must give a result with no separator of either
// kind, that is not "..", and whose UTF-8 form fits kMaxComponentBytes, so any new row is checked
// against these rules too.
TEST_P(SafeComponentTest, GivesOneHarmlessComponent)
{
    const SComponentCase& row = GetParam();
    const QString strOut = CSafeFileName::Component(row.m_strInput, "fallback");
    EXPECT_EQ(strOut.toStdString(), row.m_strExpected.toStdString());
    EXPECT_FALSE(strOut.contains('/'));
    EXPECT_FALSE(strOut.contains('\\'));
    EXPECT_NE(strOut, "..");
    EXPECT_LE(strOut.toUtf8().size(), CSafeFileName::kMaxComponentBytes);
}

// The rows show the rules. Separators, reserved characters and control characters each become "_":
// NUL, newline, tab and DEL give the four underscores of "a_b_c_d_". Trailing dots and blanks are
// cut. Device names get a leading "_", even with an extension, but a longer word such as CONSOLE
// does not. A name left empty, blank or only dots takes the fallback.
INSTANTIATE_TEST_SUITE_P(
    Names, SafeComponentTest,
    testing::Values(SComponentCase{"plain", "Gate", "Gate"},
                    SComponentCase{"unicode kept", QString::fromUtf8("北门 热成像"), QString::fromUtf8("北门 热成像")},
                    SComponentCase{"slash", "a/b", "a_b"}, SComponentCase{"backslash", "a\\b", "a_b"},
                    SComponentCase{"climb", "../../etc/passwd", ".._.._etc_passwd"},
                    SComponentCase{"dot dot alone", "..", "fallback"}, SComponentCase{"only dots", "....", "fallback"},
                    SComponentCase{"empty", "", "fallback"}, SComponentCase{"blanks", "   ", "fallback"},
                    SComponentCase{"reserved characters", "a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
                    SComponentCase{"control characters", QString("a") + QChar(0) + "b\nc\td" + QChar(0x7F), "a_b_c_d_"},
                    SComponentCase{"trailing dots and blanks", " Gate A. . ", "Gate A"},
                    SComponentCase{"device name", "CON", "_CON"},
                    SComponentCase{"device name any case with extension", "nul.jpg", "_nul.jpg"},
                    SComponentCase{"com port", "com7", "_com7"},
                    SComponentCase{"not a device name", "CONSOLE", "CONSOLE"},
                    SComponentCase{"drive letter", "C:", "C_"}),
    [](const testing::TestParamInfo<SComponentCase>& param) {
        // gtest parameter names allow only letters, digits and underscores, so every other
        // character of the label becomes "_": "dot dot alone" becomes "dot_dot_alone". Labels must
        // stay distinct after this.
        std::string strName = param.param.m_szName;
        for (char& c : strName)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return strName;
    });

// The cut must fall between characters: 300 bytes of three-byte characters shrink to
// kMaxComponentBytes / 3 whole characters.
TEST(SafeFileName, LongNamesAreCutBetweenCharacters)
{
    const QString strLong = QString::fromUtf8("北").repeated(100); // 300 bytes of UTF-8
    const QString strOut = CSafeFileName::Component(strLong);
    EXPECT_LE(strOut.toUtf8().size(), CSafeFileName::kMaxComponentBytes);
    EXPECT_EQ(strOut, QString::fromUtf8("北").repeated(CSafeFileName::kMaxComponentBytes / 3));
    // A surrogate pair is never split.
    const QString strEmoji = QString::fromUtf8("\xF0\x9F\x94\xA5").repeated(60); // 240 bytes
    // Each four-byte character is two QChar units. Keeping 45 of them, 180 bytes, means the cut
    // counts the UTF-8 bytes of whole characters and never keeps half of a pair.
    EXPECT_EQ(CSafeFileName::Component(strEmoji), QString::fromUtf8("\xF0\x9F\x94\xA5").repeated(45));
}

// When the fallback itself is unusable, whether dots or a separator, Component still returns a
// single "_" rather than an empty or climbing name.
TEST(SafeFileName, EmptyFallbackStillGivesAName)
{
    EXPECT_EQ(CSafeFileName::Component("..", ".."), "_");
    EXPECT_EQ(CSafeFileName::Component("", "/"), "_");
}

// One join row: a label, a path relative to the record folder, and whether JoinInside should
// accept it.
struct SJoinCase
{
    const char* m_szName;
    QString m_strRelative;
    bool m_bInside;
};

class JoinInsideTest : public testing::TestWithParam<SJoinCase>
{};

// Each row gets its own temporary folder, so no row sees files another row left behind.
TEST_P(JoinInsideTest, StaysInsideTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strFolder = dir.path() + "/Record";
    const QString strJoined = CSafeFileName::JoinInside(strFolder, GetParam().m_strRelative);
    // An empty result means the relative path was refused; the joined path is printed when the
    // expectation fails.
    EXPECT_EQ(!strJoined.isEmpty(), GetParam().m_bInside) << strJoined.toStdString();
    if (!strJoined.isEmpty()) {
        // The trailing "/" matters. A bare prefix check would let ".../Record2/x.mkv" count as
        // inside ".../Record", which the sibling row guards against.
        EXPECT_TRUE(strJoined.startsWith(QDir::cleanPath(strFolder) + "/")) << strJoined.toStdString();
    }
}

// Paths that still resolve inside after their dot segments are accepted. Any climb out, a
// backslash climb, an absolute path, the folder itself and the empty path are refused.
INSTANTIATE_TEST_SUITE_P(
    Paths, JoinInsideTest,
    testing::Values(SJoinCase{"date folder and file", "20240101/Gate_2024.mkv", true},
                    SJoinCase{"dot segments that stay inside", "./a/../b.mkv", true},
                    SJoinCase{"climb out", "../x.mkv", false},
                    SJoinCase{"climb out deeper", "20240101/../../x.mkv", false},
                    SJoinCase{"backslash climb", "..\\x.mkv", false}, SJoinCase{"absolute", "/etc/passwd", false},
                    SJoinCase{"the folder itself", ".", false},
                    SJoinCase{"sibling with the folder's name as prefix", "../Record2/x.mkv", false},
                    SJoinCase{"empty", "", false}),
    [](const testing::TestParamInfo<SJoinCase>& param) {
        // The same label cleaning as the component table.
        std::string strName = param.param.m_szName;
        for (char& c : strName)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return strName;
    });

} // namespace
