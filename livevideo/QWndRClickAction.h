#pragma once
#include <QObject>

namespace Orvex {
class CInterfaceSetManager;
}

namespace Lvw {

// The right-click action of a play window: the grid's right click on a cell reaches DoAction, which decides
// what the click does (the live window shows its cell menu). A caller may hand a window its own action.
// GUI thread only.
class QWndRClickAction : public QObject
{
    Q_OBJECT
public:
    explicit QWndRClickAction(QObject* pParent = nullptr);
    ~QWndRClickAction() override;

    // The host service registry the action may use; the base keeps nothing.
    virtual void SetInterfaceSet(Orvex::CInterfaceSetManager* pManager);

public slots:
    // A right click on cell nWnd at (x, y) in the cell's surface. 0 when handled; negative otherwise.
    virtual int DoAction(int nWnd, int x, int y) = 0;
};

} // namespace Lvw
