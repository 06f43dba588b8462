/*
 * Reads and writes per-channel split-trace layouts kept as one XML document, using pugixml. Read
 * loads the file through CWorkFolderFile, and ReadFromBuffer parses bytes already in memory. Both
 * hand the parsed document to TakeEntries, which sorts each entry into the operator's map (keyed
 * by channel) or the others' map (keyed by whole ID). ToXml merges the two maps back under full
 * IDs and serializes them. Save writes that text through QSaveFile, so the old file is replaced
 * only on commit. The anonymous helpers convert one element to and from a SplitTraceLayout.
 */
#include "livevideo/CSplitInfoFile.h"

#include <algorithm>
#include <sstream>

#include <QSaveFile>
#include <QStringList>

#include <pugixml.hpp>

#include "common/CWorkFolderFile.h"
#include "livevideo/CSplitTraceLayout.h"

namespace Lvw {

namespace {

const char* const kRoot = "SplitInfo";
const char* const kEntry = "CameraInfo";
// Written as the root's version attribute; reading never checks it.
const char* const kVersion = "1.13.0";

// Reads the attribute as 64 bits, 0 when missing or not a number, and clamps it to
// +-kMaxCoordinate before narrowing, so 5000000000 becomes 1048576 instead of wrapping in the int
// cast.
int Coordinate(const pugi::xml_node& node, const std::string& strName)
{
    const long long nValue = node.attribute(strName.c_str()).as_llong(0);
    return static_cast<int>(std::max<long long>(-CSplitInfoFile::kMaxCoordinate,
                                                std::min<long long>(CSplitInfoFile::kMaxCoordinate, nValue)));
}

// Attribute name of one side of a region, e.g. WndName(2, "top") gives "Wnd2_top".
std::string WndName(int nIndex, const char* szSide)
{
    return "Wnd" + std::to_string(nIndex) + "_" + szSide;
}

// Every entry yields kRegionsInFile regions whatever its mode, each carrying the entry's single
// picture size.
SplitTraceLayout ReadEntry(const pugi::xml_node& node)
{
    SplitTraceLayout layout;
    const std::string strMode = node.attribute("SplitMode").as_string();
    // Only the texts "1+3" and "1+5" map to modes 1 and 2; any other or missing SplitMode reads as
    // 0.
    layout.nMode = strMode == "1+3" ? 1 : (strMode == "1+5" ? 2 : 0);
    const int nWidth = Coordinate(node, "PicWidth"), nHeight = Coordinate(node, "PicHeight");
    for (int i = 0; i < CSplitInfoFile::kRegionsInFile; ++i) {
        SplitTraceRegion region;
        region.nLeft = Coordinate(node, WndName(i, "left"));
        region.nTop = Coordinate(node, WndName(i, "top"));
        region.nRight = Coordinate(node, WndName(i, "right"));
        region.nBottom = Coordinate(node, WndName(i, "bottom"));
        region.nPicWidth = nWidth;
        region.nPicHeight = nHeight;
        layout.vecRegion.push_back(region);
    }
    return layout;
}

// ID and No are written for every entry; the mode, picture size and regions only for a mode
// IsStoredMode accepts.
void WriteEntry(pugi::xml_node& parent, const QString& strId, int nNo, const SplitTraceLayout& layout)
{
    pugi::xml_node node = parent.append_child(kEntry);
    node.append_attribute("ID") = strId.toUtf8().constData();
    node.append_attribute("No") = nNo;
    if (!CSplitTraceLayout::IsStoredMode(layout.nMode))
        return;
    // Any stored mode other than 1 is written as "1+5".
    node.append_attribute("SplitMode") = layout.nMode == 1 ? "1+3" : "1+5";
    // The picture size comes from the first region only; with no regions it comes from a
    // default-constructed region.
    const SplitTraceRegion first = layout.vecRegion.empty() ? SplitTraceRegion() : layout.vecRegion[0];
    node.append_attribute("PicWidth") = first.nPicWidth;
    node.append_attribute("PicHeight") = first.nPicHeight;
    const int nStored = CSplitTraceLayout::RegionCount(layout.nMode);
    for (int i = 0; i < CSplitInfoFile::kRegionsInFile; ++i) {
        // All kRegionsInFile slots are written, so every stored element has the same attributes;
        // slots past the mode's count or the vector's size get a default region. ReadEntry looks
        // sides up by name, so the left, right, top, bottom order here does not matter.
        const bool bKept = i < nStored && i < static_cast<int>(layout.vecRegion.size());
        const SplitTraceRegion region = bKept ? layout.vecRegion[i] : SplitTraceRegion();
        node.append_attribute(WndName(i, "left").c_str()) = region.nLeft;
        node.append_attribute(WndName(i, "right").c_str()) = region.nRight;
        node.append_attribute(WndName(i, "top").c_str()) = region.nTop;
        node.append_attribute(WndName(i, "bottom").c_str()) = region.nBottom;
    }
}

// Collects the serialized document into a std::string, so Save can compare the byte count written.
struct SStringWriter : pugi::xml_writer
{
    std::string strText;
    void write(const void* pData, size_t nSize) override { strText.append(static_cast<const char*>(pData), nSize); }
};

} // namespace

CSplitInfoFile::CSplitInfoFile(const QString& strPath)
    : m_strPath(strPath)
{
}

QString CSplitInfoFile::EntryId(const QString& strLoginA, const QString& strLoginB, const QString& strChannelId)
{
    return strLoginB + QLatin1Char('|') + strLoginA + QLatin1Char('|') + strChannelId;
}

bool CSplitInfoFile::IsEntryOf(const QString& strId, const QString& strLoginA, const QString& strLoginB)
{
    // The logins are whole fields before the channel: user "1" is not user "11", nor a server whose port ends
    // in 1. Their order is not checked, as it never was.
    QStringList listField = strId.split(QLatin1Char('|'));
    // Fewer than three fields cannot hold two logins and a channel.
    if (listField.size() < 3)
        return false;
    // Dropping the channel field keeps a channel id equal to a login text from counting as a
    // match.
    listField.removeLast();
    return listField.contains(strLoginA) && listField.contains(strLoginB);
}

bool CSplitInfoFile::Read(const QString& strLoginA, const QString& strLoginB)
{
    // Returning before touching the file keeps both maps as they were.
    if (strLoginA.isEmpty() || strLoginB.isEmpty())
        return false;
    const Common::CWorkFolderFile file(m_strPath, kMaxFileBytes);
    QByteArray data;
    // Any result but Read_Ok ends the read with the maps untouched; ReadOrSetAside decides what is
    // set aside.
    if (file.ReadOrSetAside(data) != Common::CWorkFolderFile::Read_Ok)
        return false;
    // Parsed in place: the document points into the bytes instead of holding a second copy.
    pugi::xml_document doc;
    // With encoding_auto, a byte-order mark or the declaration picks the input encoding.
    const pugi::xml_parse_result result = doc.load_buffer_inplace(data.data(), static_cast<size_t>(data.size()),
                                                                  pugi::parse_default, pugi::encoding_auto);
    // A parse failure is reported with pugixml's description; a well-formed document without
    // SplitInfo gets its own reason.
    if (!result || !doc.child(kRoot)) {
        file.SetAside(
            QStringLiteral("is not a split-trace layout file (%1)")
                .arg(result ? QStringLiteral("no SplitInfo element") : QString::fromUtf8(result.description())));
        return false;
    }
    return TakeEntries(doc, strLoginA, strLoginB);
}

// Unlike Read, a failed parse here sets nothing aside, and load_buffer copies the bytes, so pData
// need only live for the call.
bool CSplitInfoFile::ReadFromBuffer(const char* pData, size_t nSize, const QString& strLoginA, const QString& strLoginB)
{
    if (strLoginA.isEmpty() || strLoginB.isEmpty())
        return false;
    pugi::xml_document doc;
    if (!doc.load_buffer(pData, nSize, pugi::parse_default, pugi::encoding_auto))
        return false;
    return TakeEntries(doc, strLoginA, strLoginB);
}

bool CSplitInfoFile::TakeEntries(const pugi::xml_document& doc, const QString& strLoginA, const QString& strLoginB)
{
    const pugi::xml_node root = doc.child(kRoot);
    pugi::xml_node entry = root.child(kEntry);
    // A missing root gives a null node whose children are null too, so no SplitInfo, or no
    // CameraInfo under it, fails here before the maps change.
    if (!entry)
        return false;

    LayoutMap mapMine, mapOther;
    // Walks every following sibling, not only those named CameraInfo; comments and other
    // non-element nodes are skipped.
    for (; entry; entry = entry.next_sibling()) {
        if (entry.type() != pugi::node_element)
            continue;
        const QString strId = QString::fromUtf8(entry.attribute("ID").as_string());
        const SplitTraceLayout layout = ReadEntry(entry);
        // Own entries are keyed by the text after the last '|', e.g. "srv:80|u1|ch7" gives "ch7";
        // QMap::insert lets a later duplicate key replace an earlier one.
        if (IsEntryOf(strId, strLoginA, strLoginB))
            mapMine.insert(strId.mid(strId.lastIndexOf(QLatin1Char('|')) + 1), layout);
        else
            mapOther.insert(strId, layout);
    }
    // The maps are built locally and assigned only after the loop, so the previous contents are
    // replaced whole.
    m_mapSplitTrace = mapMine;
    m_mapOtherSplitTrace = mapOther;
    return true;
}

std::string CSplitInfoFile::ToXml(const QString& strLoginA, const QString& strLoginB) const
{
    // The others' entries are the base; own entries inserted under their full ID replace any other
    // entry with the same ID.
    LayoutMap mapAll = m_mapOtherSplitTrace;
    for (auto it = m_mapSplitTrace.cbegin(); it != m_mapSplitTrace.cend(); ++it)
        mapAll.insert(EntryId(strLoginA, strLoginB, it.key()), it.value());

    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child(kRoot);
    root.append_attribute("version") = kVersion;
    // No counts 0, 1, 2, ... in ascending key order, so it is only a position; ReadEntry ignores
    // it.
    int nNo = 0;
    for (auto it = mapAll.cbegin(); it != mapAll.cend(); ++it)
        WriteEntry(root, it.key(), nNo++, it.value());
    SStringWriter writer;
    // Output is always tab-indented UTF-8, whatever encoding was read.
    doc.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    return writer.strText;
}

bool CSplitInfoFile::Save(const QString& strLoginA, const QString& strLoginB) const
{
    const std::string strText = ToXml(strLoginA, strLoginB);
    QSaveFile file(m_strPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write cancels, so the temporary file is discarded and the old file stays; only
    // commit replaces it.
    if (file.write(strText.data(), static_cast<qint64>(strText.size())) != static_cast<qint64>(strText.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace Lvw
