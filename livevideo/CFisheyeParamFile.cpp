/*
 * Reads and writes the per-channel fisheye record file. ReadText fetches the whole text through
 * Common::CWorkFolderFile and sets bad files aside, while FindRecord and PutRecord work on that
 * text alone. Load chains ReadText and FindRecord. Save checks the id, rereads the file, rebuilds
 * the text with PutRecord and replaces the file through QSaveFile.
 */
#include "livevideo/CFisheyeParamFile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include "common/CWorkFolderFile.h"
#include "livevideo/LiveLog.h"

#define FISHEYE_FILE_LOG(szFunction, nLevel, ...) LVW_LOG(szFunction, nLevel, __VA_ARGS__)

namespace Lvw {

namespace {

const QChar kRecordSeparator(';');
const QChar kFieldSeparator('-');
const int kFieldCount = 3;
const int kLogInfo = 4;
const int kLogError = 6;

} // namespace

const char* const CFisheyeParamFile::kDefaultPath = "./fisheye.dat";

CFisheyeParamFile::CFisheyeParamFile(const QString& strPath)
    : m_strPath(strPath)
{
}

bool CFisheyeParamFile::IsStorableId(const QString& strChannelId)
{
    // An id holding a separator could never be found again: id "a-b" would be written as
    // "a-b-1-2", which has four fields, and FindRecord and PutRecord both skip it.
    return !strChannelId.isEmpty() && !strChannelId.contains(kFieldSeparator)
           && !strChannelId.contains(kRecordSeparator);
}

bool CFisheyeParamFile::FindRecord(const QString& strText, const QString& strChannelId, int& nMountMode, int& nShowMode)
{
    const QStringList listRecord = strText.split(kRecordSeparator);
    for (const QString& strRecord : listRecord) {
        const QStringList listField = strRecord.split(kFieldSeparator);
        // Records of another size are skipped. The first matching record ends the search even when
        // its modes are zero, so a later record of the same channel is never read.
        if (listField.size() != kFieldCount || listField[0] != strChannelId)
            continue;
        // Not a decimal number reads as 0, which makes the record "not saved".
        nMountMode = listField[1].toInt();
        nShowMode = listField[2].toInt();
        // Both modes are written out before the zero check, so a false result may still have
        // changed them.
        return nMountMode != 0 && nShowMode != 0;
    }
    return false;
}

QString CFisheyeParamFile::PutRecord(const QString& strText, const QString& strChannelId, int nMountMode, int nShowMode)
{
    const QString strNew = QStringList{strChannelId, QString::number(nMountMode), QString::number(nShowMode)}.join(
        kFieldSeparator);
    // An empty file holds no record (not one empty record before the new one).
    QStringList listRecord = strText.isEmpty() ? QStringList() : strText.split(kRecordSeparator);
    for (QString& strRecord : listRecord) {
        const QStringList listField = strRecord.split(kFieldSeparator);
        if (listField.size() == kFieldCount && listField[0] == strChannelId) {
            // Only the first matching record is replaced; later records of the same channel stay
            // in the text.
            strRecord = strNew;
            return listRecord.join(kRecordSeparator);
        }
    }
    // A new channel goes at the end: "a-1-2" with channel b and modes 3 and 4 gives "a-1-2;b-3-4".
    listRecord.append(strNew);
    return listRecord.join(kRecordSeparator);
}

bool CFisheyeParamFile::ReadText(QString& strText, bool& bExists) const
{
    strText.clear();
    const Common::CWorkFolderFile file(m_strPath, kMaxFileBytes);
    QByteArray bytes;
    switch (file.ReadOrSetAside(bytes)) {
    case Common::CWorkFolderFile::Read_Ok:
        if (Common::CWorkFolderFile::IsUtf8Text(bytes)) {
            bExists = true;
            strText = QString::fromUtf8(bytes);
            return true;
        }
        // Read but not UTF-8: the file is set aside, and the result is then judged by whether it
        // still exists below.
        file.SetAside(QStringLiteral("is not a fisheye parameter file (it holds binary data)"));
        break;
    case Common::CWorkFolderFile::Read_Absent: bExists = false; return true;
    case Common::CWorkFolderFile::Read_TooBig: break; // set aside, or left where it is when it could not be
    // An existing file that cannot be read gives false, which makes Save give up rather than write
    // over it.
    case Common::CWorkFolderFile::Read_Failed: bExists = true; return false;
    }
    // A bad file set aside makes room for a fresh one; one that could not be moved is never written over.
    bExists = QFileInfo::exists(m_strPath);
    // Moved away: true with empty text and bExists false, so the caller starts fresh. Still in
    // place: false.
    return !bExists;
}

bool CFisheyeParamFile::Load(const QString& strChannelId, int& nMountMode, int& nShowMode) const
{
    QString strText;
    bool bExists = false;
    if (!ReadText(strText, bExists) || !bExists)
        return false;
    return FindRecord(strText, strChannelId, nMountMode, nShowMode);
}

bool CFisheyeParamFile::Save(const QString& strChannelId, int nMountMode, int nShowMode) const
{
    static const char* const kFunction = "Lvw::QRealMonitorWnd::SaveFisheyeParams";
    if (!IsStorableId(strChannelId)) {
        FISHEYE_FILE_LOG(kFunction, kLogInfo, "channel id \"%s\" cannot be stored in %s; fisheye parameters not saved",
                         strChannelId.left(64).toUtf8().constData(), m_strPath.toUtf8().constData());
        return false;
    }
    QString strText;
    bool bExists = false;
    if (!ReadText(strText, bExists))
        return false; // rewriting a file we could not read would lose the other channels' records
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file.
    QSaveFile file(m_strPath);
    if (!file.open(QIODevice::WriteOnly)) {
        FISHEYE_FILE_LOG(kFunction, kLogError, "%s cannot be written: %s", m_strPath.toUtf8().constData(),
                         file.errorString().toUtf8().constData());
        return false;
    }
    file.write(PutRecord(strText, strChannelId, nMountMode, nShowMode).toUtf8());
    if (!file.commit()) {
        FISHEYE_FILE_LOG(kFunction, kLogError, "%s could not be written: %s", m_strPath.toUtf8().constData(),
                         file.errorString().toUtf8().constData());
        return false;
    }
    return true;
}

} // namespace Lvw
