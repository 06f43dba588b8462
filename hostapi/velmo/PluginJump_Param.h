#pragma once
#include <QString>

namespace Velmo {

// What the client lets modules jump to and which rights its light modules hold, by name. The client sets
// them at start; a name it never set counts as false. Thread-safe.
class PluginJump_Param
{
public:
    // true when the client offers the jump strJump ("PelvaneToRekorda").
    static bool GetModuleJump(const QString& strJump);
    // true when the light module strModule ("Fetchora") may be used.
    static bool GetLightModuleRight(const QString& strModule);

    // true when the client has the module strModule beside this one ("playback", "caseLink", "violation",
    // "alarmWindow"): the module's entries hand their work to it. A client that never says so has none.
    static bool HasModule(const QString& strModule);

    static void SetModuleJump(const QString& strJump, bool bAllowed);
    static void SetModule(const QString& strModule, bool bPresent);
    static void SetLightModuleRight(const QString& strModule, bool bAllowed);
};

} // namespace Velmo
