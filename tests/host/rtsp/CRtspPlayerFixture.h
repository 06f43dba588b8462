#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QTemporaryDir>

#include "CMjpegTestServer.h"
#include "CPreviewEventLog.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/CPreviewManager.h"

class QWidget;

namespace Orvex {
class CPlatformSession;
}

namespace RtspTest {

bool WaitUntil(const std::function<bool()>& fnDone, int nTimeoutMs = 30000);

// A logged-in session (to the MJPEG test platform), a preview manager that takes the channels named in
// m_mapCodec as H.264/H.265 channels read from m_mapSource (a clip file or an rtsp:// URL of a test
// server), and a log of every preview result.
class CRtspPlayerFixture : public testing::Test
{
protected:
    static constexpr int kTimeLimitMs = 3000;

    void SetUp() override;
    void TearDown() override;

    Lumora::CPreviewExternal* Open(const std::string& strChannel, QWidget* pSurface, int nStreamType = 1);
    void Destroy(Lumora::CPreviewExternal*& pPreview);
    // A clip of the test media made once for the whole program.
    static QString Clip(const QString& strCodec, int nWidth = 640, int nHeight = 360, int nSeconds = 6);
    std::string WorkDir() const { return m_workDir.path().toStdString(); }

    QTemporaryDir m_workDir;
    PlayerTest::CMjpegTestServer m_server;
    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
    std::unique_ptr<Lumora::CPreviewManager> m_pManager;
    PlayerTest::CPreviewEventLog m_log;
    std::map<std::string, std::string> m_mapCodec;  // set before Open
    std::map<std::string, std::string> m_mapSource; // set before Open
    std::string m_strOldLogFile;
};

} // namespace RtspTest
