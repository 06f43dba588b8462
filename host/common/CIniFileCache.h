#pragma once
#include <memory>

#include <QString>

#include "common/CIniFile.h"

namespace Common {

// The INI files of the working folder (Localcfg.ini, Talkcfg.ini), each read once and kept parsed for the
// whole process: a file is read again only when its stamp (size, times, inode) changed, or while it is too
// fresh for its stamp to be trusted (see CWorkFolderFile). Every reader of the same path shares the one copy.
//
// Bound: kMaxFileBytes. These files hold a few sections of short keys, a few KB even with paths and comments;
// 1 MiB is hundreds of times that and still read and parsed in milliseconds. A file over the bound, or one that
// is not text (a NUL or other control bytes), is set aside as "<name>.bad" and reads as empty (the defaults).
// A file that cannot be opened reads as empty and stays where it is. Each is logged once per change of the file.
//
// Thread-safe: a process-wide table under one lock; a reading holds the lock (it is bounded).
class CIniFileCache
{
public:
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    // The file's contents (empty when absent, unreadable or set aside); pbRead, when given, tells whether the
    // file was there and read. Never null.
    static std::shared_ptr<const CIniFile> Get(const QString& strPath, bool* pbRead = nullptr);
};

} // namespace Common
