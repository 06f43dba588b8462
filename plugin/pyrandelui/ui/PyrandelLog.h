#pragma once
#include "kvl/DPrintLog.h"

// One log line through the client's log facility, with the module's empty module text.
// szFile is the source name the log readers know ("UI\\QPyrandelCtrl"), szFunction the qualified name.
#define PYRANDEL_LOG(szFile, szFunction, nLevel, ...) \
    kvl::DPrintLog::instance()->Log(szFile, __LINE__, szFunction, "", nLevel, __VA_ARGS__)

namespace PyrandelUI {
enum LogLevel { LogDebug = 2, LogInfo = 4, LogError = 6 };
}
