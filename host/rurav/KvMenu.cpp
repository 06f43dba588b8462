#include "rurav/KvMenu.h"

namespace RuRAV {

KvMenu::KvMenu(QWidget* pParent)
    : QMenu(pParent)
{
    // Default name the skin addresses; a form that names the widget itself replaces it.
    setObjectName(QStringLiteral("KvMenu"));
}

KvMenu::~KvMenu() = default;

} // namespace RuRAV
