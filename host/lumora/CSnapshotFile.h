#pragma once
#include <string>

#include <QByteArray>

namespace Lumora {

// Where a snapshot goes and how it is written. Plain rules; Write may run on any thread.
class CSnapshotFile
{
public:
    // The file for a picture. strGiven empty: strPictureDir, a folder of the local date of
    // nFrameTimeMs (yyyyMMdd), and a name made of the channel and the frame's local time
    // (channel_yyyyMMddhhmmsszzz.jpg); strGiven ending with '/' or '\\': that folder and the same name;
    // any other strGiven: that file. nIndex > 0 (the pictures of a burst after the first) adds "_N"
    // before the extension. The channel's characters that cannot stand in a file name become '_'.
    static std::string PathFor(const std::string& strGiven, const std::string& strPictureDir,
                               const std::string& strChannelId, unsigned long long nFrameTimeMs, int nIndex);

    // The picture folder used when none is set: "Picture/" in the current directory.
    static std::string DefaultPictureDir();

    // Writes a JPEG picture to strPath, making the folders it needs; the file appears whole or not at
    // all. false with the reason in strError for bytes that are no JPEG, or a folder or file that
    // cannot be made or written.
    static bool Write(const std::string& strPath, const QByteArray& bytes, std::string& strError);

    // The channel text as one file-name part: separators, "..", reserved and control characters
    // replaced by '_'; an empty result becomes "channel".
    static std::string NamePart(const std::string& strText);
};

} // namespace Lumora
