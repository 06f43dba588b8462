/*
 * Computes split-trace cell geometry per mode: default regions in picture pixels, their rescaling
 * and clamping, where picture points land in the cell's panorama part, the cell's areas and
 * separators, and the framed overlay. Frames and RegionAt both pass region corners through
 * MapToCell, so what is drawn and what is hit agree. KeepInside is the clamp that Moved, Scaled
 * and DefaultRegions (for a picture with a size) use; it records the picture size that Rescale
 * later reads from region 0.
 */
#include "livevideo/CSplitTraceLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace Lvw {

namespace {

// Upper edge of the panorama strip and the line between the two upper rows (modes 4 and 5), as fractions of
// the cell's height; right edge of the large detail window of mode 4, as a fraction of its width.
const double kStripTop = 5.25 / 9.0;
// Exactly half of kStripTop, so the two upper rows differ only by truncation: with ph 450 the
// strip starts at 262 and the row line falls at 131.
const double kRowLine = 2.625 / 9.0;
const double kLargeRight = 9.33 / 16.0;
const QColor kSeparatorColor(119, 119, 119);

// Toward zero, held to the int range (a conversion outside it is undefined).
int Trunc(double dValue)
{
    // Every comparison with NaN is false, so this branch takes both NaN and values at or below
    // INT32_MIN; the self-inequality then tells NaN apart and gives it 0.
    if (!(dValue > INT32_MIN))
        return dValue != dValue ? 0 : INT32_MIN;
    return dValue >= INT32_MAX ? INT32_MAX : static_cast<int>(std::trunc(dValue));
}

SplitTraceRegion Region(double dLeft, double dTop, double dRight, double dBottom, int nWidth, int nHeight)
{
    SplitTraceRegion region;
    region.nLeft = Trunc(dLeft);
    region.nTop = Trunc(dTop);
    region.nRight = Trunc(dRight);
    region.nBottom = Trunc(dBottom);
    region.nPicWidth = nWidth;
    region.nPicHeight = nHeight;
    return region;
}

std::vector<SplitTraceRegion> ModeOne(double W, double H, int nW, int nH)
{
    const double s = 0.49, g = (1 - 2 * s) / 4;
    return {Region(W * (1 - s) / 2, H * g, W * (1 - (1 - s) / 2), H * (g + s), nW, nH),
            Region(W * g, H * (3 * g + s), W * (g + s), H * (1 - g), nW, nH),
            Region(W * (3 * g + s), H * (3 * g + s), W * (1 - g), H * (1 - g), nW, nH)};
}

// Regions 0.32 of the picture each way, in rows of one (centred), two and two; gaps between rows
// and between columns are twice those at the edges.
std::vector<SplitTraceRegion> ModeTwo(double W, double H, int nW, int nH)
{
    const double t = 0.32, gx = (1 - 2 * t) / 4, gy = (1 - 3 * t) / 6;
    return {Region(W * (1 - t) / 2, H * gy, W * (1 - (1 - t) / 2), H * (gy + t), nW, nH),
            Region(W * gx, H * (3 * gy + t), W * (gx + t), H * (3 * gy + 2 * t), nW, nH),
            Region(W * (3 * gx + t), H * (3 * gy + t), W * (1 - gx), H * (3 * gy + 2 * t), nW, nH),
            Region(W * gx, H * (5 * gy + 2 * t), W * (gx + t), H * (1 - gy), nW, nH),
            Region(W * (3 * gx + t), H * (5 * gy + 2 * t), W * (1 - gx), H * (1 - gy), nW, nH)};
}

// Region 0 is 0.9 high, its width giving it the ratio 9.33 : 5.25 in picture pixels, centred in
// the left half; regions 1 and 2 are 0.45 high with ratio 6.67 : 2.625, stacked in the right half.
// These are the ratios of detail windows 0 and 1 in a 16:9 cell. For 1920x1080, gx is about
// -0.1998, so region 0 runs -383..1343 until DefaultRegions moves it to 0..1726.
std::vector<SplitTraceRegion> ModeFour(double W, double H, int nW, int nH)
{
    std::vector<SplitTraceRegion> vec;
    double h = 0.9, w = h * 9.33 / 5.25 * H / W, gx = (0.5 - w) / 2, gy = (1 - h) / 2;
    vec.push_back(Region(W * gx, H * gy, W * (w + gx), H * (h + gy), nW, nH));
    h = 0.45;
    w = h * 6.67 / 2.625 * H / W;
    gx = (0.5 - w) / 2;
    gy = (1 - 2 * h) / 4;
    vec.push_back(Region(W * (gx + 0.5), H * gy, W * (gx + w + 0.5), H * (gy + h), nW, nH));
    vec.push_back(Region(W * (gx + 0.5), H * (3 * gy + h), W * (gx + w + 0.5), H * (3 * gy + 2 * h), nW, nH));
    return vec;
}

// Two rows of three, 0.45 high, with the ratio 16/3 : 2.625 of a mode-5 detail window in a 16:9
// cell; rights and bottoms add the size to the truncated left or top. For 1920x1080, three widths
// exceed the picture and gx is negative: lefts -260, 466 and 1193, each 987 wide, until
// DefaultRegions pulls the first to 0 and the last to 933.
std::vector<SplitTraceRegion> ModeFive(double W, double H, int nW, int nH)
{
    const double h = 0.45, w = h * 16 / 3 / 2.625 * H / W, gx = (1 - 3 * w) / 4, gy = (1 - 2 * h) / 3;
    std::vector<SplitTraceRegion> vec;
    for (int i = 0; i < 6; ++i) {
        const int c = i % 3, r = i / 3;
        SplitTraceRegion region;
        region.nLeft = Trunc(W * (gx * (c + 1) + w * c));
        region.nTop = Trunc(H * (gy * (r + 1) + h * r));
        region.nRight = Trunc(region.nLeft + W * w);
        region.nBottom = Trunc(region.nTop + H * h);
        region.nPicWidth = nW;
        region.nPicHeight = nH;
        vec.push_back(region);
    }
    return vec;
}

} // namespace

