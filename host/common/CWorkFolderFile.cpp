#include "common/CWorkFolderFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include "kvl/HostLog.h"

namespace Common {

namespace {

QByteArray Utf8(const QString& strText)
{
    return strText.toUtf8();
}

qint64 NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool IsAllowedControl(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x1A;
}

// A name the file may take: taken when anything (a file, a folder, a dangling link) is there already.
bool IsFree(const QString& strPath)
{
    const QFileInfo info(strPath);
    return !info.exists() && !info.isSymLink();
}

} // namespace

CWorkFolderFile::CWorkFolderFile(const QString& strPath, qint64 nMaxBytes)
    : m_strPath(strPath)
    , m_nMaxBytes(nMaxBytes)
{
}

CWorkFolderFile::Read_e CWorkFolderFile::Read(QByteArray& bytes) const
{
    // One byte more than allowed tells a file that grew since its size was taken.
    const Read_e eRead = ReadUpTo(bytes, m_nMaxBytes + 1);
    if (eRead == Read_Ok && bytes.size() > m_nMaxBytes) {
        bytes.clear();
        return Read_TooBig;
    }
    return eRead;
}

CWorkFolderFile::Read_e CWorkFolderFile::ReadHead(QByteArray& bytes, qint64 nBytes) const
{
    return ReadUpTo(bytes, std::min(nBytes, m_nMaxBytes));
}

CWorkFolderFile::Read_e CWorkFolderFile::ReadUpTo(QByteArray& bytes, qint64 nBytes) const
{
    bytes.clear();
    QFile file(m_strPath);
    if (!file.exists())
        return Read_Absent;
    if (!QFileInfo(m_strPath).isFile()) {
        // A folder, a pipe or a device in the file's place: opening a pipe would wait for a writer for ever.
        HOST_LOG_ERROR("cannot read %s: not a regular file; the defaults are used", Utf8(m_strPath).constData());
        return Read_Failed;
    }
    if (file.size() > m_nMaxBytes)
        return Read_TooBig; // decided before a byte is read
    if (!file.open(QIODevice::ReadOnly)) {
        HOST_LOG_ERROR("cannot read %s: %s; the defaults are used", Utf8(m_strPath).constData(),
                       Utf8(file.errorString()).constData());
        return Read_Failed;
    }
    bytes = file.read(nBytes);
    if (file.error() != QFileDevice::NoError) {
        HOST_LOG_ERROR("cannot read %s: %s; the defaults are used", Utf8(m_strPath).constData(),
                       Utf8(file.errorString()).constData());
        bytes.clear();
        return Read_Failed;
    }
    return Read_Ok;
}

CWorkFolderFile::Read_e CWorkFolderFile::ReadOrSetAside(QByteArray& bytes) const
{
    const Read_e eRead = Read(bytes);
    if (eRead == Read_TooBig)
        SetAside(QStringLiteral("is larger than %1 bytes").arg(m_nMaxBytes));
    return eRead;
}

QString CWorkFolderFile::SetAside(const QString& strReason) const
{
    for (int n = -1; n < kMaxBadCopies; ++n) {
        const QString strTarget = m_strPath + QStringLiteral(".bad")
                                  + (n < 0 ? QString() : QStringLiteral(".%1").arg(n));
        // QFile::rename refuses a target that exists, so a bad copy that appears meanwhile is not lost either.
        if (!IsFree(strTarget))
            continue;
        if (QFile::rename(m_strPath, strTarget)) {
            HOST_LOG_ERROR("%s %s; set aside as %s, the defaults are used", Utf8(m_strPath).constData(),
                           Utf8(strReason).constData(), Utf8(strTarget).constData());
            return strTarget;
        }
        if (IsFree(m_strPath))
            return QString(); // another reader set it aside meanwhile
        if (IsFree(strTarget))
            break; // not a race for the name: the folder or the file refuses
    }
    HOST_LOG_ERROR("%s %s; it cannot be set aside and is left as it is, the defaults are used",
                   Utf8(m_strPath).constData(), Utf8(strReason).constData());
    return QString();
}

WorkFileStamp_t CWorkFolderFile::Stamp() const
{
    WorkFileStamp_t stamp;
    struct stat info
    {};
    if (::stat(QFile::encodeName(m_strPath).constData(), &info) != 0)
        return stamp;
    stamp.bExists = true;
    stamp.nSize = static_cast<qint64>(info.st_size);
    stamp.nModifiedNs = static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    stamp.nChangedNs = static_cast<qint64>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec;
    stamp.nInode = static_cast<quint64>(info.st_ino);
    stamp.nDevice = static_cast<quint64>(info.st_dev);
    return stamp;
}

bool CWorkFolderFile::IsSettled(const WorkFileStamp_t& stamp)
{
    // A time well in the future is settled too: a rewrite now gets another time.
    // Only the modification time counts: a write sets it to the present, so one that is old already cannot be
    // met again by a rewrite, whatever the change time (a chmod, a time set by hand) says.
    return !stamp.bExists || std::llabs(NowNs() - stamp.nModifiedNs) >= kSettleNs;
}

bool CWorkFolderFile::IsText(const QByteArray& bytes)
{
    for (const char c : bytes) {
        const auto uc = static_cast<unsigned char>(c);
        if ((uc < 0x20 && !IsAllowedControl(uc)) || uc == 0x7F)
            return false;
    }
    return true;
}

bool CWorkFolderFile::IsUtf8Text(const QByteArray& bytes)
{
    if (!IsText(bytes))
        return false;
    QTextCodec::ConverterState state;
    QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state); // 106: UTF-8
    return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace Common
