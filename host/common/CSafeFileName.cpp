#include "common/CSafeFileName.h"

#include <QDir>
#include <QRegularExpression>

namespace Common {

namespace {

bool IsForbidden(QChar c)
{
    static const QString s_strReserved = QStringLiteral("/\\:*?\"<>|");
    return c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0)
           || s_strReserved.contains(c);
}

// Names Windows gives to devices, whatever the extension: "nul.jpg" opens the null device there.
bool IsDeviceName(const QString& strName)
{
    static const QRegularExpression s_device(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    return s_device.match(strName).hasMatch();
}

QString Replaced(const QString& strName)
{
    QString strOut;
    strOut.reserve(strName.size());
    for (const QChar c : strName)
        strOut.append(IsForbidden(c) ? QChar('_') : c);
    return strOut;
}

// Blanks around the name and dots or blanks at its end (Windows drops those, so "a." and "a" clash).
QString Trimmed(QString strName)
{
    strName = strName.trimmed();
    while (!strName.isEmpty() && (strName.endsWith('.') || strName.endsWith(' ')))
        strName.chop(1);
    return strName.trimmed();
}

QString CutToBytes(const QString& strName, int nMaxBytes)
{
    if (strName.toUtf8().size() <= nMaxBytes)
        return strName;
    QString strOut;
    int nBytes = 0;
    for (int i = 0; i < strName.size(); ++i) {
        // Surrogate pairs stay together.
        const int nLength = (strName.at(i).isHighSurrogate() && i + 1 < strName.size()) ? 2 : 1;
        const QString strChar = strName.mid(i, nLength);
        const int nCharBytes = strChar.toUtf8().size();
        if (nBytes + nCharBytes > nMaxBytes)
            break;
        strOut += strChar;
        nBytes += nCharBytes;
        i += nLength - 1;
    }
    return Trimmed(strOut);
}

QString Clean(const QString& strName)
{
    QString strOut = CutToBytes(Trimmed(Replaced(strName)), CSafeFileName::kMaxComponentBytes);
    if (strOut.isEmpty() || strOut.count('.') == strOut.size())
        return QString();
    if (IsDeviceName(strOut))
        strOut.prepend('_');
    return strOut;
}

QString AbsoluteClean(const QString& strPath)
{
    return QDir::cleanPath(QDir(strPath).absolutePath());
}

} // namespace

QString CSafeFileName::Component(const QString& strName, const QString& strFallback)
{
    QString strOut = Clean(strName);
    if (strOut.isEmpty())
        strOut = Clean(strFallback);
    return strOut.isEmpty() ? QStringLiteral("_") : strOut;
}

bool CSafeFileName::IsInside(const QString& strFolder, const QString& strPath)
{
    if (strFolder.isEmpty() || strPath.isEmpty())
        return false;
    const QString strBase = AbsoluteClean(strFolder);
    const QString strFull = AbsoluteClean(strPath);
    const QString strPrefix = strBase.endsWith('/') ? strBase : strBase + '/';
    return strFull.size() > strPrefix.size() && strFull.startsWith(strPrefix);
}

QString CSafeFileName::JoinInside(const QString& strFolder, const QString& strRelative)
{
    if (strFolder.isEmpty() || strRelative.isEmpty() || QDir::isAbsolutePath(strRelative)
        || strRelative.startsWith('\\'))
        return QString();
    // Backslashes separate folders for the platform's Windows clients: treat them as separators here
    // too, so "..\\x" cannot slip past the check as one odd file name and climb out elsewhere.
    QString strPart = strRelative;
    strPart.replace('\\', '/');
    const QString strJoined = QDir::cleanPath(AbsoluteClean(strFolder) + '/' + strPart);
    return IsInside(strFolder, strJoined) ? strJoined : QString();
}

} // namespace Common
