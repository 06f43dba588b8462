// The fisheye parameter file's reader and writer on arbitrary file contents: never a crash, and a record
// written for a channel is the one read back for it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "livevideo/CFisheyeParamFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QString strText = QString::fromUtf8(reinterpret_cast<const char*>(pData), static_cast<int>(nSize));
    int nMount = 0;
    int nShow = 0;
    Lvw::CFisheyeParamFile::FindRecord(strText, QStringLiteral("1000002$1$0$0"), nMount, nShow);
    // A channel id taken from the input itself, when it can be stored.
    const QString strId = strText.section(QLatin1Char(';'), 0, 0).section(QLatin1Char('-'), 0, 0);
    if (!Lvw::CFisheyeParamFile::IsStorableId(strId))
        return 0;
    const QString strWritten = Lvw::CFisheyeParamFile::PutRecord(strText, strId, 3, 14);
    if (!Lvw::CFisheyeParamFile::FindRecord(strWritten, strId, nMount, nShow) || nMount != 3 || nShow != 14)
        std::abort();
    return 0;
}
