#pragma once
#include <string>

#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <json/json.h>

#include "CSimServices.h"
#include "orvex/CInterfaceSetManager.h"

namespace Lvw {
class QRealMonitorWnd;
}
namespace Velmo {
class CSmartVideoWnd;
}

namespace PyrandelTest {

// A live window with the host's real services, logged in to the platform simulator: the common ground of
// the live tests against the simulator. A test's SetUp (or its body) calls Start with what it needs; the
// tear-down closes the window and stops the simulator, printing the simulator's output when the test
// failed. GUI thread only.
class CLiveSimFixture : public ::testing::Test
{
protected:
    struct LiveOptions
    {
        const char* szDevices = nullptr; // a device catalog (JSON) for the simulator; null: its own
        std::string strUser = "admin";
        std::string strPassword = "admin123";
        int nUseType = 7;
        int nSplit = 4;
        QSize size{800, 600};
        bool bShow = true;     // shown (and exposed) before it is initialised
        int nRightsHoldMs = 0; // CSimServices::Options::nRightsHoldMs
    };

    // Starts the simulator and logs in (StartPlatform), then makes the window (MakeWindow). Call it under
    // ASSERT_NO_FATAL_FAILURE.
    void Start(const LiveOptions& options);
    void StartPlatform(const LiveOptions& options);
    // The window of use type and split of the options, initialised with the services, module "002001".
    void MakeWindow(const LiveOptions& options);
    void TearDown() override;

    // Opens the channel in the cell (QRealMonitorWnd::OpenVideo with the window's usual arguments).
    int Open(const char* szChannel, int nWnd, int nStreamType = 1);
    // Opens and waits until the cell plays; call it under ASSERT_NO_FATAL_FAILURE where it matters.
    void OpenAndPlay(const char* szChannel, int nWnd, int nStreamType = 1);
    // A simulator control endpoint's JSON answer (GET, no token); null, and a failed expectation, unless
    // it answers 200.
    Json::Value SimGet(const std::string& strPath) const;

    QTemporaryDir m_catalog; // the device catalog the simulator serves
    CSimServices m_platform;
    Orvex::CInterfaceSetManager m_registry;
    Lvw::QRealMonitorWnd* m_pWnd = nullptr;
    Velmo::CSmartVideoWnd* m_pGrid = nullptr;
};

} // namespace PyrandelTest
