#pragma once
#include "rurav/KvComboBox.h"

namespace Lvw {

// The save-view dialog's folder box: announces each opening of its list (sgnShowPopup) before the list
// opens, so that the owner can refill it with the folders of the moment.
// Thread: GUI thread.
class CViewTreeCombox : public RuRAV::KvComboBox
{
    Q_OBJECT
public:
    explicit CViewTreeCombox(QWidget* pParent = nullptr);
    ~CViewTreeCombox() override;

    void showPopup() override;

signals:
    void sgnShowPopup();
};

} // namespace Lvw