int CSplitTraceLayout::RegionCount(int nMode)
{
    switch (nMode) {
    case 1: return 3;
    case 2: return 5;
    case 4: return 3;
    case 5: return 6;
    default: return 0;
    }
}

bool CSplitTraceLayout::IsStoredMode(int nMode)
{
    return nMode == 1 || nMode == 2;
}

std::vector<SplitTraceRegion> CSplitTraceLayout::DefaultRegions(int nMode, int nWidth, int nHeight)
{
    const double W = nWidth, H = nHeight;
    std::vector<SplitTraceRegion> vecRegion;
    switch (nMode) {
    case 1: vecRegion = ModeOne(W, H, nWidth, nHeight); break;
    case 2: vecRegion = ModeTwo(W, H, nWidth, nHeight); break;
    // Modes 4 and 5 divide by the width: a picture of no width has no regions to offer.
    case 4: vecRegion = nWidth > 0 ? ModeFour(W, H, nWidth, nHeight) : std::vector<SplitTraceRegion>(3); break;
    case 5: vecRegion = nWidth > 0 ? ModeFive(W, H, nWidth, nHeight) : std::vector<SplitTraceRegion>(6); break;
    default: return {};
    }
    // The strip modes' formulas reach beyond the sides of a wide picture (a 16:9 picture gives negative lefts):
    // each region is brought inside, keeping its size where the picture allows.
    if (nWidth > 0 && nHeight > 0) {
        for (SplitTraceRegion& region : vecRegion)
            region = KeepInside(region, nWidth, nHeight);
    }
    return vecRegion;
}

// Edges are scaled by the size ratio and rounded by adding 0.5 before the cast: from 1920x1080 to
// 1280x720, left 489 becomes 326 and right 1430 becomes 953.
bool CSplitTraceLayout::Rescale(SplitTraceLayout& layout, int nCount, int nWidth, int nHeight)
{
    if (nCount <= 0 || static_cast<int>(layout.vecRegion.size()) < nCount || nWidth <= 0 || nHeight <= 0)
        return false;
    const int nOldWidth = layout.vecRegion[0].nPicWidth, nOldHeight = layout.vecRegion[0].nPicHeight;
    if (nOldWidth == nWidth && nOldHeight == nHeight)
        return false;
    // A layout read without a picture size (0 from the file) has no scale to go by: it is taken as it is.
    const float fX = nOldWidth > 0 ? static_cast<float>(nWidth) / static_cast<float>(nOldWidth) : 1.0f;
    const float fY = nOldHeight > 0 ? static_cast<float>(nHeight) / static_cast<float>(nOldHeight) : 1.0f;
    for (int i = 0; i < nCount; ++i) {
        SplitTraceRegion& region = layout.vecRegion[i];
        region.nLeft = static_cast<int>(static_cast<float>(region.nLeft) * fX + 0.5f);
        region.nRight = static_cast<int>(static_cast<float>(region.nRight) * fX + 0.5f);
        region.nTop = static_cast<int>(static_cast<float>(region.nTop) * fY + 0.5f);
        region.nBottom = static_cast<int>(static_cast<float>(region.nBottom) * fY + 0.5f);
        region.nPicWidth = nWidth;
        region.nPicHeight = nHeight;
    }
    return true;
}

