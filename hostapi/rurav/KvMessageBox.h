#pragma once
#include <QDialogButtonBox>
#include <QString>

class QWidget;

namespace RuRAV {

class KvMessageBox
{
public:
    // Modal information box in the client's look; returns the button pressed.
    static int ShowInformation(QWidget* pParent, const QString& strTitle, const QString& strText,
                               QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok);
};

} // namespace RuRAV
