#pragma once
#include <mutex>
#include <string>

#include "orvex/CObservableService.h"
#include "orvex/CServiceThread.h"
#include "setrix/CBaseConfigExternal.h"

namespace Setrix {

// The client's base settings, kept in an INI file ([BaseSetting] language, autoLogin, skin), read at start
// within the bound of Common::CIniFileCache (a file too big or not text is set aside as "<file>.bad" and the
// defaults are used). A change is saved at once and announced to observers as
// CGeneralConfigParam(kEventBaseSettingChanged, 0) on the config's own thread. Thread-safe.
class CBaseConfig : public Orvex::CObservableService<CBaseConfigExternal>
{
public:
    static constexpr int kEventBaseSettingChanged = 2;

    explicit CBaseConfig(std::string strFile);
    ~CBaseConfig() override;

    int GetBaseSettingInfo(BaseSettingInfo& info) override;
    // 0 when saved; the settings in memory change either way.
    int SetBaseSettingInfo(const BaseSettingInfo& info);
    const std::string& GetFile() const { return m_strFile; }

private:
    void Load();

    const std::string m_strFile;
    std::mutex m_mutex;
    BaseSettingInfo m_info;
    Orvex::CServiceThread m_thread;
};

} // namespace Setrix
