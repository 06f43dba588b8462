/*
 * Gives the abstract right-click action a parent-owned constructor, a default destructor, and a
 * SetInterfaceSet that ignores its argument.
 */
#include "livevideo/QWndRClickAction.h"

namespace Lvw {

QWndRClickAction::QWndRClickAction(QObject* pParent)
    : QObject(pParent)
{
}

QWndRClickAction::~QWndRClickAction() = default;

void QWndRClickAction::SetInterfaceSet(Orvex::CInterfaceSetManager* /*pManager*/) {}

} // namespace Lvw
