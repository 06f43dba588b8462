/*
 * Parses a multipart/x-mixed-replace body held in one growing buffer. Feed appends bytes and
 * repeats Step, which dispatches on three states cycling Delimiter, Headers, Body and back; each
 * step returns true when it advanced and false when it needs more bytes or the status left
 * Status_Ok. m_nPos marks how far the buffer is consumed, and consumed bytes are only erased at
 * the next Feed, so a part's pointer stays valid during its callback. m_nSkipped, m_nHeaderBytes
 * and m_nScanned bound the memory held and avoid searching bytes twice. End, Stopped and Error are
 * sticky.
 */
#include "lumora/CMultipartParser.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "common/TextUtil.h"

namespace Lumora {

namespace {

using Common::Lower;
using Common::Trim;

// Cap of one part's header block; the error texts below name the same 16 KiB.
constexpr size_t kMaxHeaderBytes = 16 * 1024;
// Cap of a delimiter line's tail, and of bytes skipped before the first "--" line when no boundary
// was announced.
constexpr size_t kMaxDelimiterLine = 256;

// Only blanks between the delimiter and the line end mark a real delimiter line.
bool IsPadding(const std::string& strText, size_t nBegin, size_t nEnd)
{
    for (size_t i = nBegin; i < nEnd; ++i) {
        if (strText[i] != ' ' && strText[i] != '\t')
            return false;
    }
    return true;
}

// A whole decimal number of at most 18 digits (no sign, no spaces inside).
bool ParseCount(const std::string& strText, long long& nValue)
{
    // At most 18 digits stays below the range of long long, so strtoll cannot overflow.
    if (strText.empty() || strText.size() > 18)
        return false;
    for (char c : strText) {
        if (c < '0' || c > '9')
            return false;
    }
    nValue = std::strtoll(strText.c_str(), nullptr, 10);
    return true;
}

} // namespace

CMultipartParser::CMultipartParser(std::string strBoundary, size_t nMaxPartBytes)
    : m_nMaxPartBytes(nMaxPartBytes)
{
    // Some cameras announce the boundary with its leading dashes already in place; searching for the
    // boundary as given then matches both their lines and the standard ones.
    if (!strBoundary.empty())
        m_strDelimiter = strBoundary.compare(0, 2, "--") == 0 ? strBoundary : "--" + strBoundary;
}

std::string CMultipartParser::BoundaryOf(const std::string& strContentType)
{
    const std::string strLower = Lower(strContentType);
    size_t nPos = 0;
    while ((nPos = strLower.find(';', nPos)) != std::string::npos) {
        ++nPos;
        const size_t nEnd = strLower.find(';', nPos);
        // The parameter is cut from the original text, so the boundary keeps its case.
        const std::string strParam = Trim(
            strContentType.substr(nPos, nEnd == std::string::npos ? std::string::npos : nEnd - nPos));
        if (Lower(strParam.substr(0, 9)) != "boundary=")
            continue;
        std::string strValue = Trim(strParam.substr(9));
        // e.g. boundary="abc" gives abc; a lone quote is left in place.
        if (strValue.size() >= 2 && strValue.front() == '"' && strValue.back() == '"')
            strValue = strValue.substr(1, strValue.size() - 2);
        // The first boundary parameter wins.
        return strValue;
    }
    return std::string();
}

bool CMultipartParser::IsMixedReplace(const std::string& strContentType)
{
    // Without a ';', find gives npos and the whole value is the type.
    const std::string strType = Lower(Trim(strContentType.substr(0, strContentType.find(';'))));
    return strType == "multipart/x-mixed-replace";
}

CMultipartParser::Status CMultipartParser::Feed(const char* pData, size_t nSize, const PartHandler& fnPart)
{
    // A finished or failed parser ignores further bytes.
    if (m_eStatus != Status_Ok)
        return m_eStatus;
    if (m_nPos > 0) {
        // Erased here rather than after each part, because the handler's data pointer points into
        // this buffer.
        m_strBuffer.erase(0, m_nPos);
        m_nPos = 0;
    }
    m_strBuffer.append(pData, nSize);
    // Runs until a step makes no progress or the status changes.
    while (m_eStatus == Status_Ok && Step(fnPart)) {
    }
    return m_eStatus;
}

bool CMultipartParser::Step(const PartHandler& fnPart)
{
    switch (m_eState) {
    case State_Delimiter: return ReadDelimiter();
    case State_Headers: return ReadHeaders();
    case State_Body: return ReadBody(fnPart);
    }
    return false;
}

void CMultipartParser::Fail(const std::string& strError)
{
    m_eStatus = Status_Error;
    m_strError = strError;
}

bool CMultipartParser::FindLine(size_t nFrom, size_t& nLineEnd, size_t& nNext) const
{
    const size_t nNewline = m_strBuffer.find('\n', nFrom);
    if (nNewline == std::string::npos)
        return false;
    // A '\r' is dropped only when it lies inside the line, so a lone "\n" yields an empty line.
    nLineEnd = (nNewline > nFrom && m_strBuffer[nNewline - 1] == '\r') ? nNewline - 1 : nNewline;
    nNext = nNewline + 1;
    return true;
}

bool CMultipartParser::ReadDelimiter()
{
    if (m_strDelimiter.empty()) {
        // No boundary announced: the first line that starts with "--" is the delimiter.
        size_t nLineEnd = 0;
        size_t nNext = 0;
        if (!FindLine(m_nPos, nLineEnd, nNext)) {
            // No line break within 256 bytes means no delimiter line is coming.
            if (Buffered() > kMaxDelimiterLine)
                Fail("the stream does not start with a part delimiter");
            return false;
        }
        const std::string strLine = Trim(m_strBuffer.substr(m_nPos, nLineEnd - m_nPos));
        // Every line passed over counts toward the 256-byte limit.
        m_nSkipped += nNext - m_nPos;
        m_nPos = nNext;
        // "--" alone is not taken; e.g. "--myboundary" becomes the delimiter.
        if (strLine.size() > 2 && strLine.compare(0, 2, "--") == 0) {
            m_strDelimiter = strLine;
            StartPart();
        } else if (m_nSkipped > kMaxDelimiterLine) {
            Fail("the stream does not start with a part delimiter");
        }
        // true only once a delimiter is known, so the loop moves on to the headers.
        return !m_strDelimiter.empty();
    }

    const size_t nFound = m_strBuffer.find(m_strDelimiter, m_nPos);
    if (nFound == std::string::npos) {
        // Keep only what could be the start of a delimiter that is still arriving.
        const size_t nKeep = std::min(Buffered(), m_strDelimiter.size() - 1);
        m_nSkipped += Buffered() - nKeep;
        m_nPos = m_strBuffer.size() - nKeep;
        if (m_nSkipped > m_nMaxPartBytes)
            Fail("no part delimiter within " + std::to_string(m_nSkipped) + " bytes");
        return false;
    }
    m_nSkipped += nFound - m_nPos;
    if (m_nSkipped > m_nMaxPartBytes) {
        Fail("no part delimiter within " + std::to_string(m_nSkipped) + " bytes");
        return false;
    }
    m_nPos = nFound;
    const size_t nAfter = nFound + m_strDelimiter.size();
    // Two bytes after the delimiter are needed to tell the closing "--" from a line end.
    if (m_strBuffer.size() - nAfter < 2)
        return false;
    if (m_strBuffer.compare(nAfter, 2, "--") == 0) {
        m_nPos = nAfter + 2;
        m_eStatus = Status_End;
        return false;
    }
    size_t nLineEnd = 0;
    size_t nNext = 0;
    if (!FindLine(nAfter, nLineEnd, nNext)) {
        if (m_strBuffer.size() - nAfter > kMaxDelimiterLine)
            Fail("a part delimiter line that does not end");
        return false;
    }
    // e.g. delimiter "--frame" found inside "--frame2": the match is skipped and the search goes
    // on after it.
    if (!IsPadding(m_strBuffer, nAfter, nLineEnd)) {
        // Only a longer word that starts like the delimiter: look further.
        m_nSkipped += nAfter - m_nPos;
        m_nPos = nAfter;
        return true;
    }
    // The whole delimiter line is consumed, padding and line break included.
    m_nPos = nNext;
    StartPart();
    return true;
}

void CMultipartParser::StartPart()
{
    // Resets every per-part field, so nothing carries over from the previous part.
    m_nSkipped = 0;
    m_eState = State_Headers;
    m_nHeaderBytes = 0;
    m_nContentLength = -1;
    m_strPartType.clear();
    m_nPartTime = 0;
}

bool CMultipartParser::ReadHeaders()
{
    const size_t nStart = m_nPos;
    for (;;) {
        size_t nLineEnd = 0;
        size_t nNext = 0;
        if (!FindLine(m_nPos, nLineEnd, nNext)) {
            // Bytes of an unfinished line count too, so an endless header line is caught.
            if (m_nHeaderBytes + Buffered() > kMaxHeaderBytes)
                Fail("part headers longer than 16 KiB");
            // true when whole lines were consumed; the next Step then finds no line and returns
            // false.
            return m_nPos != nStart;
        }
        m_nHeaderBytes += nNext - m_nPos;
        if (m_nHeaderBytes > kMaxHeaderBytes) {
            Fail("part headers longer than 16 KiB");
            return false;
        }
        // An empty line ends the header block.
        if (nLineEnd == m_nPos) {
            m_nPos = nNext;
            m_eState = State_Body;
            m_nScanned = 0;
            return true;
        }
        const std::string strLine = m_strBuffer.substr(m_nPos, nLineEnd - m_nPos);
        m_nPos = nNext;
        const size_t nColon = strLine.find(':');
        if (nColon == std::string::npos)
            continue; // not a header; the body decides whether the part is usable
        const std::string strName = Lower(Trim(strLine.substr(0, nColon)));
        const std::string strValue = Trim(strLine.substr(nColon + 1));
        if (strName == "content-length") {
            long long nLength = 0;
            if (!ParseCount(strValue, nLength)) {
                Fail("a part with the length \"" + strValue.substr(0, 32) + "\"");
                return false;
            }
            // ParseCount accepts digits only, so the value is never negative here.
            if (static_cast<unsigned long long>(nLength) > m_nMaxPartBytes) {
                Fail("a part of " + std::to_string(nLength) + " bytes, more than the " + std::to_string(m_nMaxPartBytes)
                     + " allowed");
                return false;
            }
            m_nContentLength = nLength;
        } else if (strName == "content-type") {
            m_strPartType = Lower(strValue);
        } else if (strName == "x-frame-time") {
            errno = 0;
            char* pEnd = nullptr;
            const long long nTime = std::strtoll(strValue.c_str(), &pEnd, 10);
            // Only a whole positive number counts: "1700" gives 1700, "12ms" or "-5" give 0.
            m_nPartTime = (errno == 0 && pEnd != strValue.c_str() && *pEnd == '\0' && nTime > 0) ? nTime : 0;
        }
    }
}

bool CMultipartParser::ReadBody(const PartHandler& fnPart)
{
    if (m_nContentLength >= 0) {
        const size_t nLength = static_cast<size_t>(m_nContentLength);
        // Waits until the whole body is buffered; bytes after it up to the next delimiter are
        // skipped by ReadDelimiter.
        if (Buffered() < nLength)
            return false;
        const size_t nBegin = m_nPos;
        m_nPos += nLength;
        m_eState = State_Delimiter;
        return EmitPart(nBegin, nLength, fnPart);
    }

    // No length: the part ends at the line break before the next delimiter.
    if (m_strBuffer.compare(m_nPos, m_strDelimiter.size(), m_strDelimiter) == 0) {
        // A delimiter right at the body's start gives an empty part.
        m_eState = State_Delimiter;
        return EmitPart(m_nPos, 0, fnPart);
    }
    // The delimiter must begin a line to end a part without a length.
    const std::string strLineDelimiter = "\n" + m_strDelimiter;
    const size_t nFound = m_strBuffer.find(strLineDelimiter, m_nPos + m_nScanned);
    if (nFound == std::string::npos) {
        if (Buffered() > m_nMaxPartBytes)
            Fail("a part longer than the " + std::to_string(m_nMaxPartBytes) + " bytes allowed");
        // Bytes searched once are not searched again; only a delimiter cut in two can straddle them.
        m_nScanned = Buffered() >= strLineDelimiter.size() ? Buffered() - strLineDelimiter.size() + 1 : 0;
        return false;
    }
    size_t nEnd = nFound;
    if (nEnd > m_nPos && m_strBuffer[nEnd - 1] == '\r')
        --nEnd;
    const size_t nBegin = m_nPos;
    // Leaves m_nPos on the delimiter itself, so ReadDelimiter finds it at once.
    m_nPos = nFound + 1;
    m_eState = State_Delimiter;
    return EmitPart(nBegin, nEnd - nBegin, fnPart);
}

bool CMultipartParser::EmitPart(size_t nBegin, size_t nSize, const PartHandler& fnPart)
{
    ++m_nParts;
    Part part;
    // Points into m_strBuffer, which the next Feed erases from and appends to.
    part.pData = m_strBuffer.data() + nBegin;
    part.nSize = nSize;
    part.strContentType = m_strPartType;
    part.nFrameTimeMs = m_nPartTime;
    // Without a handler parts are only counted.
    if (fnPart && !fnPart(part)) {
        m_eStatus = Status_Stopped;
        return false;
    }
    return true;
}

} // namespace Lumora
