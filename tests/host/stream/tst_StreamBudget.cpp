// The byte bounds of a streamed answer, as a table: the head, the framing between body pieces, error bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvex/CStreamBudget.h"

namespace {

using Orvex::CStreamBudget;

// One scripted call on the budget, repeated nTimes: Read passes strData to OnRead, Head calls
// OnHead and Deliver calls OnDelivered.
struct Step
{
    enum Kind
    {
        Read,
        Head,
        Deliver
    } eKind;
    std::string strData;
    int nTimes = 1;
};

// The expected end state once all steps have run: Spent() is true exactly when szViolation is set,
// and Violation() must then contain it; bInBody is the expected InBody().
struct Case
{
    const char* szName;
    std::vector<Step> steps;
    const char* szViolation; // nullptr: within the bounds
    bool bInBody;
};

// Each line is 6 bytes, so Lines(98) is 588 bytes and even 100 lines stay far under the 16384-byte
// bound; the head cases built from it test the line bound alone.
std::string Lines(int nCount)
{
    std::string strText;
    for (int i = 0; i < nCount; ++i)
        strText += "X: 1\r\n";
    return strText;
}

TEST(StreamBudget, BoundsTheHeadAndTheFramingBetweenBodyPieces)
{
    const std::string strHead = "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace\r\n\r\n";
    // In headLineThatNeverEnds, 16 × 1024 = 16384 bytes follow "X: " on a line that never ends,
    // which puts the line past 16384, while headExactlyAtTheByteBound shows that 16384 bytes alone
    // still pass; chunkSizeLineThatNeverEnds sends 17 × 1024 = 17408 framing bytes, more than the
    // 16384 that framingAtTheGapBound shows are still allowed before a delivery.
    const Case cases[] = {
        {"ordinaryStream",
         {{Step::Read, strHead}, {Step::Head, ""}, {Step::Read, std::string(4096, 'j'), 1000}, {Step::Deliver, "", 1}},
         "chunk framing",
         true}, // reads with no delivery between them are framing, however they look
        {"ordinaryStreamDelivered",
         {{Step::Read, strHead},
          {Step::Head, ""},
          {Step::Read, "1000\r\n"},
          {Step::Read, std::string(4096, 'j')},
          {Step::Deliver, ""},
          {Step::Read, "\r\n1000\r\n"},
          {Step::Read, std::string(4096, 'j')},
          {Step::Deliver, ""}},
         nullptr,
         true},
        {"headAtTheLineBound",
         {{Step::Read, "HTTP/1.1 200 OK\r\n" + Lines(98) + "\r\n"}, {Step::Head, ""}},
         nullptr,
         true},
        {"headOverTheLineBound", {{Step::Read, "HTTP/1.1 200 OK\r\n"}, {Step::Read, Lines(1), 100}}, "lines", false},
        {"headLineThatNeverEnds",
         {{Step::Read, "HTTP/1.1 200 OK\r\nX: "}, {Step::Read, std::string(1024, 'x'), 16}},
         "longer than 16384",
         false},
        {"headExactlyAtTheByteBound", {{Step::Read, std::string(16384, 'x')}}, nullptr, false},
        {"chunkSizeLineThatNeverEnds",
         {{Step::Read, strHead}, {Step::Head, ""}, {Step::Read, std::string(1024, '1'), 17}},
         "chunk framing",
         true},
        {"framingAtTheGapBound",
         {{Step::Head, ""}, {Step::Read, std::string(16384, '1')}, {Step::Deliver, ""}},
         nullptr,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CStreamBudget budget;
        // Starts true, so a case whose steps hold no Read is judged as within the bounds.
        bool bLastRead = true;
        for (const Step& step : c.steps) {
            for (int i = 0; i < step.nTimes; ++i) {
                switch (step.eKind) {
                case Step::Read: bLastRead = budget.OnRead(step.strData.data(), step.strData.size()); break;
                case Step::Head: budget.OnHead(); break;
                case Step::Deliver: budget.OnDelivered(); break;
                }
            }
        }
        EXPECT_EQ(budget.Spent(), c.szViolation != nullptr);
        // Reads go on after a bound is broken, and only the last return is checked, so every read
        // after the violation must also return false.
        EXPECT_EQ(bLastRead, c.szViolation == nullptr);
        EXPECT_EQ(budget.InBody(), c.bInBody);
        if (c.szViolation != nullptr) {
            EXPECT_NE(budget.Violation().find(c.szViolation), std::string::npos) << budget.Violation();
        }
    }
}

// Lines(101) breaks the line bound in a single 606-byte read; neither OnHead nor OnDelivered
// resets the budget, so a later one-byte read still fails, and the reason stays the first one.
TEST(StreamBudget, SpentStaysSpentAndKeepsTheFirstReason)
{
    CStreamBudget budget;
    const std::string strLines = Lines(101);
    EXPECT_FALSE(budget.OnRead(strLines.data(), strLines.size()));
    budget.OnHead();
    budget.OnDelivered();
    EXPECT_FALSE(budget.OnRead("a", 1));
    EXPECT_NE(budget.Violation().find("lines"), std::string::npos);
}

TEST(StreamBudget, ErrorBodyKeepsOnlyItsStart)
{
    CStreamBudget::Limits limits;
    limits.nMaxErrorBody = 10;
    // The budget is const, so the cap is checked against the length the caller's string already
    // has: all 8 bytes fit, then only "14" of the next 13, which returns false, and later pieces
    // add nothing.
    const CStreamBudget budget(limits);
    std::string strBody;
    EXPECT_TRUE(budget.TakeErrorBody(strBody, "{\"code\":", 8));
    EXPECT_FALSE(budget.TakeErrorBody(strBody, "1404}xxxxxxxx", 13));
    EXPECT_EQ(strBody, "{\"code\":14");
    EXPECT_FALSE(budget.TakeErrorBody(strBody, "more", 4));
    EXPECT_EQ(strBody.size(), 10u);
}

} // namespace
