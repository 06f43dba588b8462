#pragma once
#include <QDialog>
#include <QDialogButtonBox>

class QAbstractButton;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace RuRAV {

// The client's dialog frame: a frameless window with a title bar (title and close button; dragging the bar
// moves the dialog), a central area the dialog fills with its own form, and an optional row of standard
// buttons. An accepting button (OK, Yes, Save, ...) emits SignalOkButtonClicked, a rejecting one (Cancel, No,
// Close, ...) SignalCancelButtonClicked; without DialogFlag_ManualButtons the dialog then accepts or rejects
// by itself, with it the dialog only reports and the owner decides (validation before accept()).
// The frame keeps the kit's look: a style sheet set on the dialog styles the central area and background.
class KvDialog : public QDialog
{
    Q_OBJECT
public:
    enum DialogFlag
    {
        DialogFlag_None = 0,
        DialogFlag_ManualButtons = 1,
    };

    KvDialog(QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::NoButton, QWidget* pParent = nullptr,
             int nDialogFlag = 0);
    ~KvDialog() override;

    void SetTitle(const QString& strTitle);
    QString GetTitle() const;
    QWidget* GetCentralWidget() const;
    void SetButtonEnable(QDialogButtonBox::StandardButton button, bool bEnable);
    QPushButton* GetButton(QDialogButtonBox::StandardButton button) const;
    // The standard button that ended or last answered the dialog; NoButton when none was pressed.
    QDialogButtonBox::StandardButton GetClickedButton() const;
    QWidget* GetTitleBar() const;
    QPushButton* GetCloseButton() const;

signals:
    void SignalOkButtonClicked();
    void SignalCancelButtonClicked();
    void SignalButtonClicked(QDialogButtonBox::StandardButton button);

public slots:
    // The title bar's close button.
    virtual void OnCloseBtmClicked();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private slots:
    void OnButtonBoxClicked(QAbstractButton* pButton);

private:
    void BuildTitleBar();
    void BuildButtonBar(QDialogButtonBox::StandardButtons buttons);
    bool HandleTitleBarMouse(QEvent* pEvent);

    QWidget* m_pTitleBar = nullptr;
    QLabel* m_pTitleLabel = nullptr;
    QPushButton* m_pCloseButton = nullptr;
    QWidget* m_pCentralWidget = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;
    QPoint m_ptDragOffset;
    bool m_bDragging = false;
    int m_nDialogFlag = DialogFlag_None;
    QDialogButtonBox::StandardButton m_eClickedButton = QDialogButtonBox::NoButton;
};

} // namespace RuRAV
