/*
 * Splits a multipart body that arrives in arbitrary chunks into its parts. Feed appends each chunk
 * to one buffer and calls ParseOne repeatedly until it needs more bytes, meets the closing
 * delimiter or fails. ParseOne takes exactly one complete part off the front of the buffer: the
 * delimiter line, header lines up to the blank line, Content-Length bytes of body and a trailing
 * CRLF. An incomplete part leaves the buffer untouched. Fail sets a sticky malformed flag with a
 * reason, and after that Feed drops all input.
 */
#include "CMjpegPartReader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace PyrandelSimTest {

namespace {

// Converts through unsigned char because std::tolower on a negative char is undefined; the length
// never changes, so offsets found in the lowered copy fit the original.
std::string Lower(std::string strText)
{
    std::transform(strText.begin(), strText.end(), strText.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return strText;
}

// Strips only spaces and tabs; an all-blank or empty string gives an empty result rather than a
// substr past the end.
std::string Trim(const std::string& strText)
{
    const auto nBegin = strText.find_first_not_of(" \t");
    if (nBegin == std::string::npos)
        return std::string();
    return strText.substr(nBegin, strText.find_last_not_of(" \t") - nBegin + 1);
}

} // namespace

// Boundary "b" gives the delimiter "--b", which every part and the closing "--b--" must start
// with.
CMjpegPartReader::CMjpegPartReader(std::string strBoundary)
    : m_strDelimiter("--" + std::move(strBoundary))
{
}

// Searches the lowered copy but cuts from the original, so the boundary keeps its case: for
// `multipart/x-mixed-replace; Boundary="Ab"; x=1` the cut after the nine characters of "boundary="
// and before ';' gives `"Ab"`, and the quotes are then dropped to give Ab.
std::string CMjpegPartReader::BoundaryOf(const std::string& strContentType)
{
    const std::string strLower = Lower(strContentType);
    const auto nAt = strLower.find("boundary=");
    if (nAt == std::string::npos)
        return std::string();
    std::string strBoundary = strContentType.substr(nAt + 9);
    strBoundary = strBoundary.substr(0, strBoundary.find(';'));
    strBoundary = Trim(strBoundary);
    if (strBoundary.size() >= 2 && strBoundary.front() == '"' && strBoundary.back() == '"')
        strBoundary = strBoundary.substr(1, strBoundary.size() - 2);
    return strBoundary;
}

bool CMjpegPartReader::Fail(const std::string& strProblem)
{
    m_bMalformed = true;
    m_strProblem = strProblem;
    return false;
}

// The loop ends at the closing delimiter, so bytes after it stay buffered and are never parsed.
bool CMjpegPartReader::Feed(const char* pData, size_t nSize)
{
    if (m_bMalformed)
        return false;
    m_strBuffer.append(pData, nSize);
    while (!m_bClosed && ParseOne()) {
    }
    return !m_bMalformed;
}

bool CMjpegPartReader::ParseOne()
{
    // Waits for the delimiter plus two bytes, enough to tell the closing "--" from the start of a
    // part.
    if (m_strBuffer.size() < m_strDelimiter.size() + 2)
        return false;
    if (m_strBuffer.compare(0, m_strDelimiter.size(), m_strDelimiter) != 0)
        return Fail("a part does not start with the boundary");
    if (m_strBuffer.compare(m_strDelimiter.size(), 2, "--") == 0) {
        m_bClosed = true;
        return false;
    }
    // Waits until the whole header block has arrived.
    const auto nHeadersEnd = m_strBuffer.find("\r\n\r\n");
    if (nHeadersEnd == std::string::npos)
        return false;
    SPart part;
    // Headers begin after the delimiter line; the last header ends at nHeadersEnd, so stepping
    // past it to nHeadersEnd + 2 ends the loop. A delimiter line directly followed by the blank
    // line yields no headers and then fails for lacking Content-Length.
    size_t nLine = m_strBuffer.find("\r\n") + 2;
    while (nLine < nHeadersEnd + 2) {
        const size_t nEol = m_strBuffer.find("\r\n", nLine);
        const std::string strLine = m_strBuffer.substr(nLine, nEol - nLine);
        const auto nColon = strLine.find(':');
        if (nColon == std::string::npos)
            return Fail("a header line without a colon: " + strLine);
        // A repeated header name keeps its last value.
        part.m_mapHeaders[Lower(strLine.substr(0, nColon))] = Trim(strLine.substr(nColon + 1));
        nLine = nEol + 2;
    }
    const auto it = part.m_mapHeaders.find("content-length");
    if (it == part.m_mapHeaders.end())
        return Fail("a part without Content-Length");
    char* pEnd = nullptr;
    // pEnd must reach the terminator, so trailing junk such as "12a" is rejected, and an empty
    // value is rejected separately.
    const unsigned long long nLength = std::strtoull(it->second.c_str(), &pEnd, 10);
    if (it->second.empty() || *pEnd != '\0')
        return Fail("a bad Content-Length: " + it->second);
    const size_t nBody = nHeadersEnd + 4;
    // Example: headers ending at 36 put the body at 40, so Content-Length 5 needs 47 bytes, the
    // last two being the CRLF.
    if (m_strBuffer.size() < nBody + nLength + 2)
        return false;
    // Anything but CRLF right after the declared length means the body ran on past it.
    if (m_strBuffer.compare(nBody + nLength, 2, "\r\n") != 0)
        return Fail("a body longer than its Content-Length");
    part.m_strBody = m_strBuffer.substr(nBody, nLength);
    // Dropping the consumed part puts the next delimiter at the front of the buffer for the next
    // ParseOne.
    m_strBuffer.erase(0, nBody + nLength + 2);
    m_vecParts.push_back(std::move(part));
    return true;
}

} // namespace PyrandelSimTest
