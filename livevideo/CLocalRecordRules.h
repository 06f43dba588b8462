#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

namespace Lvw {

// The plain rules of a cell's local recording: where its file goes, what it is called, which player the
// operator is told to use, and the text of the operation-log entry written when a recording stops.
// Pure functions of their arguments (no clock, no settings file), any thread.
class CLocalRecordRules
{
public:
    // File name order of the record settings.
    enum NameRule
    {
        Name_TimeId = 0,
        Name_TimeName = 1,
        Name_IdTime = 2,
        Name_NameTime = 3
    };

    // The folder of a recording started on utcDate: strDirectory (strCurrentDir + "/Record/" when empty)
    // ending with a separator, followed by the date as eight digits and "/".
    static QString DateFolder(const QString& strDirectory, const QString& strCurrentDir, const QDate& utcDate);

    // The file name (without folder or extension) by naming rule: T_C, T_N, C_T or N_T, anything else T_C,
    // with T the local time "yyyy_MM_dd_hh_mm_ss_zzz". The channel id and name come from the platform and
    // become one safe path component each, so no name can leave the folder or name a device file.
    static QString FileName(int nNameRule, const QDateTime& localTime, const QString& strChannelId,
                            const QString& strChannelName);

    // The whole path of the recording: strFileName inside strFolder; empty when the joined path would not
    // stay inside the folder.
    static QString FilePath(const QString& strFolder, const QString& strFileName);

    // The player named in the "Please use dedicated player of %1 to play!" message for a stream's
    // manufacturer code; false when the file plays in common players (no message).
    static bool DedicatedPlayer(int nManufacturerCode, QString& strPlayer);

    // Folder and file name of a written recording, split at its last separator ("/" or "\\").
    static void SplitPath(const QString& strPath, QString& strDir, QString& strFileName);

    // "yyyyMMdd hh:mm:ss" of seconds since 1970 in local time.
    static QString LogTime(qint64 nSeconds);
};

} // namespace Lvw
