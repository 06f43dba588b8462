#pragma once
#include <QString>

namespace Common {

// Turns names that come from the platform (channel and device names, codes) into parts of local file
// names, and keeps joined paths inside the folder they were meant for. Whatever the platform names a
// channel, the result never climbs out of the configured folder, names no device file and carries no
// control character. Plain functions, any thread.
class CSafeFileName
{
public:
    // One path component made of strName: path separators, characters Windows reserves (: * ? " < > |)
    // and control characters become '_'; surrounding blanks and trailing dots go; a name that is empty,
    // "." or ".." or only dots afterwards becomes strFallback (itself cleaned, "_" when that is empty too);
    // a device name such as CON, NUL, COM1 or LPT9 (with or without extension) gets a leading '_'. The
    // result is at most kMaxComponentBytes bytes of UTF-8, cut between characters.
    static QString Component(const QString& strName, const QString& strFallback = QString());

    // strRelative joined to strFolder and cleaned; empty when the result would not lie strictly inside
    // strFolder (an absolute strRelative, or ".." climbing out). Both are compared as absolute, cleaned
    // paths; symbolic links are not followed.
    static QString JoinInside(const QString& strFolder, const QString& strRelative);

    // true when strPath, absolute and cleaned, lies strictly inside strFolder.
    static bool IsInside(const QString& strFolder, const QString& strPath);

    static constexpr int kMaxComponentBytes = 180;
};

} // namespace Common
