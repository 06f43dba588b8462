// Any Localcfg.ini, as the operator or a tool may leave it in the working folder: the record, snapshot and video
// settings and the client-side value reader never crash, read at most their bound, and every setting stays
// within its range whatever the file says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QFile>

#include "CFuzzWorkFolder.h"

#include "setrix/CLocalcfgReader.h"
#include "setrix/CPicAccessConfig.h"
#include "setrix/CRecordConfig.h"
#include "setrix/CVideoConfig.h"
#include "velmo/CLocalIniFile.h"

namespace {

bool Within(int nValue, int nMin, int nMax)
{
    return nValue >= nMin && nValue <= nMax;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const CFuzzWorkFolder s_folder;
    const QString strPath = s_folder.Write("Localcfg.ini", pData, nSize);

    auto pReader = std::make_shared<const Setrix::CLocalcfgReader>(strPath.toStdString());
    Setrix::RecordSettingInfo record;
    Setrix::CRecordConfig(pReader).GetRecordSettingInfo(record);
    Setrix::PicAccessSettingInfo picture;
    Setrix::CPicAccessConfig(pReader).GetPicAccessSettingInfo(picture);
    Setrix::VideoSettingInfo video;
    Setrix::CVideoConfig(pReader).GetVideoSettingInfo(&video);
    if (!Within(record.nRecordFileMinutes, 0, 24 * 60) || !Within(record.nNameRule, 0, 3)
        || !Within(picture.nPicNameRule, 0, 2) || !Within(picture.nContinuousCount, 1, 20)
        || !Within(picture.nContinuousIntervalMs, 100, 10000) || !Within(video.nIvsShow, 0, 1)
        || picture.strPicFormat != Setrix::PicAccessSettingInfo().strPicFormat)
        std::abort();

    // The value reader shares the reading; what it gives is trimmed text without its enclosing quotes.
    const QString strEnable = Velmo::CLocalIniFile::ReadValue("Https", "enable", strPath).toString();
    if (strEnable != strEnable.trimmed())
        std::abort();
    s_folder.Clear();
    return 0;
}
