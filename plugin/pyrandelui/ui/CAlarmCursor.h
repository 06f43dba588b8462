#pragma once
#include <QString>

namespace PyrandelUI {

// Where the alarm subscription stands, kept in the working folder so a restarted client asks the event
// center from there instead of "from now on", and loses nothing published while it was down. Holds no
// secret: the platform address, the user id, the message id and when it was written. Plain class, GUI thread.
class CAlarmCursor
{
public:
    struct Cursor_t
    {
        QString strPlatform; // "host:port" of the platform the client is logged in to
        QString strUser;     // user id of the session
        int nMsgId = -1;
        qint64 nSavedAt = 0; // seconds since 1970
    };

    // A kept cursor counts for this long.
    static const int kMaxAgeSeconds = 3600;

    explicit CAlarmCursor(const QString& strPath)
        : m_strPath(strPath)
    {
    }
    // <working folder>/PyrandelAlarmCursor.json
    static QString DefaultPath();

    // false (with a log line unless the file is simply absent) when nothing usable is kept. A file over 64 KiB
    // or not a cursor is set aside as "<name>.bad" (Common::CWorkFolderFile), so the next Save starts afresh.
    bool Load(Cursor_t& cursor) const;
    // Written whole or not at all.
    bool Save(const Cursor_t& cursor) const;

    // The message id to start from: the kept one when it is for this platform and user, not negative, and
    // written less than kMaxAgeSeconds before nNow (and not in the future beyond a little clock skew);
    // else -1 ("from now on").
    static int ResumeFrom(const Cursor_t& kept, const QString& strPlatform, const QString& strUser, qint64 nNow);

private:
    QString m_strPath;
};

} // namespace PyrandelUI
