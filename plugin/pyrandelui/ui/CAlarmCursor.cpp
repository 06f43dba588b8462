#include "ui/CAlarmCursor.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "common/CWorkFolderFile.h"
#include "rurav/KvDir.h"
#include "ui/PyrandelLog.h"

namespace PyrandelUI {

namespace {
const char kLogFile[] = "UI\\CAlarmCursor";
// The cursor is one JSON object of about 100 bytes; a kept file larger than this is not ours.
const qint64 kMaxFileBytes = 64 * 1024;
// Clocks of one machine can step back a little (time sync); a cursor "from the future" beyond this is stale.
const qint64 kClockSkewSeconds = 300;
// Seconds since 1970 of the year 10000: far beyond any clock, far within a qint64.
const double kMaxSavedAt = 253402300800.0;
} // namespace

QString CAlarmCursor::DefaultPath()
{
    return RuRAV::KvDir::GetCurrentPath() + "/PyrandelAlarmCursor.json";
}

bool CAlarmCursor::Load(Cursor_t& cursor) const
{
    // Too big, unreadable and damaged files are logged by the reader; the bad ones are set aside.
    const Common::CWorkFolderFile file(m_strPath, kMaxFileBytes);
    QByteArray bytes;
    if (file.ReadOrSetAside(bytes) != Common::CWorkFolderFile::Read_Ok)
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject object = document.object();
    const double dSavedAt = object.value("savedAt").toDouble(-1.0);
    // A time outside 1970 .. kMaxSavedAt is no time this client wrote (and would not fit the arithmetic).
    if (error.error != QJsonParseError::NoError || !document.isObject() || !object.value("msgId").isDouble()
        || !object.value("savedAt").isDouble() || !(dSavedAt >= 0.0 && dSavedAt <= kMaxSavedAt)) {
        file.SetAside(QStringLiteral("is not an alarm cursor (damaged); the subscription starts from now on"));
        return false;
    }
    const double dMsgId = object.value("msgId").toDouble();
    cursor.strPlatform = object.value("platform").toString();
    cursor.strUser = object.value("user").toString();
    cursor.nMsgId = dMsgId >= 0 && dMsgId <= 2147483647.0 ? static_cast<int>(dMsgId) : -1;
    cursor.nSavedAt = static_cast<qint64>(dSavedAt);
    return true;
}

bool CAlarmCursor::Save(const Cursor_t& cursor) const
{
    QJsonObject object;
    object.insert("platform", cursor.strPlatform);
    object.insert("user", cursor.strUser);
    object.insert("msgId", cursor.nMsgId);
    object.insert("savedAt", static_cast<double>(cursor.nSavedAt));
    QSaveFile file(m_strPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(object).toJson(QJsonDocument::Compact)) < 0
        || !file.commit()) {
        PYRANDEL_LOG(kLogFile, "PyrandelUI::CAlarmCursor::Save", LogError, "Alarm cursor %s cannot be written: %s",
                     LogText(m_strPath).constData(), LogText(file.errorString()).constData());
        return false;
    }
    return true;
}

int CAlarmCursor::ResumeFrom(const Cursor_t& kept, const QString& strPlatform, const QString& strUser, qint64 nNow)
{
    if (kept.nMsgId < 0 || strPlatform.isEmpty() || kept.strPlatform != strPlatform || kept.strUser != strUser)
        return -1;
    const qint64 nAge = nNow - kept.nSavedAt;
    if (nAge >= kMaxAgeSeconds || nAge < -kClockSkewSeconds)
        return -1;
    return kept.nMsgId;
}

} // namespace PyrandelUI
