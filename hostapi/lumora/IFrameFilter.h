#pragma once
#include <QImage>
#include <QSize>

namespace Lumora {

// A step a player runs on every decoded picture before it is shown (the fisheye correction of a cell).
// Called on the player's thread; implementations guard their own state.
class IFrameFilter
{
public:
    virtual ~IFrameFilter() = default;
    // The picture to show for a decoded one; sizePicture is the stream's picture size (the decoded
    // picture may be smaller). A null result shows the decoded picture unchanged.
    virtual QImage Filter(const QImage& image, const QSize& sizePicture) = 0;
};

} // namespace Lumora
