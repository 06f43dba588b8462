/*
 * Finds the skin directory and loads style sheets from it. GetSkinRoot returns the root set
 * through SetSkinRoot; otherwise it searches on every call, trying PYRANDEL_SKIN_DIR, a skin
 * folder next to the executable, a skin folder under the current path, and finally the build-time
 * default. GetSkinPath joins the root, a folder and a file name. loadStyleSheet reads a UTF-8
 * sheet and rewrites relative url() references against the sheet's own directory.
 */
#include "velmo/VelmoSkin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include "rurav/KvDir.h"

#ifndef PYRANDEL_DEFAULT_SKIN_DIR
#define PYRANDEL_DEFAULT_SKIN_DIR ""
#endif

namespace Velmo {

namespace {
QMutex g_mutexSkinRoot;
QString g_strSkinRoot; // set by SetSkinRoot; empty means "search"

QString ExistingDir(const QString& strPath)
{
    if (strPath.isEmpty())
        return QString();
    const QFileInfo info(strPath);
    // An absolute path is returned only for an existing directory; files and missing paths give an
    // empty string.
    return info.isDir() ? info.absoluteFilePath() : QString();
}

QString SearchSkinRoot()
{
    const QString strEnv = qEnvironmentVariable("PYRANDEL_SKIN_DIR");
    QString strRoot = ExistingDir(strEnv);
    if (!strRoot.isEmpty())
        return strRoot;
    // applicationDirPath needs an application object, so this step is skipped before one exists.
    if (QCoreApplication::instance()) {
        strRoot = ExistingDir(QCoreApplication::applicationDirPath() + QStringLiteral("/skin"));
        if (!strRoot.isEmpty())
            return strRoot;
    }
    strRoot = ExistingDir(RuRAV::KvDir::GetCurrentPath() + QStringLiteral("/skin"));
    if (!strRoot.isEmpty())
        return strRoot;
    // The build default is returned without checking that it exists.
    return QString::fromUtf8(PYRANDEL_DEFAULT_SKIN_DIR);
}

bool IsRelativeUrl(const QString& strUrl)
{
    return !strUrl.isEmpty() && !strUrl.startsWith(QLatin1Char(':')) && !strUrl.startsWith(QLatin1Char('/'))
           && !strUrl.contains(QLatin1String("://")) && !QDir::isAbsolutePath(strUrl);
}

QString ResolveUrls(const QString& strSheet, const QString& strSheetDir)
{
    // Group 1 captures an optional opening quote, and the backreference forces the same closing
    // quote; group 2 is the path.
    static const QRegularExpression s_reUrl(QStringLiteral("url\\(\\s*([\"']?)([^\"')]+)\\1\\s*\\)"));
    QString strResult;
    strResult.reserve(strSheet.size());
    int nLast = 0;
    QRegularExpressionMatchIterator it = s_reUrl.globalMatch(strSheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString strUrl = match.captured(2).trimmed();
        // The text between matches is copied unchanged.
        strResult += strSheet.midRef(nLast, match.capturedStart() - nLast);
        if (IsRelativeUrl(strUrl))
            strResult += QStringLiteral("url(\"%1\")").arg(QDir(strSheetDir).absoluteFilePath(strUrl));
        else
            strResult += match.captured(0);
        nLast = match.capturedEnd();
    }
    strResult += strSheet.midRef(nLast);
    return strResult;
}
} // namespace

QString GetSkinRoot()
{
    {
        // The lock covers only the read. The search runs unlocked and its result is never cached,
        // so each call searches again.
        QMutexLocker locker(&g_mutexSkinRoot);
        if (!g_strSkinRoot.isEmpty())
            return g_strSkinRoot;
    }
    return SearchSkinRoot();
}

void SetSkinRoot(const QString& strRoot)
{
    QMutexLocker locker(&g_mutexSkinRoot);
    // The root is stored as an absolute path; an empty argument switches back to searching.
    g_strSkinRoot = strRoot.isEmpty() ? QString() : QFileInfo(strRoot).absoluteFilePath();
}

QString GetSkinPath(const QString& strFolder, const QString& strFile)
{
    QString strPath = GetSkinRoot();
    // With no folder, the result is root/file.
    if (!strFolder.isEmpty())
        strPath += QLatin1Char('/') + strFolder;
    strPath += QLatin1Char('/');
    return strPath + strFile;
}

bool loadStyleSheet(const QString& strPath, QString& strText)
{
    QFile file(strPath);
    // Text mode normalises line endings. On failure strText is left untouched.
    if (strPath.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString strSheet = QString::fromUtf8(file.readAll());
    strText = ResolveUrls(strSheet, QFileInfo(strPath).absolutePath());
    return true;
}

} // namespace Velmo
