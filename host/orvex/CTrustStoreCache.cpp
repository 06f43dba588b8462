/*
 * Keeps one X509_STORE per CA file name in a process-wide map behind one mutex, and hands each
 * caller a reference of its own. Acquire reads the file's modification time and size before
 * locking. It rebuilds the entry when there is no store yet or either value differs, and drops
 * only the cache's own reference to the old store. CaFileFailed reports the load result recorded
 * with the entry built last.
 */
#include "orvex/CTrustStoreCache.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include "kvl/HostLog.h"

namespace Orvex {

namespace {

struct Entry
{
    X509_STORE* pStore = nullptr;
    long long nModified = -1; // of the CA file when it was loaded (ns); -1 without a file
    long long nSize = -1;
    bool bCaFileFailed = false; // a CA file was named and could not be loaded
};

long long ModifiedNs(const std::string& strFile, long long& nSize)
{
    struct stat info
    {};
    // An empty name, or a file stat cannot reach, gives -1 for both values. For an empty name
    // these match the stored -1, so a system-only store is built once. A CA file that disappears
    // changes the pair and forces a rebuild.
    if (strFile.empty() || stat(strFile.c_str(), &info) != 0) {
        nSize = -1;
        return -1;
    }
    nSize = static_cast<long long>(info.st_size);
    return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

X509_STORE* Load(const std::string& strCaFile, bool& bCaFileFailed)
{
    X509_STORE* pStore = X509_STORE_new();
    if (pStore == nullptr)
        return nullptr;
    if (X509_STORE_set_default_paths(pStore) != 1)
        HOST_LOG_ERROR("cannot load the system CA store");
    bCaFileFailed = !strCaFile.empty() && X509_STORE_load_locations(pStore, strCaFile.c_str(), nullptr) != 1;
    if (bCaFileFailed)
        HOST_LOG_ERROR("cannot load the CA file %s named by Localcfg.ini [Https] caFile; only the system CAs are "
                       "trusted",
                       strCaFile.c_str());
    // Clears errors left by the loads, so a later OpenSSL error report does not pick up stale
    // entries.
    ERR_clear_error();
    return pStore;
}

std::mutex g_mutex;
std::map<std::string, Entry>& Entries()
{
    // Never destroyed: streams may still verify while the process exits.
    static auto* pEntries = new std::map<std::string, Entry>();
    return *pEntries;
}

} // namespace

X509_STORE* CTrustStoreCache::Acquire(const std::string& strCaFile)
{
    long long nSize = -1;
    const long long nModified = ModifiedNs(strCaFile, nSize);
    std::lock_guard<std::mutex> lock(g_mutex);
    // A new name creates an entry with a null store. If Load then fails, the entry stays null and
    // the next call tries again.
    Entry& entry = Entries()[strCaFile];
    if (entry.pStore == nullptr || entry.nModified != nModified || entry.nSize != nSize) {
        bool bCaFileFailed = false;
        X509_STORE* pStore = Load(strCaFile, bCaFileFailed);
        if (pStore == nullptr)
            return nullptr;
        if (entry.pStore != nullptr)
            X509_STORE_free(entry.pStore); // connections that use it hold their own reference
        entry = Entry{pStore, nModified, nSize, bCaFileFailed};
    }
    // The cache keeps the reference it already holds; this added one belongs to the caller.
    X509_STORE_up_ref(entry.pStore);
    return entry.pStore;
}

bool CTrustStoreCache::CaFileFailed(const std::string& strCaFile)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto found = Entries().find(strCaFile);
    return found != Entries().end() && found->second.bCaFileFailed;
}

} // namespace Orvex
