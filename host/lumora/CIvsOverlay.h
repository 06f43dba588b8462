#pragma once
#include <cstddef>
#include <string>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include "lumora/CIvsMetadata.h"

class QPainter;

namespace Lumora {

// The intelligent-video overlay of one stream, on the player's thread: keeps the metadata part that
// came last until the picture it describes arrives, and draws that picture's rules (lines and regions,
// in kRuleColor) and objects (boxes in kObjectColor with their labels) over the decoded image.
//
// A metadata part describes the picture that follows it. A picture without a part before it, or whose
// frame time differs from the one the part names, gets nothing drawn; a part followed by another part
// (no picture in between) is replaced. Bad parts draw nothing and are logged (the first, then every
// kLogEvery-th). Not thread-safe: one stream thread uses it.
class CIvsOverlay
{
public:
    static const QColor kRuleColor;
    static const QColor kObjectColor;
    static constexpr size_t kLogEvery = 500;

    CIvsOverlay(int nObjectHandle, std::string strChannelId);

    // A part of type application/json. false when it is no intelligent-video metadata (another kind of
    // stream metadata: the caller may read it); true when it was taken (kept, or logged as malformed).
    bool OnMetadataPart(const char* pData, size_t nSize);
    // A picture part (nFrameTimeMs 0: unknown): the kept scene becomes this picture's, or none.
    void OnPicture(long long nFrameTimeMs);
    // Draws the present picture's scene over image, which shows rcRegion (picture pixels; null or empty:
    // the whole picture) of a picture of pictureSize. Returns whether anything was drawn.
    bool Paint(QImage& image, const QSize& pictureSize, const QRect& rcRegion, bool bRules, bool bObjects) const;

    // Draws scene over image, which shows rcRegion of a picture of pictureSize. For the player and tests.
    static bool PaintScene(QImage& image, const IvsScene& scene, const QSize& pictureSize, const QRect& rcRegion,
                           bool bRules, bool bObjects);

private:
    void LogBad(const std::string& strError);

    const int m_nObjectHandle;
    const std::string m_strChannelId;
    IvsScene m_pending;
    bool m_bPending = false;
    IvsScene m_current;
    bool m_bCurrent = false;
    size_t m_nBad = 0;
    size_t m_nMismatched = 0;
};

} // namespace Lumora
