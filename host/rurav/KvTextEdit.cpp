#include "rurav/KvTextEdit.h"

namespace RuRAV {

KvTextEdit::KvTextEdit(QWidget* pParent)
    : QTextEdit(pParent)
{
    // Default name the skin addresses; a form that names the widget itself replaces it.
    setObjectName(QStringLiteral("KvTextEdit"));
}

KvTextEdit::~KvTextEdit() = default;

} // namespace RuRAV
