#pragma once
#include <string>

#include <QIcon>
#include <QString>
#include <QVariant>

class QWidget;

namespace KvPluginAPI {

// The client's handle on one page of a module. Slot order is part of the contract.
class IAbstractWidget
{
public:
    virtual ~IAbstractWidget() = default;       // slot 0
    virtual std::string GetName() const = 0;    // slot 1
    virtual QWidget* GetWidget() = 0;           // slot 2
    virtual QString GetTitle() = 0;             // slot 3
    virtual QIcon GetIcon() = 0;                // slot 4
    virtual QString GetDescription() = 0;       // slot 5
    virtual QString GetMenuText() = 0;          // slot 6
    virtual QIcon GetMenuIcon() = 0;            // slot 7
    virtual QString GetToolBarText() = 0;       // slot 8
    virtual QIcon GetToolBarIcon() = 0;         // slot 9
    virtual QVariant GetProperty(int nKey) = 0; // slot 10
    // nType 0: the client hides the page named by value; 1: shows it. Only the first two arguments count.
    virtual bool OnNotify(int nType, const QVariant& value, ...) = 0; // slot 11
};

} // namespace KvPluginAPI