// Multiplies before each division so truncation comes last. The panorama is the top-left quarter
// in mode 1, the top-left two thirds in mode 2, and in modes 4 and 5 the full width over the strip
// from 5.25/9 of the height down. With a 1920x1080 picture in an 800x450 cell, x 960 maps to 200
// in mode 1 and 266 in mode 2, and y 1080 to 450 in mode 4.
QPoint CSplitTraceLayout::MapToCell(int nMode, int nX, int nY, int nWidth, int nHeight, int nPlayWidth, int nPlayHeight)
{
    if (nWidth <= 0 || nHeight <= 0)
        return QPoint();
    // The same steps as 32-bit arithmetic gives for any point of a picture; 64 bits only so that a point far
    // outside (a hand-edited file) cannot overflow.
    const long long x = nX, y = nY, W = nWidth, H = nHeight, pw = nPlayWidth, ph = nPlayHeight;
    auto point = [](long long nCellX, long long nCellY) {
        return QPoint(static_cast<int>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, nCellX))),
                      static_cast<int>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, nCellY))));
    };
    switch (nMode) {
    case 1: return point(x * pw / W / 2, y * ph / H / 2);
    case 2: return point(x * pw / W * 2 / 3, y * ph / H * 2 / 3);
    case 4:
    case 5: return point(x * pw / W, Trunc(static_cast<double>(y * ph / H) * 3.75 / 9 + ph * 5.25 / 9));
    default: return QPoint(nX, nY);
    }
}

// Its corners are where MapToCell puts the picture's corners (0, 0) and (W, H), so a full-picture
// region's frame traces it.
QRect CSplitTraceLayout::PanoramaArea(int nMode, int pw, int ph)
{
    switch (nMode) {
    case 1: return QRect(QPoint(0, 0), QPoint(pw / 2, ph / 2));
    case 2: return QRect(QPoint(0, 0), QPoint(pw * 2 / 3, ph * 2 / 3));
    case 4:
    case 5: return QRect(QPoint(0, Trunc(ph * kStripTop)), QPoint(pw, ph));
    default: return QRect(QPoint(0, 0), QPoint(pw, ph));
    }
}

// Uses the divisions of Separators, so areas share their border lines. Mode 2 fills the right
// column and bottom row of a 3x3 grid: with pw 800 and ph 450, window 3 is (266, 300)..(533, 450);
// mode 5 numbers its six windows row by row.
QRect CSplitTraceLayout::SubWindowArea(int nMode, int nSub, int pw, int ph)
{
    if (nSub < 0 || nSub >= RegionCount(nMode))
        return QRect();
    const int nStrip = Trunc(ph * kStripTop), nRow = Trunc(ph * kRowLine);
    switch (nMode) {
    case 1: {
        static const int s_aCol[] = {1, 0, 1}, s_aRow[] = {0, 1, 1};
        return QRect(QPoint(s_aCol[nSub] * pw / 2, s_aRow[nSub] * ph / 2),
                     QPoint((s_aCol[nSub] + 1) * pw / 2, (s_aRow[nSub] + 1) * ph / 2));
    }
    case 2: {
        static const int s_aCol[] = {2, 2, 0, 1, 2}, s_aRow[] = {0, 1, 2, 2, 2};
        return QRect(QPoint(s_aCol[nSub] * pw / 3, s_aRow[nSub] * ph / 3),
                     QPoint((s_aCol[nSub] + 1) * pw / 3, (s_aRow[nSub] + 1) * ph / 3));
    }
    case 4: {
        const int nLarge = Trunc(pw * kLargeRight);
        if (nSub == 0)
            return QRect(QPoint(0, 0), QPoint(nLarge, nStrip));
        return nSub == 1 ? QRect(QPoint(nLarge, 0), QPoint(pw, nRow)) : QRect(QPoint(nLarge, nRow), QPoint(pw, nStrip));
    }
    case 5: {
        const int c = nSub % 3, r = nSub / 3;
        return QRect(QPoint(c * pw / 3, r == 0 ? 0 : nRow), QPoint((c + 1) * pw / 3, r == 0 ? nRow : nStrip));
    }
    default: return QRect();
    }
}

