#pragma once
#include <string>

namespace KvPluginAPI {

class IAbstractWidget;

// UI factory of a module. Slot order is part of the contract.
class IAbstractUI
{
public:
    virtual ~IAbstractUI() = default;                                   // slot 0
    virtual IAbstractWidget* CreateWidget() = 0;                        // slot 1
    virtual IAbstractWidget* GetWidget(const std::string& strName) = 0; // slot 2
};

} // namespace KvPluginAPI
