// The module as the client sees it: loaded from libpyrandelui.so with QPluginLoader and driven through its
// interfaces in the client's calling order, against recording services.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QModelIndex>
#include <QPluginLoader>
#include <QPointer>
#include <QTreeView>
#include <QWidget>

#include "RecordingServices.h"
#include "kvpluginapi/IAbstractUI.h"
#include "kvpluginapi/IAbstractWidget.h"
#include "kvpluginapi/IClientLogicalPluginAPI.h"
#include "kvpluginapi/IClientUIPluginAPI.h"
#include "rurav/KvSingleton.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/TreeRoles.h"

namespace {

// The library is found through the PYRANDEL_BIN_DIR environment variable, which the test run has
// to set.
QString PluginPath()
{
    return qEnvironmentVariable("PYRANDEL_BIN_DIR") + "/libpyrandelui.so";
}

// Does nothing; only its address is handed to AddLogicalPlugin and RemoveLogicalPlugin.
class CLogicalPlugin : public KvPluginAPI::IClientLogicalPluginAPI
{
public:
    std::string GetPluginName() const override { return "logic"; }
    bool Initialize() override { return true; }
    void Uninitialize() override {}
};

// Builds an online channel whose code also serves as its id and name, so the play info can later
// be asked about PC1 and PC2 by code.
Quorin::ChannelInfo ThermalChannel(const std::string& strCode)
{
    Quorin::ChannelInfo channel;
    channel.strCode = channel.strChannelId = strCode;
    channel.strName = strCode;
    channel.nOnline = 1;
    channel.nKind = 1026;
    channel.nType = 1;
    return channel;
}

class PluginTest : public ::testing::Test
{
protected:
    // Device PD1 with channels PC1 and PC2 is added to the recording group service before loading,
    // so the page's tree has a device to find. A failed ASSERT ends SetUp, and gtest then skips
    // the test body.
    void SetUp() override
    {
        Quorin::DeviceInfo device;
        device.strCode = device.strDeviceId = "PD1";
        device.strName = "Gate";
        device.nType = 1;
        device.nOnline = 1;
        m_services.m_group.AddDevice(device, {ThermalChannel("PC1"), ThermalChannel("PC2")});

        m_pLoader = new QPluginLoader(PluginPath());
        m_pInstance = m_pLoader->instance();
        ASSERT_NE(m_pInstance, nullptr) << m_pLoader->errorString().toStdString();
        m_pPlugin = qobject_cast<KvPluginAPI::IClientUIPluginAPI*>(m_pInstance);
        ASSERT_NE(m_pPlugin, nullptr);
    }
    void TearDown() override
    {
        // The plugin object is process-wide; release what a test left and keep the library loaded.
        // Deleting the instance (not unloading the library) gives the next test a fresh plugin object.
        delete m_pInstance;
        delete m_pLoader;
    }

    // The journal in m_services records each service call as "service.Call:Class"; the ordering
    // checks compare against it.
    Fakes::CFakeServices m_services;
    QPluginLoader* m_pLoader = nullptr;
    QObject* m_pInstance = nullptr;
    KvPluginAPI::IClientUIPluginAPI* m_pPlugin = nullptr;
};

} // namespace

// Reads only the JSON metadata without creating an instance: the interface id, the class name and
// the single key "PyrandelUI".
TEST(PluginMetaData, NamesTheModule)
{
    QPluginLoader loader(PluginPath());
    const QJsonObject meta = loader.metaData();
    EXPECT_EQ(meta.value("IID").toString(), "org.qt-project.Qt.QStyleFactoryInterface");
    EXPECT_EQ(meta.value("className").toString(), "CPyrandelUIPlugin");
    EXPECT_EQ(meta.value("MetaData").toObject().value("Keys").toArray(), QJsonArray({"PyrandelUI"}));
}

TEST_F(PluginTest, AnswersItsNamesAndInterfaces)
{
    // qt_metacast must answer the class name and the client interface under both its C++ name and
    // its IID string. It returns the interface pointer, which need not equal the QObject address.
    // Any other name gives null.
    EXPECT_EQ(m_pInstance->qt_metacast("PyrandelUI::CPyrandelUIPlugin"), static_cast<void*>(m_pInstance));
    EXPECT_EQ(m_pInstance->qt_metacast("KvPluginAPI::IClientUIPluginAPI"), static_cast<void*>(m_pPlugin));
    EXPECT_EQ(m_pInstance->qt_metacast("com.KvPluginAPI.IClientUIPluginAPI(1.0)"), static_cast<void*>(m_pPlugin));
    EXPECT_EQ(m_pInstance->qt_metacast("Something::Else"), nullptr);
    EXPECT_EQ(m_pPlugin->GetPluginName(), "PyrandelUI");
    EXPECT_EQ(m_pPlugin->GetRightCode(), "400006");
    EXPECT_TRUE(m_pPlugin->Initialize());
}

