/*
 * Works out where a preview snapshot is saved and writes it there. PathFor builds the target from
 * a given path or folder, or from the picture folder and the frame's local date and time; NamePart
 * makes the channel id usable in that file name. Write checks that the bytes are a JPEG, makes the
 * folders it needs, and writes to a ".part" file beside the target before renaming it over the
 * target. No state is kept, so the calls may come in any order.
 */
#include "lumora/CSnapshotFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "lumora/CFrameTap.h"

namespace Lumora {

namespace {

bool EndsWithSeparator(const std::string& strPath)
{
    return !strPath.empty() && (strPath.back() == '/' || strPath.back() == '\\');
}

} // namespace

// Each character that cannot stand in a file name is swapped for '_', one for one, so "cam/1:a"
// becomes "cam_1_a". A result of dots only becomes "channel", and so does an empty channel id,
// because find_first_not_of finds nothing in an empty string either.
std::string CSnapshotFile::NamePart(const std::string& strText)
{
    std::string strName;
    strName.reserve(strText.size());
    for (const char c : strText) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool bReserved = u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?'
                               || c == '"' || c == '<' || c == '>' || c == '|';
        strName += bReserved ? '_' : c;
    }
    // A name of dots only would climb out of the folder or name it.
    if (strName.find_first_not_of('.') == std::string::npos)
        strName = "channel";
    return strName;
}

std::string CSnapshotFile::DefaultPictureDir()
{
    return QDir::currentPath().toStdString() + "/Picture/";
}

// A time of 1 and a folder "/p" give "/p/<yyyyMMdd>/cam_<yyyyMMddhhmmsszzz>.jpg" in local time.
// With nIndex 2 and a given file "a/shot.jpg", the result is "a/shot_2.jpg".
std::string CSnapshotFile::PathFor(const std::string& strGiven, const std::string& strPictureDir,
                                   const std::string& strChannelId, unsigned long long nFrameTimeMs, int nIndex)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(nFrameTimeMs));
    const std::string strSuffix = nIndex > 0 ? "_" + std::to_string(nIndex) : std::string();
    if (!strGiven.empty() && !EndsWithSeparator(strGiven)) {
        if (strSuffix.empty())
            return strGiven;
        const QFileInfo info(QString::fromStdString(strGiven));
        const QString strExt = info.suffix();
        // A name with no extension ("shot") or with nothing before its dot (".hidden") takes the
        // suffix at its end: "shot_2", ".hidden_2".
        if (strExt.isEmpty() || info.completeBaseName().isEmpty())
            return strGiven + strSuffix;
        // The cut uses the extension's UTF-8 byte count plus one for the dot: "a/shot.jpg" (10
        // bytes) minus 4 gives "a/shot", so non-ASCII extensions are cut at the right byte.
        return strGiven.substr(0, strGiven.size() - static_cast<size_t>(strExt.toUtf8().size()) - 1) + strSuffix + "."
               + strExt.toStdString();
    }
    std::string strFolder;
    if (strGiven.empty()) {
        // A given folder is used as it stands; only the picture folder gets a date subfolder, and
        // the separator is added first so the date does not run into the folder's last name.
        strFolder = strPictureDir.empty() ? DefaultPictureDir() : strPictureDir;
        if (!EndsWithSeparator(strFolder))
            strFolder += '/';
        strFolder += time.toString("yyyyMMdd").toStdString() + "/";
    } else {
        strFolder = strGiven;
    }
    return strFolder + NamePart(strChannelId) + "_" + time.toString("yyyyMMddhhmmsszzz").toStdString() + strSuffix
           + ".jpg";
}

// Every failure returns false before anything is renamed, so an existing file at strPath is only
// replaced by a complete new picture.
bool CSnapshotFile::Write(const std::string& strPath, const QByteArray& bytes, std::string& strError)
{
    if (!CFrameTap::IsJpeg(bytes)) {
        strError = "the picture is no JPEG (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    const QString strFile = QString::fromStdString(strPath);
    const QString strFolder = QFileInfo(strFile).absolutePath();
    // The folder is taken from the absolute path, so a relative strPath is made under the current
    // directory.
    if (!QDir().mkpath(strFolder)) {
        strError = "the folder " + strFolder.toStdString() + " cannot be made";
        return false;
    }
    // Written beside the target and renamed over it: readers see the whole picture or none. No sync to
    // the disk: a snapshot is one click of many, and waiting for the disk would make each one slow.
    const QString strPart = strFile + ".part";
    QFile file(strPart);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        strError = "cannot write " + strPath + ": " + file.errorString().toStdString();
        file.close();
        QFile::remove(strPart);
        return false;
    }
    file.close();
    // The rename goes through QFile::encodeName, so paths with non-ASCII characters reach the C
    // library in the local 8-bit encoding. On failure the partial file is removed so no ".part" is
    // left behind.
    if (std::rename(QFile::encodeName(strPart).constData(), QFile::encodeName(strFile).constData()) != 0) {
        strError = "cannot write " + strPath + ": " + std::strerror(errno);
        QFile::remove(strPart);
        return false;
    }
    return true;
}

} // namespace Lumora
