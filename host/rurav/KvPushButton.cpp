#include "rurav/KvPushButton.h"

namespace RuRAV {

KvPushButton::KvPushButton(QWidget* pParent)
    : QPushButton(pParent)
{
    // Default name the skin addresses; a form that names the widget itself replaces it.
    setObjectName(QStringLiteral("KvPushButton"));
}

KvPushButton::~KvPushButton() = default;

} // namespace RuRAV
