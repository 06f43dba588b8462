/*
 * Holds, behind one mutex, the services a host announces and the list of logical plugins, in a
 * single instance created on first use. Announce replaces the whole set at once and Withdraw
 * resets it to a default-constructed one. Get and GetLogicalPlugins return copies, so callers use
 * them without holding the lock.
 */
#include "orvex/CServiceDirectory.h"

#include <algorithm>

namespace Orvex {

CServiceDirectory& CServiceDirectory::Instance()
{
    static CServiceDirectory s_directory;
    return s_directory;
}

void CServiceDirectory::Announce(const Services& services)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_services = services;
}

void CServiceDirectory::Withdraw()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_services = Services();
}

CServiceDirectory::Services CServiceDirectory::Get() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_services;
}

void CServiceDirectory::AddLogicalPlugin(KvPluginAPI::IClientLogicalPluginAPI* pPlugin)
{
    if (pPlugin == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null pointer or one already listed is ignored, so each plugin appears at most once and a
    // single RemoveLogicalPlugin call takes it out.
    if (std::find(m_vecLogicalPlugin.begin(), m_vecLogicalPlugin.end(), pPlugin) == m_vecLogicalPlugin.end())
        m_vecLogicalPlugin.push_back(pPlugin);
}

bool CServiceDirectory::RemoveLogicalPlugin(KvPluginAPI::IClientLogicalPluginAPI* pPlugin)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = std::find(m_vecLogicalPlugin.begin(), m_vecLogicalPlugin.end(), pPlugin);
    if (it == m_vecLogicalPlugin.end())
        return false;
    m_vecLogicalPlugin.erase(it);
    return true;
}

std::vector<KvPluginAPI::IClientLogicalPluginAPI*> CServiceDirectory::GetLogicalPlugins() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecLogicalPlugin;
}

} // namespace Orvex
