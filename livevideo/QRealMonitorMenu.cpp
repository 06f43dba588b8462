/*
 * Builds the live window's right-click menu for one cell. BuildMenu reads the cell's facts through
 * CLiveMenuFactsReader, turns them into entries with CLiveMenuModel::Build, clears the previous
 * build and renders the entries recursively into actions and submenus. The fisheye show-mode popup
 * and the split-trace popup are made once and kept across builds, and each build only re-checks
 * them. Their choices leave as sgnModelChanged and SignalSplitModelChanged, and hiding either
 * popup hides the whole menu. The construction switches and the managers from SetInterfaceSet feed
 * the facts reader.
 */
#include "livevideo/QRealMonitorMenu.h"

#include <algorithm>

#include <QCoreApplication>

#include "idrel/CUserManagerExternal.h"
#include "livevideo/CSplitTraceMenuDlg.h"
#include "livevideo/QRealMonitorWnd.h"
#include "orvex/CGlobalDataCenter.h"
#include "orvex/CInterfaceSetManager.h"
#include "velmo/QFishEyeShowModelDlg.h"
#include "velmo/VelmoSkin.h"

namespace Lvw {

namespace {

const char* const kSkinFolder = "QPlayerWnd";
const char* const kTextContext = "Lvw::QRealMonitorMenu";
// The host's fisheye popup is given one blank entry when made, so it has a size before its modes are set.
const int kFishPopupBlanks = 25;

// When no translation is found, translate returns the source text, so the untranslated text shows.
QString EntryText(const LiveMenuEntry_t& entry)
{
    if (entry.bLiteral)
        return entry.strText;
    return QCoreApplication::translate(kTextContext, entry.strText.toUtf8().constData());
}

QIcon EntryIcon(const LiveMenuEntry_t& entry)
{
    if (entry.strIcon.isEmpty())
        return QIcon();
    // The icon file name is appended to the skin folder's path.
    return QIcon(Velmo::GetSkinPath(kSkinFolder, QString()) + entry.strIcon);
}

void Describe(QAction* pAction, const LiveMenuEntry_t& entry)
{
    // An entry with a negative id gets no data, so QRMRClickAction::Dispatch finds no integer and
    // runs nothing for it.
    if (entry.nId >= 0)
        pAction->setData(entry.nId);
    if (!entry.strObjectName.isEmpty())
        pAction->setObjectName(entry.strObjectName);
    if (!entry.strIcon.isEmpty())
        pAction->setIcon(EntryIcon(entry));
    pAction->setCheckable(entry.bCheckable);
    pAction->setChecked(entry.bChecked);
    pAction->setEnabled(entry.bEnabled);
}

bool IsIllegalEntryClient(int nClientType)
{
    // Client types 11 through 18 set the switch, and 19 does not.
    return nClientType >= 11 && nClientType < 19;
}

} // namespace

QRealMonitorMenu::QRealMonitorMenu(QWidget* pParent, bool bAlarmWndEntry, bool bEmbedded)
    : RuRAV::KvMenu(pParent)
{
    m_switches.bAlarmWndEntry = bAlarmWndEntry;
    m_switches.bEmbedded = bEmbedded;
    // The client type is read once, when the menu is made.
    m_switches.bIllegalEntry = IsIllegalEntryClient(
        Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance().GetClientType());
}

QRealMonitorMenu::~QRealMonitorMenu() = default;

void QRealMonitorMenu::SetInterfaceSet(Orvex::CInterfaceSetManager* pManager)
{
    // A null manager clears both links; each step of the chain is checked for null.
    m_pGroupManager = pManager ? pManager->GetGroupManagerExternal() : nullptr;
    Idrel::CUserManagerExternal* pUsers = pManager ? pManager->GetUserManagerExternal() : nullptr;
    m_pLoginManager = pUsers ? pUsers->GetLoginManager() : nullptr;
}

void QRealMonitorMenu::InitStyle()
{
    // The name is set first because the style sheet's file name is taken from objectName().
    setObjectName("QRealMonitorMenu");
    QString strStyle;
    // Applied again only when the skin's sheet changed: restyling re-polishes every entry.
    if (Velmo::loadStyleSheet(Velmo::GetSkinPath(kSkinFolder, objectName() + ".qss"), strStyle)
        && strStyle != styleSheet())
        setStyleSheet(strStyle);
}

int QRealMonitorMenu::BuildMenu(int nWnd, QRealMonitorWnd* pWnd)
{
    // On failure the previous build stays in place; DoAction still shows the menu.
    if (pWnd == nullptr)
        return -1;
    LiveMenuFacts_t facts;
    if (CLiveMenuFactsReader::Read(*pWnd, nWnd, m_pGroupManager, m_pLoginManager, m_switches, facts) != 0)
        return -1;
    std::vector<LiveMenuEntry_t> vecEntry = CLiveMenuModel::Build(facts);
    // Clearing comes only after the facts were read, so a failed read never leaves an empty menu.
    ClearEntries();
    const bool bFishPopup = std::any_of(vecEntry.begin(), vecEntry.end(), [](const LiveMenuEntry_t& entry) {
        return entry.eKind == LiveMenuEntry_t::Kind_FishDisplayPopup;
    });
    // Without a matching entry, the kept popup is neither updated nor added.
    QMenu* pFishPopup = bFishPopup ? FishShowPopup(facts.nFishMountMode, facts.nFishShowMode) : nullptr;
    const bool bSplitPopup = std::any_of(vecEntry.begin(), vecEntry.end(), [](const LiveMenuEntry_t& entry) {
        return entry.eKind == LiveMenuEntry_t::Kind_SplitTracePopup;
    });
    QMenu* pSplitPopup = bSplitPopup ? SplitTracePopup(facts.nScreenMode) : nullptr;
    Render(this, vecEntry, pFishPopup, pSplitPopup);
    m_lastFacts = facts;
    m_vecLastEntries = std::move(vecEntry);
    return 0;
}

void QRealMonitorMenu::ClearEntries()
{
    // The submenus of the last build go with their entries; the kept popup stays.
    const QList<QMenu*> listSub = findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    // The list is taken before clear(), which removes actions but leaves the submenu objects as
    // children. Nested submenus are children of their parent submenu, so they are deleted with it.
    clear();
    for (QMenu* pSub : listSub)
        if (pSub != m_pFishShowPopup && pSub != m_pSplitTracePopup)
            delete pSub;
}

QMenu* QRealMonitorMenu::FishShowPopup(int nMountMode, int nShowMode)
{
    // The cast is null when the kept popup was deleted (the QPointer clears) or is not of this
    // type, and then a new one is made.
    auto* pPopup = qobject_cast<Velmo::QFishEyeShowModelDlg*>(m_pFishShowPopup.data());
    if (pPopup == nullptr) {
        pPopup = new Velmo::QFishEyeShowModelDlg(this);
        QAction* pBlank = pPopup->addAction(QString(kFishPopupBlanks, QLatin1Char(' ')));
        pBlank->setEnabled(false);
        m_pFishShowPopup = pPopup;
    }
    // The entries follow the mount; the cell's layout is the checked one.
    pPopup->SetShowModel(nMountMode);
    pPopup->SetItemCheckState(nShowMode, true);
    // This runs on every build, and UniqueConnection keeps a single connection so each choice
    // emits sgnModelChanged once.
    connect(pPopup, &Velmo::QFishEyeShowModelDlg::sgnModelChanged, this, &QRealMonitorMenu::OnFishShowModelChosen,
            Qt::UniqueConnection);
    connect(pPopup, &Velmo::QFishEyeShowModelDlg::sgnFishEyeDlgHide, this, &QRealMonitorMenu::OnHideMenu,
            Qt::UniqueConnection);
    return pPopup;
}

QMenu* QRealMonitorMenu::SplitTracePopup(int nScreenMode)
{
    // The connections are made only here, at creation, since the popup outlives each build.
    if (m_pSplitTracePopup == nullptr) {
        m_pSplitTracePopup = new CSplitTraceMenuDlg(this);
        // The plain layouts are the "Screen Mode" entries; the popup offers the others.
        m_pSplitTracePopup->SetExtendedModes(true);
        connect(m_pSplitTracePopup, &CSplitTraceMenuDlg::SignalSplitModelChanged, this,
                &QRealMonitorMenu::SignalSplitModelChanged, Qt::UniqueConnection);
        connect(m_pSplitTracePopup, &CSplitTraceMenuDlg::SignalHide, this, &QRealMonitorMenu::OnHideMenu,
                Qt::UniqueConnection);
    }
    // The font is copied each build so the popup matches the menu.
    m_pSplitTracePopup->setFont(font());
    m_pSplitTracePopup->SetCheckedMode(nScreenMode);
    return m_pSplitTracePopup;
}

void QRealMonitorMenu::OnFishShowModelChosen(Common::FISH_SHOWMODES_BASE nModel)
{
    emit sgnModelChanged(static_cast<int>(nModel));
}

void QRealMonitorMenu::Render(QMenu* pMenu, const std::vector<LiveMenuEntry_t>& vecEntry, QMenu* pFishShowPopup,
                              QMenu* pSplitTracePopup)
{
    for (const LiveMenuEntry_t& entry : vecEntry) {
        switch (entry.eKind) {
        case LiveMenuEntry_t::Kind_Separator: pMenu->addSeparator(); break;
        case LiveMenuEntry_t::Kind_Action: Describe(pMenu->addAction(EntryText(entry)), entry); break;
        case LiveMenuEntry_t::Kind_SubMenu: {
            // Submenus are children of their parent menu, so ClearEntries finds the top-level ones
            // on the next build.
            auto* pSub = new RuRAV::KvMenu(pMenu);
            pSub->setTitle(EntryText(entry));
            Render(pSub, entry.vecChild, pFishShowPopup, pSplitTracePopup);
            Describe(pMenu->addMenu(pSub), entry);
            break;
        }
        case LiveMenuEntry_t::Kind_FishDisplayPopup:
            // The fisheye popup's action takes no id, name or states from its entry; the
            // split-trace popup's action below does.
            if (pFishShowPopup != nullptr) {
                pFishShowPopup->setTitle(EntryText(entry));
                pMenu->addMenu(pFishShowPopup);
            }
            break;
        case LiveMenuEntry_t::Kind_SplitTracePopup:
            if (pSplitTracePopup != nullptr) {
                pSplitTracePopup->setTitle(EntryText(entry));
                Describe(pMenu->addMenu(pSplitTracePopup), entry);
            }
            break;
        }
    }
}

void QRealMonitorMenu::OnHideMenu()
{
    // Called when either popup hides, so choosing in a popup or dismissing it closes the whole
    // menu.
    hide();
}

} // namespace Lvw
