#pragma once
#include "kvl/DPrintLog.h"

namespace Lvw {

// Levels of the live window's log lines, as the client's log reads them.
enum LiveLogLevel
{
    LiveLogDebug = 2,
    LiveLogInfo = 4,
    LiveLogError = 6
};

} // namespace Lvw

// One line in the client's log under the live window's source name, so that a cell's story reads in one
// place whichever of the window's parts wrote it. szFunction names the class and method.
#define LVW_LOG(szFunction, nLevel, ...)                                                                               \
    kvl::DPrintLog::instance()->Log("QRealMonitorWnd", __LINE__, szFunction, "", nLevel, __VA_ARGS__)
