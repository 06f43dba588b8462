/*
 * Shows a modal information box: a KvDialog with the given title and buttons, a skin icon and
 * word-wrapped plain text. It blocks in exec() and returns the standard button clicked in the
 * button box as an int.
 */
#include "rurav/KvMessageBox.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "rurav/KvDialog.h"
#include "velmo/VelmoSkin.h"

namespace RuRAV {

namespace {
constexpr int kMinimumWidth = 360;
constexpr int kIconSize = 32;

// Uses the class's translation context, so these strings translate as the class's own.
QString Tr(const char* pText)
{
    return QCoreApplication::translate("RuRAV::KvMessageBox", pText);
}

void FillBody(KvDialog& dialog, const QString& strText)
{
    QWidget* pCentral = dialog.GetCentralWidget();
    auto* pLayout = new QHBoxLayout(pCentral);
    pLayout->setContentsMargins(20, 16, 20, 8);
    pLayout->setSpacing(14);

    auto* pIcon = new QLabel(pCentral);
    pIcon->setObjectName(QStringLiteral("KvMessageBoxIcon"));
    const QPixmap pixmap(Velmo::GetSkinPath(QStringLiteral("Common"), QStringLiteral("msgbox_info.png")));
    // When the icon is missing the label stays empty but keeps its place beside the text.
    if (!pixmap.isNull())
        pIcon->setPixmap(pixmap.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pIcon->setAlignment(Qt::AlignTop);
    pLayout->addWidget(pIcon);

    auto* pText = new QLabel(strText, pCentral);
    pText->setObjectName(QStringLiteral("KvMessageBoxText"));
    pText->setWordWrap(true);
    pText->setTextFormat(Qt::PlainText); // texts may carry names from the platform
    pLayout->addWidget(pText, 1);
}
} // namespace

int KvMessageBox::ShowInformation(QWidget* pParent, const QString& strTitle, const QString& strText,
                                  QDialogButtonBox::StandardButtons buttons)
{
    KvDialog dialog(buttons, pParent);
    dialog.setObjectName(QStringLiteral("KvMessageBox"));
    dialog.SetTitle(strTitle);
    dialog.setMinimumWidth(kMinimumWidth);
    FillBody(dialog, strText);

    // Only when the dialog has this button is its text replaced with the translated "Cancel".
    if (QPushButton* pKitCancel = dialog.GetButton(static_cast<QDialogButtonBox::StandardButton>(Button_KitCancel)))
        pKitCancel->setText(Tr("Cancel"));

    dialog.exec();
    // The last button box click; closing through the title bar's button does not set it.
    return static_cast<int>(dialog.GetClickedButton());
}

} // namespace RuRAV
