/*
 * Frameless dialog kit: a styled title bar with a label and close button, a central widget that
 * callers fill, and an optional row of standard buttons. The constructor builds the title bar,
 * central widget and button bar in that order, then applies the kit style sheet to the dialog and
 * its frame parts. A button box click records the standard button, emits signals, and accepts or
 * rejects by the button's role unless DialogFlag_ManualButtons is set. Dragging the title bar
 * moves the window through an event filter.
 */
#include "rurav/KvDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "velmo/VelmoSkin.h"

namespace RuRAV {

namespace {
constexpr int kTitleBarHeight = 32;
constexpr int kCloseButtonSize = 24;

// Gives an empty string when no sheet is loaded, and the constructor then skips styling.
QString LoadKitSheet()
{
    QString strSheet;
    Velmo::loadStyleSheet(Velmo::GetSkinPath(QStringLiteral("Common"), QStringLiteral("KvDialog.qss")), strSheet);
    return strSheet;
}
} // namespace

// With no system frame, the title bar and its drag handling below stand in for it.
KvDialog::KvDialog(QDialogButtonBox::StandardButtons buttons, QWidget* pParent, int nDialogFlag)
    : QDialog(pParent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_nDialogFlag(nDialogFlag)
{
    setObjectName(QStringLiteral("KvDialog"));

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);

    // Order sets the vertical layout: title bar first, then the central widget taking all spare
    // height through stretch 1, then BuildButtonBar appends to layout(), which must already be
    // pLayout.
    BuildTitleBar();
    pLayout->addWidget(m_pTitleBar);

    m_pCentralWidget = new QWidget(this);
    m_pCentralWidget->setObjectName(QStringLiteral("KvDialogCentral"));
    pLayout->addWidget(m_pCentralWidget, 1);

    BuildButtonBar(buttons);

    // The frame parts carry the kit sheet themselves, so a dialog that sets its own sheet restyles its
    // content without losing the frame's look.
    const QString strSheet = LoadKitSheet();
    if (!strSheet.isEmpty()) {
        setStyleSheet(strSheet);
        m_pTitleBar->setStyleSheet(strSheet);
        if (m_pButtonBox)
            m_pButtonBox->parentWidget()->setStyleSheet(strSheet);
    }
}

KvDialog::~KvDialog() = default;

void KvDialog::BuildTitleBar()
{
    m_pTitleBar = new QWidget(this);
    m_pTitleBar->setObjectName(QStringLiteral("KvDialogTitleBar"));
    m_pTitleBar->setAttribute(Qt::WA_StyledBackground);
    m_pTitleBar->setFixedHeight(kTitleBarHeight);
    // Routes the title bar's mouse events through eventFilter to HandleTitleBarMouse.
    m_pTitleBar->installEventFilter(this);

    auto* pLayout = new QHBoxLayout(m_pTitleBar);
    pLayout->setContentsMargins(10, 0, 4, 0);
    pLayout->setSpacing(4);

    m_pTitleLabel = new QLabel(m_pTitleBar);
    m_pTitleLabel->setObjectName(QStringLiteral("KvDialogTitle"));
    pLayout->addWidget(m_pTitleLabel, 1);

    m_pCloseButton = new QPushButton(m_pTitleBar);
    m_pCloseButton->setObjectName(QStringLiteral("KvDialogCloseBtn"));
    m_pCloseButton->setFixedSize(kCloseButtonSize, kCloseButtonSize);
    // Clicking close never takes keyboard focus from the dialog's content.
    m_pCloseButton->setFocusPolicy(Qt::NoFocus);
    m_pCloseButton->setToolTip(tr("Close"));
    pLayout->addWidget(m_pCloseButton);

    // Through the virtual slot, so that a dialog's own close handling replaces the default reject().
    connect(m_pCloseButton, &QPushButton::clicked, this, [this]() { OnCloseBtmClicked(); });
}

void KvDialog::BuildButtonBar(QDialogButtonBox::StandardButtons buttons)
{
    // With no buttons there is no bar, m_pButtonBox stays null and GetButton returns null.
    if (buttons == QDialogButtonBox::NoButton)
        return;

    auto* pBar = new QWidget(this);
    pBar->setObjectName(QStringLiteral("KvDialogButtonBar"));
    pBar->setAttribute(Qt::WA_StyledBackground);
    auto* pLayout = new QHBoxLayout(pBar);
    pLayout->setContentsMargins(10, 8, 10, 10);

    m_pButtonBox = new QDialogButtonBox(buttons, pBar);
    m_pButtonBox->setObjectName(QStringLiteral("KvDialogButtonBox"));
    pLayout->addWidget(m_pButtonBox);
    // layout() is the constructor's vertical layout, so the bar lands below the central widget.
    layout()->addWidget(pBar);

    connect(m_pButtonBox, &QDialogButtonBox::clicked, this, &KvDialog::OnButtonBoxClicked);
}

void KvDialog::SetTitle(const QString& strTitle)
{
    m_pTitleLabel->setText(strTitle);
    // Also the window title, so the frameless window still carries it for the system.
    setWindowTitle(strTitle);
}

QString KvDialog::GetTitle() const
{
    return m_pTitleLabel->text();
}

QWidget* KvDialog::GetCentralWidget() const
{
    return m_pCentralWidget;
}

void KvDialog::SetButtonEnable(QDialogButtonBox::StandardButton button, bool bEnable)
{
    if (QPushButton* pButton = GetButton(button))
        pButton->setEnabled(bEnable);
}

QPushButton* KvDialog::GetButton(QDialogButtonBox::StandardButton button) const
{
    return m_pButtonBox ? m_pButtonBox->button(button) : nullptr;
}

QDialogButtonBox::StandardButton KvDialog::GetClickedButton() const
{
    // Set by OnButtonBoxClicked; closing through the title bar button leaves it unchanged.
    return m_eClickedButton;
}

QWidget* KvDialog::GetTitleBar() const
{
    return m_pTitleBar;
}

QPushButton* KvDialog::GetCloseButton() const
{
    return m_pCloseButton;
}

void KvDialog::OnCloseBtmClicked()
{
    reject();
}

void KvDialog::OnButtonBoxClicked(QAbstractButton* pButton)
{
    // Stored before the signals go out, so their slots can already read GetClickedButton.
    m_eClickedButton = m_pButtonBox->standardButton(pButton);
    emit SignalButtonClicked(m_eClickedButton);

    // With DialogFlag_ManualButtons only the signals are emitted and the dialog stays open;
    // otherwise, for example, Ok has AcceptRole and gives SignalOkButtonClicked and then accept().
    const bool bManual = (m_nDialogFlag & DialogFlag_ManualButtons) != 0;
    switch (m_pButtonBox->buttonRole(pButton)) {
    case QDialogButtonBox::AcceptRole:
    case QDialogButtonBox::YesRole:
    case QDialogButtonBox::ApplyRole:
        emit SignalOkButtonClicked();
        if (!bManual)
            accept();
        break;
    case QDialogButtonBox::RejectRole:
    case QDialogButtonBox::NoRole:
    case QDialogButtonBox::DestructiveRole:
        emit SignalCancelButtonClicked();
        if (!bManual)
            reject();
        break;
    default:
        // Help, reset and the like only report.
        break;
    }
}

void KvDialog::mousePressEvent(QMouseEvent* pEvent)
{
    // Plain pass-through; dragging is handled on the title bar instead.
    QDialog::mousePressEvent(pEvent);
}

void KvDialog::mouseMoveEvent(QMouseEvent* pEvent)
{
    QDialog::mouseMoveEvent(pEvent);
}

void KvDialog::mouseReleaseEvent(QMouseEvent* pEvent)
{
    QDialog::mouseReleaseEvent(pEvent);
}

bool KvDialog::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Dragging is handled on the title bar itself, so a dialog that swallows presses on its body (an
    // override of mousePressEvent) can still be moved by its title.
    if (pWatched == m_pTitleBar && HandleTitleBarMouse(pEvent))
        return true;
    return QDialog::eventFilter(pWatched, pEvent);
}

// A left press stores the cursor's offset from the frame's top-left, and each move keeps it: frame
// at (100,100), press at (130,110) gives offset (30,10), and a cursor at (200,150) moves the frame
// to (170,140).
bool KvDialog::HandleTitleBarMouse(QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress: {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        // Other buttons are not consumed and reach the title bar as usual.
        if (pMouse->button() != Qt::LeftButton)
            return false;
        m_bDragging = true;
        m_ptDragOffset = pMouse->globalPos() - frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_bDragging)
            return false;
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        move(pMouse->globalPos() - m_ptDragOffset);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // A move or release with no drag in progress is left for normal handling.
        if (!m_bDragging)
            return false;
        m_bDragging = false;
        return true;
    }
    default: return false;
    }
}

} // namespace RuRAV
