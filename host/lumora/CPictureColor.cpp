/*
 * Turns the four picture values into one fixed-point colour matrix with offsets, then runs every
 * pixel of a 32-bit copy of the image through it. MakeMatrix works in doubles. It scales and turns
 * the chroma in YIQ space, converts back to RGB, folds contrast and brightness into the
 * coefficients and offsets, and scales everything by 1024. Apply then needs only integer
 * multiply-adds per pixel, followed by rounding, a shift and a clamp of each channel to 0..255,
 * keeping the source alpha.
 */
#include "lumora/CPictureColor.h"

#include <cmath>

namespace Lumora {

namespace {

// With 10 fractional bits a coefficient of 1.0 is stored as 1024 and 2.0 as 2048.
constexpr int kShift = 10; // fixed point of the matrix
constexpr int kOne = 1 << kShift;

bool InRange(int nValue)
{
    return nValue >= 0 && nValue <= PictureColor_t::kMax;
}

inline int Clamp(int nValue)
{
    return nValue < 0 ? 0 : (nValue > 255 ? 255 : nValue);
}

// out = M * in + offset, for 8-bit channels, in fixed point.
struct Matrix_t
{
    int m[3][3];
    int offset[3];
};

Matrix_t MakeMatrix(const PictureColor_t& color)
{
    const double dPi = 3.14159265358979323846;
    // Saturation 0 gives 0.0 (grey), 50 gives 1.0 and 100 gives 2.0.
    const double dSat = color.nSaturation / double(PictureColor_t::kNeutral);
    // Hue 100 gives (100 - 50) * 3.6 = 180 degrees and hue 0 gives -180, converted here to radians
    // for cos and sin.
    const double dAngle = (color.nHue - PictureColor_t::kNeutral) * 3.6 * dPi / 180.0;
    const double dContrast = color.nContrast / double(PictureColor_t::kNeutral);
    // Brightness 0 gives -100, 50 gives 0 and 100 gives +100 on the 0..255 scale.
    const double dBrightness = (color.nBrightness - PictureColor_t::kNeutral) * 2.0;

    // Saturation and hue act on the chroma in YIQ space: a scale and a turn of (I, Q); luma stays.
    const double toYiq[3][3] = {{0.299, 0.587, 0.114}, {0.596, -0.274, -0.322}, {0.211, -0.523, 0.312}};
    const double toRgb[3][3] = {{1.0, 0.956, 0.621}, {1.0, -0.272, -0.647}, {1.0, -1.106, 1.703}};
    const double c = std::cos(dAngle) * dSat;
    const double s = std::sin(dAngle) * dSat;
    const double chroma[3][3] = {{1.0, 0.0, 0.0}, {0.0, c, -s}, {0.0, s, c}};
    double tmp[3][3] = {};
    double full[3][3] = {};
    // tmp = chroma * toYiq, so the first step takes RGB into YIQ and scales and turns its chroma.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                tmp[i][j] += chroma[i][k] * toYiq[k][j];
    // full = toRgb * tmp, the whole RGB-to-RGB chroma change as one matrix.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                full[i][j] += toRgb[i][k] * tmp[k][j];

    // Contrast around mid-grey, then brightness: out = contrast * (full * in - 128) + 128 + brightness.
    Matrix_t matrix;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            matrix.m[i][j] = static_cast<int>(std::lround(full[i][j] * dContrast * kOne));
        // For contrast 100 (2.0) and brightness 50 the offset is 128 * (1 - 2) = -128, stored as
        // -131072; contrast 0 zeroes the coefficients, so every pixel becomes 128 plus brightness.
        matrix.offset[i] = static_cast<int>(std::lround((128.0 * (1.0 - dContrast) + dBrightness) * kOne));
    }
    return matrix;
}

} // namespace

bool PictureColor_t::IsValid() const
{
    return InRange(nBrightness) && InRange(nContrast) && InRange(nSaturation) && InRange(nHue);
}

QImage CPictureColor::Apply(const QImage& image, const PictureColor_t& color)
{
    // A null image, a neutral colour or any value outside 0..100 returns the input untouched.
    if (image.isNull() || color.IsNeutral() || !color.IsValid())
        return image;
    // The 32-bit formats are deep-copied so the caller's image is not written to; other formats
    // are converted, which also gives a fresh image.
    QImage out = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                     ? image.copy()
                     : image.convertToFormat(QImage::Format_RGB32);
    const Matrix_t mx = MakeMatrix(color);
    // Adding half of 1024 before the shift rounds to nearest instead of truncating.
    const int nRound = kOne / 2;
    for (int y = 0; y < out.height(); ++y) {
        auto* pLine = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = pLine[x];
            const int r = qRed(px), g = qGreen(px), b = qBlue(px);
            // Taking full as identity with contrast 100: r = 100 gives 2048 * 100 - 131072 + 512 =
            // 74240, and 74240 >> 10 = 72, i.e. 2 * (100 - 128) + 128; r = 200 gives 272, clamped
            // to 255.
            const int r2 = (mx.m[0][0] * r + mx.m[0][1] * g + mx.m[0][2] * b + mx.offset[0] + nRound) >> kShift;
            const int g2 = (mx.m[1][0] * r + mx.m[1][1] * g + mx.m[1][2] * b + mx.offset[1] + nRound) >> kShift;
            const int b2 = (mx.m[2][0] * r + mx.m[2][1] * g + mx.m[2][2] * b + mx.offset[2] + nRound) >> kShift;
            pLine[x] = qRgba(Clamp(r2), Clamp(g2), Clamp(b2), qAlpha(px));
        }
    }
    return out;
}

} // namespace Lumora