// GetUI stays null until CreateUI. CreateWidget succeeds only once, and GetWidget matches only the
// exact, case-sensitive name.
TEST_F(PluginTest, CallingOrderOfTheClient)
{
    EXPECT_EQ(m_pPlugin->GetUI(), nullptr);
    m_pPlugin->CreateUI();
    KvPluginAPI::IAbstractUI* pUi = m_pPlugin->GetUI();
    ASSERT_NE(pUi, nullptr);

    KvPluginAPI::IAbstractWidget* pWidget = pUi->CreateWidget();
    ASSERT_NE(pWidget, nullptr);
    EXPECT_EQ(pUi->CreateWidget(), nullptr);
    EXPECT_EQ(pUi->GetWidget("PyrandelUI"), pWidget);
    EXPECT_EQ(pUi->GetWidget("pyrandelui"), nullptr);
    EXPECT_EQ(pUi->GetWidget("Pyrandel"), nullptr);

    // dynamic_cast reaches the QObject behind the interface; qt_metacast then checks its class,
    // its interface and the observer interface.
    QObject* pWidgetObject = dynamic_cast<QObject*>(pWidget);
    ASSERT_NE(pWidgetObject, nullptr);
    EXPECT_NE(pWidgetObject->qt_metacast("PyrandelUI::CPyrandelWidget"), nullptr);
    EXPECT_EQ(pWidgetObject->qt_metacast("KvPluginAPI::IAbstractWidget"), static_cast<void*>(pWidget));
    EXPECT_NE(pWidgetObject->qt_metacast("Orvex::IObserver"), nullptr);
    EXPECT_EQ(pWidget->GetName(), "PyrandelUI");
    EXPECT_EQ(pWidget->GetTitle(), "Pyrandel");
    EXPECT_EQ(pWidget->GetDescription(), "PyrandelDetail");
    EXPECT_FALSE(pWidget->GetIcon().isNull());
    EXPECT_FALSE(pWidget->GetToolBarIcon().isNull());
    EXPECT_FALSE(pWidget->GetProperty(1).isValid());

    // Asking again returns the same page, and the journal check below shows the repeated request
    // made no second registration.
    QWidget* pPage = pWidget->GetWidget();
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->objectName(), "QPyrandelCtrl");
    EXPECT_EQ(pWidget->GetWidget(), pPage);
    // Initialised once: one registration with each service however often the client asks. The live window
    // follows the login's rights on its own (a change of rights reaches its cells' toolbars).
    const std::vector<std::string> expected = {
        "baseconfig.Register:PyrandelUI::CPyrandelWidget", "login.Register:PyrandelUI::QPyrandelCtrl",
        "group.Register:PyrandelUI::QPyrandelCtrl", "login.Register:Lvw::CRightsWatch"};
    EXPECT_EQ(m_services.m_journal.EntriesStartingWith({"baseconfig.Register", "login.", "group.Register:PyrandelUI"}),
              expected);
}

// Without the device-function service the widget gives no page, and the page's login and group
// registrations never happen.
TEST_F(PluginTest, WithoutDeviceFunctionServiceThePageIsNotInitialised)
{
    m_services.WithoutDeviceFunctionManager();
    m_pPlugin->CreateUI();
    KvPluginAPI::IAbstractWidget* pWidget = m_pPlugin->GetUI()->CreateWidget();
    EXPECT_EQ(pWidget->GetWidget(), nullptr);
    EXPECT_EQ(m_services.m_journal.IndexOf("login.Register:PyrandelUI::QPyrandelCtrl"), -1);
    EXPECT_EQ(m_services.m_journal.IndexOf("group.Register:PyrandelUI::QPyrandelCtrl"), -1);
}

