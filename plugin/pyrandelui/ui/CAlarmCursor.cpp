#include "ui/CAlarmCursor.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "rurav/KvDir.h"
#include "ui/PyrandelLog.h"

namespace PyrandelUI {

namespace {
const char kLogFile[] = "UI\\CAlarmCursor";
// A kept file larger than this is not ours.
const qint64 kMaxFileBytes = 64 * 1024;
// Clocks of one machine can step back a little (time sync); a cursor "from the future" beyond this is stale.
const qint64 kClockSkewSeconds = 300;
} // namespace

QString CAlarmCursor::DefaultPath()
{
    return RuRAV::KvDir::GetCurrentPath() + "/PyrandelAlarmCursor.json";
}

bool CAlarmCursor::Load(Cursor_t& cursor) const
{
    QFile file(m_strPath);
    if (!file.exists())
        return false;
    if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
        PYRANDEL_LOG(kLogFile, "PyrandelUI::CAlarmCursor::Load", LogError, "Alarm cursor %s cannot be read",
                     LogText(m_strPath).constData());
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonObject object = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject() || !object.value("msgId").isDouble()
        || !object.value("savedAt").isDouble()) {
        PYRANDEL_LOG(kLogFile, "PyrandelUI::CAlarmCursor::Load", LogError, "Alarm cursor %s is damaged; not used",
                     LogText(m_strPath).constData());
        return false;
    }
    const double dMsgId = object.value("msgId").toDouble();
    cursor.strPlatform = object.value("platform").toString();
    cursor.strUser = object.value("user").toString();
    cursor.nMsgId = dMsgId >= 0 && dMsgId <= 2147483647.0 ? static_cast<int>(dMsgId) : -1;
    cursor.nSavedAt = static_cast<qint64>(object.value("savedAt").toDouble());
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
