#pragma once
#include <string>

#include <QMap>
#include <QString>

#include "livevideo/SplitTraceTypes.h"

namespace pugi {
class xml_document;
}

namespace Lvw {

// The split-trace layouts of the logged-in operator and of every other login, and their file "SplitInfo.xml"
// (UTF-8, tab-indented):
//   <SplitInfo version="1.13.0">
//     <CameraInfo ID="loginB|loginA|channel" No="0" SplitMode="1+3" PicWidth=".." PicHeight=".."
//                 Wnd0_left=".." Wnd0_right=".." Wnd0_top=".." Wnd0_bottom=".." ... Wnd4_bottom=".."/>
// one element per entry in ascending ID order (code unit by code unit). Only modes 1 ("1+3") and 2 ("1+5") keep
// their regions; entries of other modes are written with ID and No alone and read back as mode 0. Entries of
// other logins are kept as read and written back in their place.
//
// Reading tolerates anything: a file that is missing, truncated or not XML reads nothing (false); attributes
// that are missing or not numbers read as 0; values beyond +-kMaxCoordinate are held there. A file larger than
// kMaxFileBytes is not read, and one that is, or one that is not XML with a "SplitInfo" element, is logged and
// set aside as "SplitInfo.xml.bad" (Common::CWorkFolderFile), so the next Save starts a fresh file and the bad
// one is kept for a look. Writing goes to a temporary file that replaces the old one only when complete, so a
// failed write loses nothing.
//
// Thread: GUI thread (plain object, no locking).
class CSplitInfoFile
{
public:
    using LayoutMap = QMap<QString, SplitTraceLayout>;
    static constexpr int kRegionsInFile = 5;
    static constexpr int kMaxCoordinate = 1 << 20;
    // An entry takes about 600 bytes; an operator keeps layouts for tens of channels, a shared client for a few
    // logins at most: 16 MiB holds some 27,000 entries, far beyond that, and is parsed in well under a second.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

    // strPath relative to the process's working directory unless absolute.
    explicit CSplitInfoFile(const QString& strPath = QStringLiteral("./SplitInfo.xml"));

    // Reads the file (bounded, a bad one set aside, see above): the entries whose ID holds strLoginA and
    // strLoginB as whole fields (IsEntryOf) go to Mine() under the channel id (the text after the last "|"), every other entry to Others() under
    // its whole ID; a later entry with the same key replaces an earlier one. false (maps untouched) when a login text
    // is empty, or the file is missing, not XML, or has no "SplitInfo" element with a "CameraInfo" child.
    bool Read(const QString& strLoginA, const QString& strLoginB);
    // The same from bytes in memory.
    bool ReadFromBuffer(const char* pData, size_t nSize, const QString& strLoginA, const QString& strLoginB);
    // Writes Others() and Mine() (under "strLoginB|strLoginA|channel", replacing a same-named other entry).
    // false when the file cannot be written (the old file stays as it was).
    bool Save(const QString& strLoginA, const QString& strLoginB) const;
    // The text Save writes.
    std::string ToXml(const QString& strLoginA, const QString& strLoginB) const;

    LayoutMap& Mine() { return m_mapSplitTrace; }
    const LayoutMap& Mine() const { return m_mapSplitTrace; }
    LayoutMap& Others() { return m_mapOtherSplitTrace; }
    const LayoutMap& Others() const { return m_mapOtherSplitTrace; }
    const QString& Path() const { return m_strPath; }

    // The "ID" of a channel's entry for a login.
    static QString EntryId(const QString& strLoginA, const QString& strLoginB, const QString& strChannelId);
    // Whether an entry's ID belongs to the login: both login texts are whole "|"-separated fields of it
    // before its last field (the channel).
    static bool IsEntryOf(const QString& strId, const QString& strLoginA, const QString& strLoginB);

private:
    // Mine() and Others() from a parsed document; false (maps untouched) without a "CameraInfo" entry.
    bool TakeEntries(const pugi::xml_document& doc, const QString& strLoginA, const QString& strLoginB);

    QString m_strPath;
    LayoutMap m_mapSplitTrace;      // the operator's layouts by channel id
    LayoutMap m_mapOtherSplitTrace; // every other entry by its whole ID
};

} // namespace Lvw
