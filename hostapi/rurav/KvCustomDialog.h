#pragma once
#include "rurav/KvDialog.h"

namespace RuRAV {

// A KvDialog whose central area is entirely the caller's.
class KvCustomDialog : public KvDialog
{
    Q_OBJECT
public:
    KvCustomDialog(QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::NoButton, QWidget* pParent = nullptr,
                   int nDialogFlag = 0);
    ~KvCustomDialog() override;
};

} // namespace RuRAV
