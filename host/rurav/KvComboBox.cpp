#include "rurav/KvComboBox.h"

#include <QStyledItemDelegate>

namespace RuRAV {

KvComboBox::KvComboBox(QWidget* pParent)
    : QComboBox(pParent)
{
    // Default name the skin addresses; a form that names the widget itself replaces it.
    setObjectName(QStringLiteral("KvComboBox"));
    // Style sheets reach the drop-down list only through a styled delegate.
    setItemDelegate(new QStyledItemDelegate(this));
}

KvComboBox::~KvComboBox() = default;

} // namespace RuRAV
