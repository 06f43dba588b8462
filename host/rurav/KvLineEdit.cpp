#include "rurav/KvLineEdit.h"

#include <QStyle>

namespace RuRAV {

KvLineEdit::KvLineEdit(QWidget* pParent)
    : QLineEdit(pParent)
{
    setObjectName(QStringLiteral("KvLineEdit"));
}

KvLineEdit::~KvLineEdit() = default;

void KvLineEdit::setErrorState(bool bError)
{
    if (m_bErrorState == bError)
        return;
    m_bErrorState = bError;
    // Style sheets select on [errorState="true"]; property selectors are only re-evaluated on a re-polish.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

bool KvLineEdit::errorState() const
{
    return m_bErrorState;
}

} // namespace RuRAV
