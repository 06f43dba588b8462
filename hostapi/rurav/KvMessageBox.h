#pragma once
#include <QDialogButtonBox>
#include <QString>

class QWidget;

namespace RuRAV {

class KvMessageBox
{
public:
    // Modal information box in the client's look; returns the standard button pressed, or
    // QDialogButtonBox::NoButton (0) when the box was closed by its title bar or Escape. The client's
    // dialogs ask "OK or cancel" with the values 1024 and 8192; the 8192 button is therefore labelled
    // "Cancel" (QDialogButtonBox::Cancel may be passed as well).
    static int ShowInformation(QWidget* pParent, const QString& strTitle, const QString& strText,
                               QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok);

    // The kit's cancel answer (see ShowInformation).
    static constexpr int Button_KitCancel = 0x2000;
};

} // namespace RuRAV
