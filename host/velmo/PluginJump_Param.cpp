/*
 * Keeps three process-wide tables that map a name to a flag: jump permission, light-module right
 * and module presence. Each setter inserts or overwrites an entry and each getter reads one back,
 * both through Read and Write under one shared mutex. Any name that was never set reads as false.
 */
#include "velmo/PluginJump_Param.h"

#include <QHash>
#include <QMutex>

namespace Velmo {

namespace {

struct JumpTable
{
    QMutex mutex;
    QHash<QString, bool> hashJump;
    QHash<QString, bool> hashLightRight;
    QHash<QString, bool> hashModule;
};

JumpTable& Table()
{
    // A function-local static is built on first use, and C++ makes that construction thread-safe,
    // so the mutex exists before any lock is taken.
    static JumpTable s_table;
    return s_table;
}

bool Read(const QHash<QString, bool>& hash, const QString& strName)
{
    QMutexLocker locker(&Table().mutex);
    // A name that was never written yields false, the same answer as an explicit "not allowed".
    return hash.value(strName, false);
}

void Write(QHash<QString, bool>& hash, const QString& strName, bool bAllowed)
{
    QMutexLocker locker(&Table().mutex);
    // insert overwrites an existing entry, so the latest Set call for a name wins.
    hash.insert(strName, bAllowed);
}

} // namespace

bool PluginJump_Param::GetModuleJump(const QString& strJump)
{
    return Read(Table().hashJump, strJump);
}

bool PluginJump_Param::GetLightModuleRight(const QString& strModule)
{
    return Read(Table().hashLightRight, strModule);
}

bool PluginJump_Param::HasModule(const QString& strModule)
{
    return Read(Table().hashModule, strModule);
}

void PluginJump_Param::SetModule(const QString& strModule, bool bPresent)
{
    Write(Table().hashModule, strModule, bPresent);
}

void PluginJump_Param::SetModuleJump(const QString& strJump, bool bAllowed)
{
    Write(Table().hashJump, strJump, bAllowed);
}

void PluginJump_Param::SetLightModuleRight(const QString& strModule, bool bAllowed)
{
    Write(Table().hashLightRight, strModule, bAllowed);
}

} // namespace Velmo
