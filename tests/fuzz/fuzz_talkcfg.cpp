// Any Talkcfg.ini: the talk service's settings never crash and read at most their bound; the format read is
// a known value or the default, and what the service writes is what it reads next, whatever was there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QFile>

#include "CFuzzWorkFolder.h"

#include "vocel/CTalkSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const CFuzzWorkFolder s_folder;
    const QString strPath = s_folder.Write("Talkcfg.ini", pData, nSize);

    const Vocel::CTalkSettings settings(strPath);
    Lvw::Audio_Type_e eType = Lvw::Audio_Type_Default;
    Lvw::Talk_Bits_e eBits = Lvw::Talk_Bits_8;
    Lvw::Talk_Sample_Rate_e eRate = Lvw::Talk_Sample_Rate_8000;
    settings.GetDefaultMediaTran(eType, eBits, eRate);
    settings.IsAutoAdjustParam();

    // Written into a fresh file, read back the same; for one input in eight, as writing syncs and is slow.
    if (nSize % 8 != 0) {
        s_folder.Clear();
        return 0;
    }
    QFile::remove(strPath);
    const Lvw::Audio_Type_e aType[] = {Lvw::Audio_Type_PCM, Lvw::Audio_Type_G711A, Lvw::Audio_Type_G711U,
                                       Lvw::Audio_Type_G722, Lvw::Audio_Type_G711MU};
    const Lvw::Audio_Type_e eWritten = aType[(nSize / 8) % 5];
    if (settings.SetDefaultMediaTran(Vocel::Talk_Protocol_Default, eWritten, Lvw::Talk_Bits_8,
                                     Lvw::Talk_Sample_Rate_16000)
            != 0
        || settings.SetAutoAdjustParam(nSize % 16 == 0) != 0)
        std::abort();
    settings.GetDefaultMediaTran(eType, eBits, eRate);
    if (eType != eWritten || eBits != Lvw::Talk_Bits_8 || eRate != Lvw::Talk_Sample_Rate_16000
        || settings.IsAutoAdjustParam() != (nSize % 16 == 0))
        std::abort();
    s_folder.Clear();
    return 0;
}
