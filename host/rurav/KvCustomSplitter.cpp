#include "rurav/KvCustomSplitter.h"

namespace RuRAV {

namespace {
// Thin enough to stay out of the way, wide enough to grab.
constexpr int kHandleWidth = 4;
} // namespace

KvCustomSplitter::KvCustomSplitter(QWidget* pParent)
    : KvCustomSplitter(Qt::Horizontal, pParent)
{
}

KvCustomSplitter::KvCustomSplitter(Qt::Orientation orientation, QWidget* pParent)
    : QSplitter(orientation, pParent)
{
    setObjectName(QStringLiteral("KvCustomSplitter"));
    setHandleWidth(kHandleWidth);
}

KvCustomSplitter::~KvCustomSplitter() = default;

} // namespace RuRAV
