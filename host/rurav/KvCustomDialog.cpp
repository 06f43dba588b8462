/*
 * A KvDialog that differs only by the default object name the skin addresses.
 */
#include "rurav/KvCustomDialog.h"

namespace RuRAV {

KvCustomDialog::KvCustomDialog(QDialogButtonBox::StandardButtons buttons, QWidget* pParent, int nDialogFlag)
    : KvDialog(buttons, pParent, nDialogFlag)
{
    setObjectName(QStringLiteral("KvCustomDialog"));
}

KvCustomDialog::~KvCustomDialog() = default;

} // namespace RuRAV
