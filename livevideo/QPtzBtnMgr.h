#pragma once
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QPushButton;
class QWidget;

namespace Lvw {

// The eight PTZ direction buttons laid over a cell of the live window. Pressing a button reports its
// direction code (0 up, 1 down, 2 left, 3 right, 4 left up, 5 left down, 6 right up, 7 right down) with
// status 1, releasing it with status 2, through OnPtzBtnClick.
//
// The buttons are children of the parent widget (SetParentWidget) and are made by InitButtons, hidden. The
// list holds them in the order left up, up, right up, left, right, left down, down, right down.
// GUI thread only.
class QPtzBtnMgr : public QObject
{
    Q_OBJECT
public:
    // Direction codes of the buttons.
    enum EDirection
    {
        Up = 0,
        Down,
        Left,
        Right,
        LeftUp,
        LeftDown,
        RightUp,
        RightDown
    };
    enum EStatus
    {
        Pressed = 1,
        Released = 2
    };

    explicit QPtzBtnMgr(QObject* pParent = nullptr);
    ~QPtzBtnMgr() override;

    // The widget the buttons are made in; a null widget is ignored.
    void SetParentWidget(QWidget* pWidget);
    QWidget* GetParentWidget() const { return m_pParentWidget; }
    // Makes the eight buttons (once), named, wired and hidden. Returns 0.
    int InitButtons();
    // true: raises and shows every hidden button; false: hides every visible one.
    void ShowButtons(bool bShow);
    // Places the buttons on the border of rcWnd starting at ptOrigin.
    virtual void MoveButtons(const QRect& rcWnd, const QPoint& ptOrigin);

    const QList<QPushButton*>& Buttons() const { return m_listButtons; }
    bool IsShown() const;

signals:
    void OnPtzBtnClick(int nCmd, int nStatus);

public slots:
    void OnClickLeftPressed();
    void OnClickLeftReleased();
    void OnClickUpPressed();
    void OnClickUpReleased();
    void OnClickRightupPressed();
    void OnClickRightupReleased();
    void OnClickLeftUpPressed();
    void OnClickLeftUpReleased();
    void OnClickRightPressed();
    void OnClickRightReleased();
    void OnClickLeftdownPressed();
    void OnClickLeftdownReleased();
    void OnClickDownPressed();
    void OnClickDownReleased();
    void OnClickRightdownPressed();
    void OnClickRightdownReleased();

private:
    QList<QPushButton*> m_listButtons;
    QPointer<QWidget> m_pParentWidget;
};

} // namespace Lvw
