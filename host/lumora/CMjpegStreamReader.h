#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

#include "lumora/CMultipartParser.h"

namespace Lumora {

class CStreamWatchdog;

// One GET of a live MJPEG stream (multipart/x-mixed-replace over HTTP or HTTPS), run on the calling
// thread until the stream ends, a time limit passes or Stop() is called from another thread.
//
// TLS: the server certificate is verified against the system CAs plus the configured PEM file, it
// must be issued for the host (name or IP address), and only TLS 1.2 or newer is spoken.
// Stop() and the time limits shut the connection's socket down, which wakes the blocked reader at
// once, in every phase (connecting, TLS handshake, waiting for the answer, reading the stream).
class CMjpegStreamReader
{
public:
    struct Request
    {
        std::string strHost;
        int nPort = 0;
        bool bHttps = true;
        std::string strCaFile; // extra trusted PEM file; empty: system CAs only
        std::string strToken;  // sent as X-Subject-Token; never logged
        std::string strTarget; // path and query, encoded
        int nRequestTimeoutMs = 10000;
        int nStallTimeoutMs = 10000;
        size_t nMaxPartBytes = 8 * 1024 * 1024;
    };

    enum Outcome
    {
        Outcome_Stopped,        // Stop() was called
        Outcome_ConnectFailed,  // no connection or no trusted TLS session
        Outcome_RequestTimeout, // no answer within the request time-out
        Outcome_HttpError,      // an answer other than 200 (status and platform code set)
        Outcome_NotAStream,     // 200 without a multipart body, or a connection closed unanswered
        Outcome_Ended,          // the stream ended or broke off after it had started
        Outcome_Stalled,        // the stream sent nothing for the stall time
        Outcome_BadData,        // the body is no MJPEG stream (framing, or the listener refused it)
    };

    struct Result
    {
        Outcome eOutcome = Outcome_Stopped;
        int nHttpStatus = 0;
        int nPlatformCode = 0; // "code" of the answer's JSON envelope, 0 when there is none
        std::string strDetail; // for the log
    };

    // Called on the reader's thread.
    class IListener
    {
    public:
        virtual ~IListener() = default;
        // 200 with a multipart body: the stream runs. nDeliveredStream is the answer's X-Stream value
        // (the stream type the platform really sends), 0 when absent.
        virtual void OnStreamStarted(int nDeliveredStream) = 0;
        // One part of the stream. bNewerWaiting: a later part has already arrived in full, so this one
        // may be skipped. false ends the stream as Outcome_BadData.
        virtual bool OnPart(const CMultipartParser::Part& part, bool bNewerWaiting) = 0;
    };

    CMjpegStreamReader(Request request, CStreamWatchdog& watchdog);
    ~CMjpegStreamReader();
    CMjpegStreamReader(const CMjpegStreamReader&) = delete;
    CMjpegStreamReader& operator=(const CMjpegStreamReader&) = delete;

    // Blocks until the stream is over. Call once.
    Result Run(IListener& listener);
    // Any thread, also before Run: Run returns Outcome_Stopped as soon as it can.
    void Stop();
    // The answer's X-Fisheye header (empty when absent); set before OnStreamStarted, reader's thread.
    const std::string& FisheyeHeader() const { return m_strFisheyeHeader; }
    // Called by the watchdog thread.
    void CheckDeadline(std::chrono::steady_clock::time_point tNow);

private:
    enum Phase
    {
        Phase_Requesting,
        Phase_Streaming,
        Phase_Done
    };
    enum Cut
    {
        Cut_None,
        Cut_Stop,
        Cut_Timeout,
        Cut_Stall
    };

    void OnSocketCreated(int nSocket);
    // With m_mutex held.
    void CutConnection(Cut eCut);
    void MarkStreaming();
    void MarkData();
    size_t BytesWaiting() const;
    void Finish();

    const Request m_request;
    CStreamWatchdog& m_watchdog;
    std::string m_strFisheyeHeader;

    mutable std::mutex m_mutex;
    int m_nShadowSocket = -1; // a duplicate of the connection's socket; shutting it down wakes the reader
    Phase m_ePhase = Phase_Requesting;
    Cut m_eCut = Cut_None;
    std::chrono::steady_clock::time_point m_tRequestDeadline;
    std::atomic<long long> m_nLastDataNs{0};
};

} // namespace Lumora
