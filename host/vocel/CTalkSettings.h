#pragma once
#include <QString>

#include "vocel/TalkTypes.h"

namespace Vocel {

// The talk service's own settings file, Talkcfg.ini beside Localcfg.ini:
//   [Talk]
//   protocol=1           written with the format, not read
//   audioType=4          the default format (Lvw::Audio_Type_e), default G.711 mu-law
//   bits=16              8 or 16, default 16
//   sampleRate=8000      8000 or 16000, default 8000
//   autoAdjustParam=true a refused format is retried in the device's proposal (default true)
// Read through Common::CIniFileCache: once, again only when the file changed, bounded to 1 MiB; a file too big or
// holding binary data is set aside as "Talkcfg.ini.bad" and the defaults are used. A value that is not one the
// talk service knows (not a number, an unknown format, bits or rate) keeps its default (logged). Written with QSettings
// (INI format), as the file always was, after the reading has set aside a bad file, so a write never starts from one.
// Any thread; instances share the cache.
class CTalkSettings
{
public:
    explicit CTalkSettings(const QString& strFile);

    void GetDefaultMediaTran(Lvw::Audio_Type_e& eType, Lvw::Talk_Bits_e& eBits, Lvw::Talk_Sample_Rate_e& eRate) const;
    // 0 when saved, -1 when the file cannot be written.
    int SetDefaultMediaTran(Talk_Protocol_Type_e eProtocol, Lvw::Audio_Type_e eType, Lvw::Talk_Bits_e eBits,
                            Lvw::Talk_Sample_Rate_e eRate) const;
    bool IsAutoAdjustParam() const;
    int SetAutoAdjustParam(bool bAuto) const;

private:
    QString m_strFile;
};

} // namespace Vocel
