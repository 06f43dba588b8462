#pragma once
#include <memory>

#include <QObject>
#include <QPointer>

#include "kvpluginapi/IAbstractWidget.h"
#include "orvex/IObserver.h"
#include "setrix/CGeneralConfigParam.h"

namespace Orvex {
class CInterfaceSetManager;
}

namespace PyrandelUI {

class QPyrandelCtrl;
class CPyrandelSortFilterProxyModel;

// The client's handle on the module: names, texts and icons for its lists, and the monitor page, created on
// first request. Not itself a widget.
class CPyrandelWidget : public QObject, public KvPluginAPI::IAbstractWidget, public Orvex::IObserver
{
    Q_OBJECT
public:
    explicit CPyrandelWidget(Orvex::CInterfaceSetManager* pManager);
    ~CPyrandelWidget() override;

    std::string GetName() const override;
    QWidget* GetWidget() override;
    QString GetTitle() override;
    QIcon GetIcon() override;
    QString GetDescription() override;
    QString GetMenuText() override;
    QIcon GetMenuIcon() override;
    QString GetToolBarText() override;
    QIcon GetToolBarIcon() override;
    QVariant GetProperty(int nKey) override;
    bool OnNotify(int nType, const QVariant& value, ...) override;

    // May be called on a host thread: only hands general-configuration changes to the GUI thread.
    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override;

    // Teardown of the page in the client's order: leave the group manager, Uninit, delete; then the filter.
    void ReleasePage();

    QPyrandelCtrl* GetPage() const;
    CPyrandelSortFilterProxyModel* GetProxyModel() const { return m_pProxyModel; }

signals:
    void SignalUpdateBaseConfigState(std::shared_ptr<Setrix::CGeneralConfigParam> pParam);
    // Offered to host-side listeners; the module itself does not emit it.
    void SignalShowMsgBox(QString strType, QString strTaskTitle, QString strMethod);

public slots:
    void OnUpdateBaseConfigState(std::shared_ptr<Setrix::CGeneralConfigParam> pParam);

private:
    void InitPage();
    void CreateProxyModel();
    void UnregisterPageFromGroupManager();

    QPointer<QPyrandelCtrl> m_pPyrandelCtrl;
    Orvex::CInterfaceSetManager* m_pInterfaceSetManager;
    CPyrandelSortFilterProxyModel* m_pProxyModel = nullptr;
};

} // namespace PyrandelUI