TEST_F(PluginTest, HidingThePageClosesItsVideoOnlyForItsOwnName)
{
    // The play info is a process-wide singleton, so the previews the page opens can be checked
    // here.
    Velmo::CGlobalPlayInfo& playInfo = RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance();
    m_pPlugin->CreateUI();
    KvPluginAPI::IAbstractWidget* pWidget = m_pPlugin->GetUI()->CreateWidget();
    QWidget* pPage = pWidget->GetWidget();
    ASSERT_NE(pPage, nullptr);

    // Open the device's channels the way an operator does: a double-click in the tree.
    QTreeView* pView = pPage->findChild<QTreeView*>();
    ASSERT_NE(pView, nullptr);
    // Searches the whole tree, from its first index, for the first item whose device-code role is
    // PD1.
    const QModelIndexList listHit = pView->model()->match(pView->model()->index(0, 0), Velmo::TreeRole_DeviceCode,
                                                          "PD1", 1, Qt::MatchRecursive);
    ASSERT_FALSE(listHit.isEmpty());
    // invokeMethod calls the double-click handler by name, so it must stay reachable through the
    // meta-object with a QModelIndex argument.
    ASSERT_TRUE(QMetaObject::invokeMethod(pPage, "OnTreeDoubleClicked", Q_ARG(QModelIndex, listHit.first())));
    // The streams' results come from the players' threads; the cells count once their streams are obtained.
    QElapsedTimer timer;
    // Waits at most 10 seconds, handling events in 20 ms slices, until both previews count as
    // running; the ASSERTs below then report a timeout.
    timer.start();
    while (!(playInfo.IsRunningPreview("PC1", 1) && playInfo.IsRunningPreview("PC2", 1)) && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(playInfo.IsRunningPreview("PC1", 1));
    ASSERT_TRUE(playInfo.IsRunningPreview("PC2", 1));

    // Only code 0 with the exact name "PyrandelUI" closes the page's previews; the lower-case name
    // and code 1 leave PC1 running. OnNotify returns false in all three calls.
    EXPECT_FALSE(pWidget->OnNotify(0, QVariant("pyrandelui")));
    EXPECT_TRUE(playInfo.IsRunningPreview("PC1", 1));
    EXPECT_FALSE(pWidget->OnNotify(1, QVariant("PyrandelUI")));
    EXPECT_TRUE(playInfo.IsRunningPreview("PC1", 1));
    EXPECT_FALSE(pWidget->OnNotify(0, QVariant("PyrandelUI")));
    EXPECT_FALSE(playInfo.IsRunningPreview("PC1", 1));
    EXPECT_FALSE(playInfo.IsRunningPreview("PC2", 1));
}

TEST_F(PluginTest, ReleaseTearsDownInOrder)
{
    m_pPlugin->CreateUI();
    KvPluginAPI::IAbstractWidget* pWidget = m_pPlugin->GetUI()->CreateWidget();
    QPointer<QWidget> pPage = pWidget->GetWidget();
    ASSERT_FALSE(pPage.isNull());
    // The page's destroyed signal is written into the journal, so its deletion can be placed among
    // the unregistrations. The journal is then cleared so that only teardown entries remain.
    QObject::connect(pPage.data(), &QObject::destroyed, [this] { m_services.m_journal.Add("page.destroyed"); });
    m_services.m_journal.Clear();

    // After ReleaseUI the page is already deleted and GetUI is null. Group goes first, then the
    // rights watch and the page's login registration, then the page itself, and baseconfig last.
    m_pPlugin->ReleaseUI();
    EXPECT_TRUE(pPage.isNull());
    EXPECT_EQ(m_pPlugin->GetUI(), nullptr);
    const std::vector<std::string> expected = {"group.UnRegister:PyrandelUI::QPyrandelCtrl",
                                               "login.UnRegister:Lvw::CRightsWatch",
                                               "login.UnRegister:PyrandelUI::QPyrandelCtrl", "page.destroyed",
                                               "baseconfig.UnRegister:PyrandelUI::CPyrandelWidget"};
    EXPECT_EQ(m_services.m_journal.EntriesStartingWith(
                  {"group.UnRegister:PyrandelUI", "login.", "page.", "baseconfig.UnRegister"}),
              expected);

    CLogicalPlugin logical;
    // After release, removing a logical plugin reports false.
    EXPECT_FALSE(m_pPlugin->RemoveLogicalPlugin(&logical));
}

TEST_F(PluginTest, LogicalPluginsAreForwarded)
{
    CLogicalPlugin logical;
    m_pPlugin->CreateUI();
    // A plugin added after CreateUI can be removed once; the second removal returns false.
    EXPECT_TRUE(m_pPlugin->AddLogicalPlugin(&logical));
    EXPECT_TRUE(m_pPlugin->RemoveLogicalPlugin(&logical));
    EXPECT_FALSE(m_pPlugin->RemoveLogicalPlugin(&logical));
}
