/*
 * Pure helpers for a cell's local recording. DateFolder and FileName give the folder and base name
 * of a new recording, and FilePath joins them and rejects a path outside the folder.
 * DedicatedPlayer chooses the player hint from a manufacturer code, while SplitPath and LogTime
 * shape the operation-log text. Nothing keeps state, so the caller composes folder, name and path
 * in that order.
 */
#include "livevideo/CLocalRecordRules.h"

#include <QDir>

#include "common/CSafeFileName.h"

namespace Lvw {

namespace {

// Manufacturer codes of a stream's first part: 0 the host's plain MJPEG stream and 1 a standard stream
// play in common players; 2 needs its maker's player.
const int kManufacturerGeneric = 0;
const int kManufacturerStandard = 1;
const int kManufacturerHik = 2;

} // namespace

QString CLocalRecordRules::DateFolder(const QString& strDirectory, const QString& strCurrentDir, const QDate& utcDate)
{
    QString strDir = strDirectory.isEmpty() ? strCurrentDir + "/Record/" : strDirectory;
    strDir = QDir::toNativeSeparators(strDir);
    // The separator is added only when missing, so none is doubled. The second conversion turns an
    // added '/' into the native separator.
    if (!strDir.endsWith('/') && !strDir.endsWith('\\'))
        strDir += '/';
    strDir = QDir::toNativeSeparators(strDir);
    // Zero-padded, so month 3 day 5 gives "0305" after the year, and folders sort by date.
    const QString strDate = QString::asprintf("%04d%02d%02d", utcDate.year(), utcDate.month(), utcDate.day());
    return QString("%1%2/").arg(strDir, strDate);
}

QString CLocalRecordRules::FileName(int nNameRule, const QDateTime& localTime, const QString& strChannelId,
                                    const QString& strChannelName)
{
    // Milliseconds keep two recordings of the same channel started in the same second apart.
    const QString strTime = localTime.toString("yyyy_MM_dd_hh_mm_ss_zzz");
    const QString strId = Common::CSafeFileName::Component(strChannelId, "channel");
    const QString strName = Common::CSafeFileName::Component(strChannelName, strId);
    // Unknown rule values fall through to the time-then-id order of rule 0.
    switch (nNameRule) {
    case Name_TimeName: return strTime + "_" + strName;
    case Name_IdTime: return strId + "_" + strTime;
    case Name_NameTime: return strName + "_" + strTime;
    case Name_TimeId:
    default: return strTime + "_" + strId;
    }
}

QString CLocalRecordRules::FilePath(const QString& strFolder, const QString& strFileName)
{
    const QString strPath = strFolder + strFileName;
    // An empty result tells the caller not to write the file.
    if (!Common::CSafeFileName::IsInside(strFolder, strPath))
        return QString();
    return strPath;
}

bool CLocalRecordRules::DedicatedPlayer(int nManufacturerCode, QString& strPlayer)
{
    strPlayer.clear();
    // Only codes 0 and 1 return false. Every other code returns true, and only code 2 fills a
    // player name; the rest leave it empty.
    if (nManufacturerCode == kManufacturerGeneric || nManufacturerCode == kManufacturerStandard)
        return false;
    if (nManufacturerCode == kManufacturerHik)
        strPlayer = "Hik";
    return true;
}

void CLocalRecordRules::SplitPath(const QString& strPath, QString& strDir, QString& strFileName)
{
    // The later of the two separators wins, so mixed paths split right: "a/b\c.avi" cuts at 3 into
    // "a/b" and "c.avi". With no separator nCut is -1, so the folder is empty and the whole path
    // is the name.
    const int nCut = qMax(strPath.lastIndexOf('\\'), strPath.lastIndexOf('/'));
    strDir = nCut < 0 ? QString() : strPath.left(nCut);
    strFileName = strPath.mid(nCut + 1);
}

QString CLocalRecordRules::LogTime(qint64 nSeconds)
{
    // Converted in local time, so the same seconds give different text under different time zones.
    return QDateTime::fromSecsSinceEpoch(nSeconds).toString("yyyyMMdd hh:mm:ss");
}

} // namespace Lvw
