/*
 * Keeps the base settings in memory behind a mutex and loads them once from the INI file in the
 * constructor, before the notification thread starts. A read copies the cached struct. A write
 * replaces the struct, saves it through QSettings under the same lock, and then posts a change
 * notice to the service thread whether or not the save succeeded. The destructor stops that
 * thread.
 */
#include "setrix/CBaseConfig.h"

#include <QSettings>
#include <QString>

#include "common/CIniFileCache.h"
#include "kvl/HostLog.h"
#include "setrix/CGeneralConfigParam.h"

namespace Setrix {

namespace {
const char* const kLanguageKey = "BaseSetting/language";
const char* const kAutoLoginKey = "BaseSetting/autoLogin";
const char* const kSkinKey = "BaseSetting/skin";
} // namespace

CBaseConfig::CBaseConfig(std::string strFile)
    : m_strFile(std::move(strFile))
    , m_thread("setrix-config")
{
    Load();
    m_thread.Start();
}

CBaseConfig::~CBaseConfig()
{
    m_thread.Stop();
}

void CBaseConfig::Load()
{
    // QSettings reads a file whole: the shared reader first sets aside one that is too big or not text.
    bool bRead = false;
    // Only the flag is used here; the parse itself is repeated by QSettings below.
    Common::CIniFileCache::Get(QString::fromStdString(m_strFile), &bRead);
    if (!bRead)
        return; // absent or set aside: the defaults
    QSettings settings(QString::fromStdString(m_strFile), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        HOST_LOG_ERROR("cannot read %s; the default base settings are used", m_strFile.c_str());
        return;
    }
    BaseSettingInfo info;
    bool bOk = false;
    const int nLanguage = settings.value(kLanguageKey, info.nLanguage).toInt(&bOk);
    // A language value that is not a number becomes 0, not the struct's default.
    info.nLanguage = bOk ? nLanguage : 0;
    info.bAutoLogin = settings.value(kAutoLoginKey, info.bAutoLogin).toBool();
    const QString strSkin = settings.value(kSkinKey, QString::fromStdString(info.strSkin)).toString().trimmed();
    // A skin that is blank or only whitespace keeps the default skin name.
    if (!strSkin.isEmpty())
        info.strSkin = strSkin.toStdString();
    // Load runs before the thread starts, yet it still takes the lock so every access to m_info
    // goes through the mutex.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_info = info;
}

int CBaseConfig::GetBaseSettingInfo(BaseSettingInfo& info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    info = m_info;
    return 0;
}

int CBaseConfig::SetBaseSettingInfo(const BaseSettingInfo& info)
{
    bool bSaved = false;
    {
        // Held across the write too: two writers must not interleave their QSettings on one file.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_info = info;
        QSettings settings(QString::fromStdString(m_strFile), QSettings::IniFormat);
        settings.setValue(kLanguageKey, info.nLanguage);
        settings.setValue(kAutoLoginKey, info.bAutoLogin);
        settings.setValue(kSkinKey, QString::fromStdString(info.strSkin));
        settings.sync();
        bSaved = settings.status() == QSettings::NoError;
    }
    if (!bSaved)
        HOST_LOG_ERROR("cannot save the base settings to %s", m_strFile.c_str());

    // The notice is posted even when saving failed, because memory already holds the new values;
    // observers run on m_thread and not on the caller's thread.
    auto pParam = std::make_shared<CGeneralConfigParam>(kEventBaseSettingChanged, 0);
    m_thread.Post([this, pParam] { Notify(pParam); });
    return bSaved ? 0 : -1;
}

} // namespace Setrix
