#pragma once
#include <string>

namespace Lumora {

// Sends what FFmpeg's libraries report into the host's log instead of the process's standard error:
// warnings and errors only, at most kMaxLinesPerSecond lines a second (a broken stream can make the
// decoder complain for every packet), each cut to a few hundred characters and with any ticket or
// credentials of a URL taken out. Installed once per process; any thread.
class CAvLogBridge
{
public:
    static constexpr int kMaxLinesPerSecond = 5;

    static void Install();
    // The text as it may go into the log: URL queries and user parts removed, control characters
    // replaced, at most 300 characters.
    static std::string Scrub(const std::string& strText);
};

} // namespace Lumora
