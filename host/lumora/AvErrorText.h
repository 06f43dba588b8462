#pragma once
#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace Lumora {

// FFmpeg's text for one of its error codes, for log lines and failure texts. Any thread.
inline std::string AvErrorText(int nAvError)
{
    char szText[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(nAvError, szText, sizeof(szText));
    return szText;
}

} // namespace Lumora
