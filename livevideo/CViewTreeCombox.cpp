/*
 * Emits sgnShowPopup before the base box opens its list, so the owner can refill it first.
 */
#include "livevideo/CViewTreeCombox.h"

namespace Lvw {

CViewTreeCombox::CViewTreeCombox(QWidget* pParent)
    : RuRAV::KvComboBox(pParent)
{
}

CViewTreeCombox::~CViewTreeCombox() = default;

void CViewTreeCombox::showPopup()
{
    emit sgnShowPopup();
    RuRAV::KvComboBox::showPopup();
}

} // namespace Lvw
