/*
 * Reads and writes the [Talk] section of the talk settings file. Reads take a parsed copy from
 * Common::CIniFileCache. Each getter falls back to its default for a missing value or one outside
 * the known list. Writes go through QSettings after first touching the cache, so a bad file is set
 * aside before QSettings loads it.
 */
#include "vocel/CTalkSettings.h"

#include <algorithm>
#include <initializer_list>

#include <QSettings>
#include <QVariant>

#include "common/CIniFileCache.h"
#include "kvl/HostLog.h"

namespace Vocel {

namespace {

const char* const kSection = "Talk";

// The file's number when it is one of vecKnown, else nDefault: a value the talk service does not know would be
// an enumerator that does not exist.
int KnownValue(const Common::CIniFile& ini, const char* szKey, int nDefault, std::initializer_list<int> listKnown)
{
    // A missing key gives the default silently; only a present but unusable value is logged.
    if (!ini.Contains(kSection, szKey))
        return nDefault;
    bool bOk = false;
    // toInt clears bOk for text such as "abc" or "4.5". A number outside listKnown, such as
    // bits=24, also falls through to the logged default.
    const int nValue = QString::fromStdString(ini.Value(kSection, szKey)).toInt(&bOk);
    if (bOk && std::find(listKnown.begin(), listKnown.end(), nValue) != listKnown.end())
        return nValue;
    HOST_LOG_ERROR("[Talk] %s=%s is not a value the talk service knows; %d is used", szKey,
                   ini.Value(kSection, szKey).c_str(), nDefault);
    return nDefault;
}

} // namespace

CTalkSettings::CTalkSettings(const QString& strFile)
    : m_strFile(strFile)
{
}

void CTalkSettings::GetDefaultMediaTran(Lvw::Audio_Type_e& eType, Lvw::Talk_Bits_e& eBits,
                                        Lvw::Talk_Sample_Rate_e& eRate) const
{
    // Holding the shared pointer keeps this snapshot alive for all three reads, even if the cache
    // reloads the file meanwhile.
    const std::shared_ptr<const Common::CIniFile> pIni = Common::CIniFileCache::Get(m_strFile);
    eType = static_cast<Lvw::Audio_Type_e>(
        KnownValue(*pIni, "audioType", Lvw::Audio_Type_G711U,
                   {Lvw::Audio_Type_Default, Lvw::Audio_Type_PCM, Lvw::Audio_Type_G711A, Lvw::Audio_Type_AMR,
                    Lvw::Audio_Type_G711U, Lvw::Audio_Type_G726, Lvw::Audio_Type_AAC, Lvw::Audio_Type_G722,
                    Lvw::Audio_Type_G711MU}));
    eBits = static_cast<Lvw::Talk_Bits_e>(
        KnownValue(*pIni, "bits", Lvw::Talk_Bits_16, {Lvw::Talk_Bits_8, Lvw::Talk_Bits_16}));
    eRate = static_cast<Lvw::Talk_Sample_Rate_e>(KnownValue(*pIni, "sampleRate", Lvw::Talk_Sample_Rate_8000,
                                                            {Lvw::Talk_Sample_Rate_8000, Lvw::Talk_Sample_Rate_16000}));
}

int CTalkSettings::SetDefaultMediaTran(Talk_Protocol_Type_e eProtocol, Lvw::Audio_Type_e eType, Lvw::Talk_Bits_e eBits,
                                       Lvw::Talk_Sample_Rate_e eRate) const
{
    Common::CIniFileCache::Get(m_strFile); // sets a bad file aside before QSettings would read it whole
    QSettings settings(m_strFile, QSettings::IniFormat);
    // QSettings stores "Talk/x" under the [Talk] section, the same section kSection reads.
    settings.setValue("Talk/protocol", int(eProtocol));
    settings.setValue("Talk/audioType", int(eType));
    settings.setValue("Talk/bits", int(eBits));
    settings.setValue("Talk/sampleRate", int(eRate));
    // sync writes the file now, so status reports a failed write before returning.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return 0;
    HOST_LOG_ERROR("cannot save the talk format to %s", m_strFile.toUtf8().constData());
    return -1;
}

bool CTalkSettings::IsAutoAdjustParam() const
{
    const std::shared_ptr<const Common::CIniFile> pIni = Common::CIniFileCache::Get(m_strFile);
    // A missing key means true.
    if (!pIni->Contains(kSection, "autoAdjustParam"))
        return true;
    // As QSettings reads a flag: "false", "0" and an empty value are false.
    return QVariant(QString::fromStdString(pIni->Value(kSection, "autoAdjustParam"))).toBool();
}

int CTalkSettings::SetAutoAdjustParam(bool bAuto) const
{
    // As in SetDefaultMediaTran, lets the cache set a bad file aside before QSettings reads it.
    Common::CIniFileCache::Get(m_strFile);
    QSettings settings(m_strFile, QSettings::IniFormat);
    settings.setValue("Talk/autoAdjustParam", bAuto);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return 0;
    HOST_LOG_ERROR("cannot save the talk's auto-adjust setting to %s", m_strFile.toUtf8().constData());
    return -1;
}

} // namespace Vocel
