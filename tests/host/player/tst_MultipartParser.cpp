/*
 * Tests a streaming multipart/x-mixed-replace parser. The same stream of parts is fed whole, byte
 * by byte and in other piece sizes, and the collected bodies, times and content types must match
 * wherever the cuts fall. Helpers build each part with or without Content-Length and with CRLF or
 * bare LF line ends. Further tests cover finding the boundary from the Content-Type header or the
 * first delimiter line, the memory cap that turns oversized or unframed input into a final error,
 * and a handler that stops the parse by returning false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumora/CMultipartParser.h"

using Lumora::CMultipartParser;

namespace {

// What the handler saw for each part, in arrival order; the three vectors stay index-aligned
// because the handler pushes to all of them once per part.
struct Collected
{
    std::vector<std::string> vecBody;
    std::vector<long long> vecTime;
    std::vector<std::string> vecType;
};

// Feeds strBody in pieces of nChunk bytes (0: all at once) and collects the parts.
CMultipartParser::Status FeedAll(CMultipartParser& parser, const std::string& strBody, size_t nChunk, Collected& out)
{
    const auto fnPart = [&out](const CMultipartParser::Part& part) {
        // The body is built from pointer and size, so embedded zero bytes and an empty body are
        // kept as they are.
        out.vecBody.emplace_back(part.pData, part.nSize);
        out.vecTime.push_back(part.nFrameTimeMs);
        out.vecType.push_back(part.strContentType);
        // Returning true lets the parser go on to the next part; the last test shows false
        // stopping it.
        return true;
    };
    CMultipartParser::Status eStatus = CMultipartParser::Status_Ok;
    // A chunk of 0 means one piece holding the whole stream; the max with 1 keeps nStep above zero
    // even for an empty stream.
    const size_t nStep = nChunk == 0 ? std::max<size_t>(strBody.size(), 1) : nChunk;
    // Feeding stops at the first status other than Ok, so End, Error or Stopped from one piece is
    // what the caller gets and later bytes are not fed; the last piece is cut short by min, e.g.
    // 10 bytes in steps of 4 gives 4, 4, 2.
    for (size_t nPos = 0; nPos < strBody.size() && eStatus == CMultipartParser::Status_Ok; nPos += nStep)
        eStatus = parser.Feed(strBody.data() + nPos, std::min(nStep, strBody.size() - nPos), fnPart);
    return eStatus;
}

// One part: delimiter line, headers, blank line, body and a line end; with bLength false the
// parser can find the body's end only by the next delimiter.
std::string Part(const std::string& strBody, bool bLength, const std::string& strEol = "\r\n",
                 const std::string& strBoundary = "frame")
{
    // The type is written as "image/JPEG" while the test expects "image/jpeg", so the parser must
    // lower-case it.
    std::string strPart = "--" + strBoundary + strEol + "Content-Type: image/JPEG" + strEol;
    if (bLength)
        strPart += "Content-Length: " + std::to_string(strBody.size()) + strEol;
    // Two line ends close the headers; the line end after the body comes before the next delimiter
    // line.
    strPart += "X-Frame-Time: 1700000000123" + strEol + strEol + strBody + strEol;
    return strPart;
}

// Bodies that contain what a careless parser would take for the end of a part.
const char kFirstBody[] = "\xFF\xD8 first \r\n--fram not a delimiter\xFF\xD9";
// The first body holds a line break followed by "--fram", a near-delimiter; the second has blank
// lines; the third is empty; the fourth, 70000 bytes, is larger than every chunk size used.
const std::vector<std::string> kBodies = {
    std::string(kFirstBody, sizeof(kFirstBody) - 1),
    std::string("second\r\n\r\nwith blank lines\n"),
    std::string(),
    std::string(70000, 'x'),
};

} // namespace

// Every way the bytes can be cut gives the same parts, with and without Content-Length, CRLF or LF.
TEST(MultipartParser, PartsSurviveAnyChunking)
{
    for (bool bLength : {true, false}) {
        for (const std::string strEol : {"\r\n", "\n"}) {
            // Text before the first delimiter must be ignored.
            std::string strStream = "preamble the server may send" + strEol;
            for (const std::string& strBody : kBodies)
                strStream += Part(strBody, bLength, strEol);
            // The closing delimiter with two trailing dashes ends the stream, so FeedAll must
            // return Status_End.
            strStream += "--frame--" + strEol;
            // Chunk 1 splits every delimiter and header across calls, 7 falls out of step with the
            // lines, and 4096 cuts the 70000-byte body many times.
            for (size_t nChunk : {size_t(0), size_t(1), size_t(7), size_t(4096)}) {
                SCOPED_TRACE("length " + std::to_string(bLength) + ", LF only " + std::to_string(strEol == "\n")
                             + ", chunk " + std::to_string(nChunk));
                // A fresh parser for each combination, with a 1 MiB cap that the 70000-byte body
                // fits under.
                CMultipartParser parser("frame", 1 << 20);
                Collected out;
                EXPECT_EQ(FeedAll(parser, strStream, nChunk, out), CMultipartParser::Status_End);
                ASSERT_EQ(out.vecBody.size(), kBodies.size());
                for (size_t i = 0; i < kBodies.size(); ++i) {
                    EXPECT_EQ(out.vecBody[i], kBodies[i]) << "part " << i;
                    // The value that Part writes in every X-Frame-Time header.
                    EXPECT_EQ(out.vecTime[i], 1700000000123LL);
                    EXPECT_EQ(out.vecType[i], "image/jpeg");
                }
            }
        }
    }
}

TEST(MultipartParser, BoundaryFromHeaderOrFirstLine)
{
    EXPECT_EQ(CMultipartParser::BoundaryOf("multipart/x-mixed-replace; boundary=abc"), "abc");
    // Type and parameter names match in any case, spaces around separators are skipped, quotes are
    // removed and later parameters ignored.
    EXPECT_EQ(CMultipartParser::BoundaryOf("Multipart/X-Mixed-Replace;Boundary=\"a b\" ; x=1"), "a b");
    EXPECT_EQ(CMultipartParser::BoundaryOf("multipart/x-mixed-replace"), "");
    EXPECT_TRUE(CMultipartParser::IsMixedReplace(" MULTIPART/x-mixed-replace ; boundary=x"));
    EXPECT_FALSE(CMultipartParser::IsMixedReplace("text/plain"));
    EXPECT_FALSE(CMultipartParser::IsMixedReplace(""));

    // No boundary announced: the first "--" line names it.
    {
        // An empty boundary makes the parser take it from the first line starting with "--", here
        // "cam".
        CMultipartParser parser("", 1 << 20);
        Collected out;
        EXPECT_EQ(
            FeedAll(parser, Part("a", true, "\r\n", "cam") + Part("b", false, "\r\n", "cam") + "--cam--\r\n", 3, out),
            CMultipartParser::Status_End);
        ASSERT_EQ(out.vecBody.size(), 2u);
        EXPECT_EQ(out.vecBody[1], "b");
    }
    // Announced with the dashes already in place, as some cameras do.
    {
        // With the boundary given as "--cam", the delimiter lines "--cam" of the first part and
        // "----cam" of the second must both count; no closing delimiter is sent, so the status is
        // not checked.
        CMultipartParser parser("--cam", 1 << 20);
        Collected out;
        FeedAll(parser, Part("a", true, "\r\n", "cam") + Part("b", true, "\r\n", "--cam"), 5, out);
        EXPECT_EQ(out.vecBody.size(), 2u);
    }
}

// Memory stays bounded: every input that would make the parser hold more than the cap is an error.
TEST(MultipartParser, OversizedOrUnframedInputIsAnError)
{
    struct Case
    {
        const char* pName;
        std::string strStream;
    };
    // Each stream either goes over the 4096-byte cap in its own way or carries a bad length.
    const std::vector<Case> vecCase = {
        {"declared length over the cap", "--frame\r\nContent-Length: 5000\r\n\r\n"},
        {"unframed part over the cap", "--frame\r\n\r\n" + std::string(5000, 'y')},
        {"no delimiter at all", std::string(5000, 'z')},
        {"endless headers", "--frame\r\n" + std::string(20000, 'h')},
        {"many header lines", "--frame\r\n" +
                                  [] {
                                      std::string s;
                                      for (int i = 0; i < 2000; ++i)
                                          s += "X-A: 1234567890\r\n";
                                      return s;
                                  }()},
        {"length that is no number", "--frame\r\nContent-Length: -5\r\n\r\n"},
        {"no boundary and no delimiter line", std::string(400, 'q') + "\r\n"},
    };
    for (const Case& testCase : vecCase) {
        SCOPED_TRACE(testCase.pName);
        // Only the case whose name starts with "no boundary" gets an empty boundary; it must fail
        // although its 402 bytes stay under the cap.
        CMultipartParser parser(std::string(testCase.pName).find("no boundary") == 0 ? "" : "frame", 4096);
        Collected out;
        // Pieces of up to 512 bytes, so the longer cases span several calls before failing.
        EXPECT_EQ(FeedAll(parser, testCase.strStream, 512, out), CMultipartParser::Status_Error);
        EXPECT_FALSE(parser.ErrorText().empty());
        // No part may reach the handler before the error.
        EXPECT_TRUE(out.vecBody.empty());
        // An error is final.
        EXPECT_EQ(parser.Feed("--frame\r\n\r\n", 11, nullptr), CMultipartParser::Status_Error);
    }
}

TEST(MultipartParser, HandlerCanStopAndJunkBetweenPartsIsSkipped)
{
    // Text between a part's end and the next delimiter must be skipped.
    const std::string strStream = Part("one", true) + "junk between parts\r\n" + Part("two", true)
                                  + Part("three", true);
    CMultipartParser parser("frame", 1 << 20);
    std::vector<std::string> vecSeen;
    const auto eStatus = parser.Feed(strStream.data(), strStream.size(), [&](const CMultipartParser::Part& part) {
        vecSeen.emplace_back(part.pData, part.nSize);
        // True after the first part and false after the second, so "three" is never delivered.
        return vecSeen.size() < 2;
    });
    // A handler's false gives Status_Stopped, not Status_End.
    EXPECT_EQ(eStatus, CMultipartParser::Status_Stopped);
    EXPECT_EQ(vecSeen, (std::vector<std::string>{"one", "two"}));
}
