#include "rurav/KvRadioButton.h"

namespace RuRAV {

KvRadioButton::KvRadioButton(QWidget* pParent)
    : QRadioButton(pParent)
{
    // Default name the skin addresses; a form that names the widget itself replaces it.
    setObjectName(QStringLiteral("KvRadioButton"));
}

KvRadioButton::~KvRadioButton() = default;

} // namespace RuRAV