// In mode 2 two full lines at two thirds, plus short ones at ph/3 in the right column and pw/3 in
// the bottom row; in modes 4 and 5 every vertical stops at the strip.
QList<QLine> CSplitTraceLayout::Separators(int nMode, int pw, int ph)
{
    const int nStrip = Trunc(ph * kStripTop), nRow = Trunc(ph * kRowLine);
    switch (nMode) {
    case 1: return {QLine(pw / 2, 0, pw / 2, ph), QLine(0, ph / 2, pw, ph / 2)};
    case 2:
        return {QLine(pw * 2 / 3, 0, pw * 2 / 3, ph), QLine(0, ph * 2 / 3, pw, ph * 2 / 3),
                QLine(pw * 2 / 3, ph / 3, pw, ph / 3), QLine(pw / 3, ph * 2 / 3, pw / 3, ph)};
    case 4: {
        const int nLarge = Trunc(pw * kLargeRight);
        return {QLine(0, nStrip, pw, nStrip), QLine(nLarge, 0, nLarge, nStrip), QLine(nLarge, nRow, pw, nRow)};
    }
    case 5:
        return {QLine(0, nStrip, pw, nStrip), QLine(0, nRow, pw, nRow), QLine(pw / 3, 0, pw / 3, nStrip),
                QLine(pw * 2 / 3, 0, pw * 2 / 3, nStrip)};
    default: return {};
    }
}

QColor CSplitTraceLayout::RegionColor(int nIndex)
{
    static const QColor s_aColor[] = {QColor(0, 255, 0),   QColor(255, 0, 0),   QColor(0, 255, 255),
                                      QColor(255, 0, 198), QColor(255, 222, 0), QColor(188, 77, 67)};
    return nIndex >= 0 && nIndex < 6 ? s_aColor[nIndex] : QColor(255, 255, 255);
}

WndLine_t CSplitTraceLayout::Rectangle(const QPoint& tl, const QPoint& br, const QColor& color, int nWidth, int nOrder)
{
    WndLine_t line;
    line.color = color;
    line.nWidth = nWidth;
    line.nOrder = nOrder;
    line.vecPoint = {tl, QPoint(br.x(), tl.y()), br, QPoint(tl.x(), br.y()), tl};
    return line;
}

QList<WndLine_t> CSplitTraceLayout::Frames(int nMode, const std::vector<SplitTraceRegion>& vecRegion, int W, int H,
                                           int pw, int ph, int nSelected)
{
    QList<WndLine_t> listLine;
    const int nCount = std::min(RegionCount(nMode), static_cast<int>(vecRegion.size()));
    if (nCount == 0 || W <= 0 || H <= 0)
        return listLine;
    // Separators first: lowest order, under every frame.
    for (const QLine& separator : Separators(nMode, pw, ph)) {
        WndLine_t line;
        line.color = kSeparatorColor;
        line.nWidth = 1;
        line.nOrder = 0;
        line.vecPoint = {separator.p1(), separator.p2()};
        listLine.append(line);
    }
    // Unselected regions count down from kFirstOrder in index order, the selected region and its
    // window take kSelectedOrder, and the stable sort keeps ties in insertion order. Three regions
    // with nSelected 1: region 0 gets 10, region 2 gets 9, region 1 and window 1 get 100, so the
    // list runs separators, region 2, region 0, region 1, window 1.
    int nOrder = kFirstOrder;
    for (int i = 0; i < nCount; ++i) {
        const SplitTraceRegion& region = vecRegion[i];
        const QPoint tl = MapToCell(nMode, region.nLeft, region.nTop, W, H, pw, ph);
        const QPoint br = MapToCell(nMode, region.nRight, region.nBottom, W, H, pw, ph);
        const bool bSelected = i == nSelected;
        listLine.append(Rectangle(tl, br, RegionColor(i), bSelected ? 3 : 2, bSelected ? kSelectedOrder : nOrder--));
    }
    if (nSelected >= 0 && nSelected < nCount) {
        const QRect rcArea = SubWindowArea(nMode, nSelected, pw, ph);
        listLine.append(Rectangle(rcArea.topLeft(), rcArea.bottomRight() + QPoint(1, 1), RegionColor(nSelected), 3,
                                  kSelectedOrder));
    }
    std::stable_sort(listLine.begin(), listLine.end(),
                     [](const WndLine_t& a, const WndLine_t& b) { return a.nOrder < b.nOrder; });
    return listLine;
}

