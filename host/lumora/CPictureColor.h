#pragma once
#include <QImage>

namespace Lumora {

// Brightness, contrast, saturation and hue of the pictures a player shows, each 0 to 100 with 50 leaving
// the picture unchanged: brightness adds up to +-100 to every channel, contrast scales the distance from
// mid-grey by 0 to 2, saturation scales the colour's distance from its grey by 0 to 2, and hue turns the
// colours by up to +-180 degrees. The four are applied together as one colour matrix. Plain values; the
// Apply function may run on any thread.
struct PictureColor_t
{
    static constexpr int kNeutral = 50;
    static constexpr int kMax = 100;

    int nBrightness = kNeutral;
    int nContrast = kNeutral;
    int nSaturation = kNeutral;
    int nHue = kNeutral;

    bool IsNeutral() const
    {
        return nBrightness == kNeutral && nContrast == kNeutral && nSaturation == kNeutral && nHue == kNeutral;
    }
    // Every value within 0 to 100.
    bool IsValid() const;
    bool operator==(const PictureColor_t& other) const
    {
        return nBrightness == other.nBrightness && nContrast == other.nContrast && nSaturation == other.nSaturation
               && nHue == other.nHue;
    }
};

class CPictureColor
{
public:
    // The picture with the colour applied (32-bit RGB; other formats are converted first). A neutral colour
    // gives the picture back unchanged.
    static QImage Apply(const QImage& image, const PictureColor_t& color);
};

} // namespace Lumora
