#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace Common {

// What a file looked like when it was last read: a changed size, modification or change time, inode or device means
// it changed. Compared, never interpreted.
struct WorkFileStamp_t
{
    bool bExists = false;
    qint64 nSize = 0;
    qint64 nModifiedNs = 0; // nanoseconds since 1970
    qint64 nChangedNs = 0;  // the inode's change time: also a chmod or a rename in place
    quint64 nInode = 0;
    quint64 nDevice = 0;

    bool operator==(const WorkFileStamp_t& other) const
    {
        return bExists == other.bExists && nSize == other.nSize && nModifiedNs == other.nModifiedNs
               && nChangedNs == other.nChangedNs && nInode == other.nInode && nDevice == other.nDevice;
    }
    bool operator!=(const WorkFileStamp_t& other) const { return !(*this == other); }
};

// One file the client keeps in its working folder (settings, layouts, cursors, the record catalogue), read
// within a size bound and set aside when it is bad, so that a huge or damaged file costs neither memory nor
// time and the client starts with its defaults instead.
//
// Read never takes more than the bound into memory, also when the file grows while it is read. SetAside
// renames the file to "<name>.bad" (or ".bad.1", ".bad.2", ... when that is taken: an earlier bad file is
// never overwritten) and logs one line with the reason; a file that cannot be renamed stays where it is
// (also logged), and callers then use their defaults without writing over it.
//
// A stamp whose modification time lies within kSettleNs of the present is "unsettled": a file rewritten with
// the same size within the clock's granularity keeps its stamp, so a cache must not trust such a stamp and
// reads the file again until it has settled.
//
// Plain class, any thread; instances share nothing.
class CWorkFolderFile
{
public:
    enum Read_e
    {
        Read_Ok,
        Read_Absent, // no such file: the defaults, nothing logged
        Read_TooBig, // larger than the bound: nothing read
        Read_Failed, // exists but cannot be opened or read (logged); never set aside, it may be fine
    };
    static constexpr qint64 kSettleNs = 2000000000LL; // coarse file systems keep times to 2 s
    static constexpr int kMaxBadCopies = 100;

    CWorkFolderFile(const QString& strPath, qint64 nMaxBytes);

    // The whole file into bytes (empty unless Read_Ok).
    Read_e Read(QByteArray& bytes) const;
    // The first nBytes of the file (fewer when it is shorter), for a look at its header; the bound still
    // applies to the whole file (Read_TooBig).
    Read_e ReadHead(QByteArray& bytes, qint64 nBytes) const;
    // Read, and a file over the bound set aside: what every reader of a working-folder file does first.
    // Read_TooBig means it was set aside (or could not be, logged); bytes hold the file only for Read_Ok.
    Read_e ReadOrSetAside(QByteArray& bytes) const;
    // Renames the file out of the way as described above; the new path, empty when it stays (logged) or
    // when it was gone already (another reader set it aside: nothing logged).
    QString SetAside(const QString& strReason) const;

    WorkFileStamp_t Stamp() const;
    static bool IsSettled(const WorkFileStamp_t& stamp);

    // Text an INI file or a one-line record file may hold: no NUL and no control character but tab, line
    // breaks, form feed and the old end-of-file mark. Bytes above 127 are allowed (editors' code pages).
    static bool IsText(const QByteArray& bytes);
    // IsText and well-formed UTF-8.
    static bool IsUtf8Text(const QByteArray& bytes);

    const QString& Path() const { return m_strPath; }
    qint64 MaxBytes() const { return m_nMaxBytes; }

private:
    Read_e ReadUpTo(QByteArray& bytes, qint64 nBytes) const;

    QString m_strPath;
    qint64 m_nMaxBytes;
};

} // namespace Common
