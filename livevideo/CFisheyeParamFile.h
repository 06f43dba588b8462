#pragma once
#include <QByteArray>
#include <QString>

namespace Lvw {

// The fisheye parameter file: per channel, the mount and correction layout the operator chose last, so
// that the next opening of the channel starts corrected the same way.
//
// Format: one UTF-8 line without a line break; records separated by ";", each record "channel-mount-show"
// (mount and show mode in decimal). Records with another number of fields are kept as they are and
// otherwise ignored; the first record of a channel wins.
//
// The file lives at a fixed path in the working folder; no part of a record ever names a file. Writing
// replaces the file as a whole (a write that fails leaves the old file), and a file that exists but
// cannot be opened is never overwritten, so other channels' records are not lost. A bad file (larger than
// kMaxFileBytes, or not UTF-8 text) is logged and set aside as "fisheye.dat.bad" (Common::CWorkFolderFile):
// it reads as no records and the next Save starts a fresh file. Plain class, GUI thread.
class CFisheyeParamFile
{
public:
    static const char* const kDefaultPath; // "./fisheye.dat"
    // A record takes some 20 to 40 bytes: 1 MiB holds tens of thousands of channels, far more than a client
    // ever corrects; a larger file is not ours and is set aside unread.
    static const qint64 kMaxFileBytes = 1024 * 1024;

    explicit CFisheyeParamFile(const QString& strPath = QString::fromLatin1(kDefaultPath));

    // The channel's record: true when it exists and both of its modes are non-zero. A missing or
    // unreadable file: false.
    bool Load(const QString& strChannelId, int& nMountMode, int& nShowMode) const;
    // Replaces the channel's record in place or appends it. false (the file unchanged) for a channel id
    // that cannot be stored (empty, or holding "-" or ";"), a file that cannot be read, or a failed write.
    bool Save(const QString& strChannelId, int nMountMode, int nShowMode) const;

    const QString& GetPath() const { return m_strPath; }

    // The rules on the file's text, for the reader's tests and fuzzing.
    // Search: the first record of three fields for the channel ends it; true when its modes are non-zero.
    static bool FindRecord(const QString& strText, const QString& strChannelId, int& nMountMode, int& nShowMode);
    // The text with the channel's record replaced in place or appended.
    static QString PutRecord(const QString& strText, const QString& strChannelId, int nMountMode, int nShowMode);
    static bool IsStorableId(const QString& strChannelId);

private:
    // The file's text; false when it exists and stays unread (no permission, or bad and not movable).
    bool ReadText(QString& strText, bool& bExists) const;

    QString m_strPath;
};

} // namespace Lvw
