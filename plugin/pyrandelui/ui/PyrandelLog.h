#pragma once
#include <QByteArray>
#include <QString>

#include "kvl/DPrintLog.h"

// One log line through the client's log facility, with the module's empty module text.
// szFile is the source name the log readers know ("UI\\QPyrandelCtrl"), szFunction the qualified name.
#define PYRANDEL_LOG(szFile, szFunction, nLevel, ...)                                                                  \
    kvl::DPrintLog::instance()->Log(szFile, __LINE__, szFunction, "", nLevel, __VA_ARGS__)

namespace PyrandelUI {
enum LogLevel
{
    LogDebug = 2,
    LogInfo = 4,
    LogError = 6
};

// Longest outside value (alarm text, answer body) one log line shows, in characters.
const int kMaxLoggedValueChars = 2048;

// An outside value made fit for one log line (UTF-8, for a "%s"): control characters (C0, DEL, C1 and the
// Unicode line and paragraph separators) are written as \n, \r, \t or \uXXXX, so a value holding a line
// break cannot forge a line of its own; and a value longer than nMaxChars is cut there and marked with its
// full length, so one huge value cannot flood the log.
inline QByteArray LogText(const QString& strValue, int nMaxChars = kMaxLoggedValueChars)
{
    QString strOut;
    const int nKeep = qMin(strValue.size(), qMax(nMaxChars, 0));
    strOut.reserve(nKeep + 16);
    for (int i = 0; i < nKeep; ++i) {
        const QChar c = strValue.at(i);
        const ushort u = c.unicode();
        // A surrogate pair is never split by the cut.
        if (c.isHighSurrogate() && i + 1 == nKeep)
            break;
        if (u == '\n')
            strOut += QLatin1String("\\n");
        else if (u == '\r')
            strOut += QLatin1String("\\r");
        else if (u == '\t')
            strOut += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            strOut += QString("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            strOut += c;
    }
    if (nKeep < strValue.size())
        strOut += QString("...[%1 characters]").arg(strValue.size());
    return strOut.toUtf8();
}

inline QByteArray LogText(const std::string& strValue, int nMaxChars = kMaxLoggedValueChars)
{
    // Only the kept part is converted: a 50 MB value costs no more than a short one.
    const size_t nPrefix = qMin(strValue.size(), static_cast<size_t>(qMax(nMaxChars, 0)) * 4 + 4);
    const QString strHead = QString::fromUtf8(strValue.data(), static_cast<int>(nPrefix));
    if (nPrefix == strValue.size())
        return LogText(strHead, nMaxChars);
    QByteArray text = LogText(strHead.left(nMaxChars), nMaxChars);
    text += QByteArray("...[") + QByteArray::number(static_cast<qulonglong>(strValue.size())) + " bytes]";
    return text;
}

inline QByteArray LogText(const QByteArray& value, int nMaxChars = kMaxLoggedValueChars)
{
    return LogText(value.toStdString(), nMaxChars);
}
} // namespace PyrandelUI
