#pragma once

#include <string>
#include <vector>

namespace PyrandelSim {

// What the command line chose; the defaults are the documented ones.
class CSimOptions
{
public:
    int m_nPort = 8443;   // 0 picks a free port
    bool m_bHttp = false; // plain HTTP instead of HTTPS
    std::string m_strBind = "127.0.0.1";
    std::string m_strDataDir = "sim-data";
    std::string m_strAccountsFile;     // empty: <data dir>/accounts.json
    int m_nScenarioSec = 0;            // 0: no alarms of our own
    std::string m_strPublicHost;       // empty: the bind address (loopback for a wildcard bind)
    std::string m_strSubscribeAddress; // empty: our own HOST:PORT
    std::string m_strImageAddress;     // empty: our own SCHEME://HOST:PORT
    int m_nPictureWidth = 1920;
    int m_nPictureHeight = 1080;
    int m_nFps = 10;              // frames per second of live and recorded video
    std::string m_strDevicesFile; // empty: the built-in device catalog
    int m_nRtspPort = -1;         // H.264 / H.265 over RTSP; 0 picks a free port; -1: see RtspPort()
    int m_nRtspTicketSec = 30;    // how long an RTSP URL's ticket stays good
    bool m_bRtsps = false;        // RTSP over TLS with the API's certificate (HTTPS only)
    bool m_bHelp = false;

    // Reads the arguments after the program name. On a bad argument returns false and says why.
    bool Parse(const std::vector<std::string>& vecArgs, std::string& strError);

    static std::string Usage();

    std::string AccountsFile() const;
    // The host name other programs are told to use for this simulator.
    std::string PublicHost() const;
    // The RTSP port to listen on: the one given, else 8554, or a free one (0) when --port picks a free one,
    // so that simulators started for tests side by side do not fight over 8554.
    int RtspPort() const { return m_nRtspPort >= 0 ? m_nRtspPort : (m_nPort == 0 ? 0 : kDefaultRtspPort); }
    static constexpr int kDefaultRtspPort = 8554;
    std::string Scheme() const { return m_bHttp ? "http" : "https"; }

private:
    static bool ParseInt(const std::string& strText, int nMin, int nMax, int& nValue);
    static bool ParseSize(const std::string& strText, int& nWidth, int& nHeight);
};

} // namespace PyrandelSim
