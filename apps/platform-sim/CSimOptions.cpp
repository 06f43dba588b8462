/*
 * Turns the program's argument list into the fields of CSimOptions and supplies the derived
 * settings the rest of the simulator reads. Parse walks the arguments once: it handles the flags
 * that take no value itself and looks every other name up in a table of setters. Each setter
 * stores its text, or range-checks it through ParseInt or ParseSize. The first bad argument stops
 * parsing with a message in strError, and fields set by earlier arguments keep their new values.
 * AccountsFile and PublicHost fall back to the data directory and the bind address when their
 * options were not given.
 */
#include "CSimOptions.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

namespace PyrandelSim {

namespace {

// ParseSize keeps each picture side between 16 and this value.
constexpr int kMaxPictureSide = 8192;
constexpr int kMaxFps = 30;

} // namespace

// Accepts only a whole base-10 number within [nMin, nMax], and nValue is left untouched on any
// failure, so a rejected option keeps its default. For example, "8443" with 0..65535 gives 8443,
// "84x" fails on the trailing character, and "70000" fails the range.
bool CSimOptions::ParseInt(const std::string& strText, int nMin, int nMax, int& nValue)
{
    if (strText.empty())
        return false;
    char* pEnd = nullptr;
    // strtol reports overflow only through errno, so errno must be cleared first; a value beyond
    // long's range sets ERANGE and is refused.
    errno = 0;
    const long nParsed = std::strtol(strText.c_str(), &pEnd, 10);
    if (errno != 0 || *pEnd != '\0' || nParsed < nMin || nParsed > nMax)
        return false;
    nValue = static_cast<int>(nParsed);
    return true;
}

bool CSimOptions::ParseSize(const std::string& strText, int& nWidth, int& nHeight)
{
    const auto nX = strText.find_first_of("xX");
    if (nX == std::string::npos)
        return false;
    return ParseInt(strText.substr(0, nX), 16, kMaxPictureSide, nWidth)
           && ParseInt(strText.substr(nX + 1), 16, kMaxPictureSide, nHeight);
}

bool CSimOptions::Parse(const std::vector<std::string>& vecArgs, std::string& strError)
{
    using Setter = std::function<bool(const std::string&)>;
    // Each valued option maps to a setter that stores or parses its text and says whether the text
    // was acceptable. A string option's setter stores even an empty text but returns false, so
    // Parse reports it as a bad value.
    const std::map<std::string, Setter> mapValued = {
        {"--port", [this](const std::string& s) { return ParseInt(s, 0, 65535, m_nPort); }},
        {"--bind",
         [this](const std::string& s) {
             m_strBind = s;
             return !s.empty();
         }},
        {"--data-dir",
         [this](const std::string& s) {
             m_strDataDir = s;
             return !s.empty();
         }},
        {"--accounts",
         [this](const std::string& s) {
             m_strAccountsFile = s;
             return !s.empty();
         }},
        {"--scenario", [this](const std::string& s) { return ParseInt(s, 0, 86400, m_nScenarioSec); }},
        {"--public-host",
         [this](const std::string& s) {
             m_strPublicHost = s;
             return !s.empty();
         }},
        {"--subscribe-address",
         [this](const std::string& s) {
             m_strSubscribeAddress = s;
             return !s.empty();
         }},
        {"--image-address",
         [this](const std::string& s) {
             m_strImageAddress = s;
             return !s.empty();
         }},
        {"--picture-size", [this](const std::string& s) { return ParseSize(s, m_nPictureWidth, m_nPictureHeight); }},
        {"--fps", [this](const std::string& s) { return ParseInt(s, 1, kMaxFps, m_nFps); }},
        {"--rtsp-port", [this](const std::string& s) { return ParseInt(s, 0, 65535, m_nRtspPort); }},
        {"--rtsp-ticket-seconds", [this](const std::string& s) { return ParseInt(s, 0, 3600, m_nRtspTicketSec); }},
        {"--devices",
         [this](const std::string& s) {
             m_strDevicesFile = s;
             return !s.empty();
         }},
    };

    // A value given separately consumes the next entry through ++i, so "--port 8443" is one option
    // spread over two entries.
    for (size_t i = 0; i < vecArgs.size(); ++i) {
        std::string strName = vecArgs[i];
        std::string strValue;
        bool bHasValue = false;
        // Both "--port 8443" and "--port=8443".
        const auto nEq = strName.find('=');
        // Only names starting with "--" are split at '=', so "-h=x" stays whole and is reported as
        // an unknown option.
        if (strName.rfind("--", 0) == 0 && nEq != std::string::npos) {
            strValue = strName.substr(nEq + 1);
            strName = strName.substr(0, nEq);
            bHasValue = true;
        }
        // These are flags: their presence sets the matching bool, and a form such as "--http=1" is
        // refused instead of read.
        if (strName == "--http" || strName == "--help" || strName == "-h" || strName == "--rtsps") {
            if (bHasValue) {
                strError = strName + " takes no value";
                return false;
            }
            (strName == "--http" ? m_bHttp : strName == "--rtsps" ? m_bRtsps : m_bHelp) = true;
            continue;
        }
        // The lookup is exact, so abbreviated option names are unknown.
        const auto it = mapValued.find(strName);
        if (it == mapValued.end()) {
            strError = "unknown option " + strName;
            return false;
        }
        // A value that came with '=' is used even when it is empty; "--bind=" then fails in its
        // setter.
        if (!bHasValue) {
            if (i + 1 >= vecArgs.size()) {
                strError = strName + " needs a value";
                return false;
            }
            strValue = vecArgs[++i];
        }
        if (!it->second(strValue)) {
            strError = "bad value for " + strName + ": \"" + strValue + "\"";
            return false;
        }
    }
    // This check runs after the whole list, so the order of --rtsps and --http does not matter.
    if (m_bRtsps && m_bHttp) {
        strError = "--rtsps needs the API's certificate: it cannot go with --http";
        return false;
    }
    return true;
}

std::string CSimOptions::Usage()
{
    return "Usage: pyrandel-platform-sim [options]\n"
           "  --port N             port to listen on (default 8443; 0 picks a free port)\n"
           "  --http               plain HTTP instead of HTTPS\n"
           "  --bind ADDR          address to listen on (default 127.0.0.1)\n"
           "  --data-dir DIR       certificate, key and accounts (default ./sim-data)\n"
           "  --accounts FILE      accounts file (default DIR/accounts.json, created when absent)\n"
           "  --scenario SECONDS   publish a demo alarm every SECONDS (default 0 = off)\n"
           "  --public-host HOST   host named in subscribeAddress and imageAddress\n"
           "                       (default the bind address)\n"
           "  --subscribe-address HOST:PORT   event center address to announce\n"
           "  --image-address URL  picture server address to announce\n"
           "  --picture-size WxH   size of generated snapshots (default 1920x1080)\n"
           "  --fps N              frames per second of live and recorded video (1 to 30, default 10)\n"
           "  --devices FILE       device catalog to serve instead of the built-in one\n"
           "  --rtsp-port N        port of the H.264/H.265 RTSP server (default 8554, or a free\n"
           "                       one with --port 0; 0 picks a free port)\n"
           "  --rtsp-ticket-seconds N   how long an RTSP URL's ticket stays good (0 to 3600, default 30)\n"
           "  --rtsps              hand out rtsps:// URLs (RTSP over TLS with the API's certificate)\n"
           "  --help               this text\n";
}

// An explicit --accounts path wins; otherwise the file sits in the data directory, e.g.
// "sim-data/accounts.json" with the defaults.
std::string CSimOptions::AccountsFile() const
{
    if (!m_strAccountsFile.empty())
        return m_strAccountsFile;
    return m_strDataDir + "/accounts.json";
}

// The order of choice is --public-host first, then the bind address, with a wildcard bind replaced
// by loopback of the same family.
std::string CSimOptions::PublicHost() const
{
    if (!m_strPublicHost.empty())
        return m_strPublicHost;
    // Nobody can connect to a wildcard address; loopback is what works on this machine.
    if (m_strBind == "0.0.0.0")
        return "127.0.0.1";
    if (m_strBind == "::")
        return "::1";
    return m_strBind;
}

} // namespace PyrandelSim