SplitTraceRegion CSplitTraceLayout::KeepInside(const SplitTraceRegion& region, int nWidth, int nHeight)
{
    SplitTraceRegion result = region;
    result.nPicWidth = nWidth;
    result.nPicHeight = nHeight;
    if (nWidth <= 0 || nHeight <= 0)
        return result;
    // Each axis is fitted on its own, in 64 bits so nHigh - nLow cannot overflow: the side is held
    // between min(kMinRegionSide, size) and size, then the start between 0 and size - side. On a
    // width of 1920, -383..1343 gives 0..1726 and reversed 100..50 gives 100..116.
    auto fit = [](int nLow, int nHigh, int nSize) {
        const long long nMin = std::min(kMinRegionSide, nSize);
        long long nSide = static_cast<long long>(nHigh) - nLow;
        nSide = std::max(nMin, std::min<long long>(nSide, nSize));
        long long nStart = std::max<long long>(0, std::min<long long>(nLow, nSize - nSide));
        return std::make_pair(static_cast<int>(nStart), static_cast<int>(nStart + nSide));
    };
    const auto x = fit(region.nLeft, region.nRight, nWidth);
    const auto y = fit(region.nTop, region.nBottom, nHeight);
    result.nLeft = x.first;
    result.nRight = x.second;
    result.nTop = y.first;
    result.nBottom = y.second;
    return result;
}

SplitTraceRegion CSplitTraceLayout::Moved(const SplitTraceRegion& region, int nDx, int nDy, int nWidth, int nHeight)
{
    SplitTraceRegion inside = KeepInside(region, nWidth, nHeight);
    // Clamp the shift rather than the result, so a region pushed against an edge keeps its size.
    const long long nMaxDx = static_cast<long long>(nWidth) - inside.nRight, nMinDx = -inside.nLeft;
    const long long nMaxDy = static_cast<long long>(nHeight) - inside.nBottom, nMinDy = -inside.nTop;
    // Width 1920: region 0..1726 asked to move by 500 moves by 194, to 194..1920.
    const int dx = static_cast<int>(std::max(nMinDx, std::min<long long>(nDx, nMaxDx)));
    const int dy = static_cast<int>(std::max(nMinDy, std::min<long long>(nDy, nMaxDy)));
    inside.nLeft += dx;
    inside.nRight += dx;
    inside.nTop += dy;
    inside.nBottom += dy;
    return inside;
}

// Region 100..1900 by 0..900 in 1920x1080 at 120%: halves 1080 and 540 are cut by 960/1080 to 960
// and 480, and the final KeepInside moves 40..1960 by -30..930 to 0..1920 by 0..960.
SplitTraceRegion CSplitTraceLayout::Scaled(const SplitTraceRegion& region, int nPercent, int nWidth, int nHeight)
{
    const SplitTraceRegion inside = KeepInside(region, nWidth, nHeight);
    const double dCx = (inside.nLeft + inside.nRight) / 2.0, dCy = (inside.nTop + inside.nBottom) / 2.0;
    // A zero side counts as 1 in the limit below to avoid dividing by zero; nPercent 0 shrinks to
    // a point that KeepInside widens to the smallest side.
    double dHalfW = (inside.nRight - inside.nLeft) * nPercent / 200.0;
    double dHalfH = (inside.nBottom - inside.nTop) * nPercent / 200.0;
    // Growing stops at the picture: both sides stop together so the region keeps its shape.
    const double dLimit = std::min(nWidth / 2.0 / std::max(dHalfW, 1.0), nHeight / 2.0 / std::max(dHalfH, 1.0));
    if (dLimit < 1.0) {
        dHalfW *= dLimit;
        dHalfH *= dLimit;
    }
    SplitTraceRegion scaled = inside;
    scaled.nLeft = Trunc(dCx - dHalfW);
    scaled.nRight = Trunc(dCx + dHalfW);
    scaled.nTop = Trunc(dCy - dHalfH);
    scaled.nBottom = Trunc(dCy + dHalfH);
    return KeepInside(scaled, nWidth, nHeight);
}

// Corners are mapped as in Frames and the rectangle normalised, so swapped edges still hit;
// indices are tried from the highest down and the first hit wins.
int CSplitTraceLayout::RegionAt(int nMode, const std::vector<SplitTraceRegion>& vecRegion, const QPoint& ptCell, int W,
                                int H, int pw, int ph)
{
    const int nCount = std::min(RegionCount(nMode), static_cast<int>(vecRegion.size()));
    for (int i = nCount - 1; i >= 0; --i) {
        const QPoint tl = MapToCell(nMode, vecRegion[i].nLeft, vecRegion[i].nTop, W, H, pw, ph);
        const QPoint br = MapToCell(nMode, vecRegion[i].nRight, vecRegion[i].nBottom, W, H, pw, ph);
        if (QRect(tl, br).normalized().contains(ptCell))
            return i;
    }
    return -1;
}

} // namespace Lvw
