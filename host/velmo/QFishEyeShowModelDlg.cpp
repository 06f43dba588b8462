/*
 * A drop-down menu of fisheye display modes whose entries depend on how the camera is mounted.
 * SetShowModel rebuilds the checkable actions from ModelsOfMount and labels them with ModelText.
 * Each action stores its mode number as data, which is how lookups, GetModels and the emitted
 * signal find the mode again. The exclusive action group lets at most one entry be checked. A user
 * pick becomes sgnModelChanged, and hiding the menu emits sgnFishEyeDlgHide.
 */
#include "velmo/QFishEyeShowModelDlg.h"

#include <QActionGroup>
#include <QHideEvent>

namespace Velmo {

QFishEyeShowModelDlg::QFishEyeShowModelDlg(QWidget* pParent)
    : RuRAV::KvMenu(pParent)
    , m_pGroup(new QActionGroup(this))
{
    setObjectName(QStringLiteral("QFishEyeShowModelDlg"));
    m_pGroup->setExclusive(true);
    // Registers the enum under its string name so that sgnModelChanged can carry it across queued
    // or string-based connections.
    qRegisterMetaType<Common::FISH_SHOWMODES_BASE>("Common::FISH_SHOWMODES_BASE");
    connect(m_pGroup, SIGNAL(triggered(QAction*)), this, SLOT(OnModelTriggered(QAction*)));
}

QFishEyeShowModelDlg::~QFishEyeShowModelDlg() = default;

QList<int> QFishEyeShowModelDlg::ModelsOfMount(int nMountMode)
{
    switch (nMountMode) {
    case FisheyeMount_Ceiling:
    // The list order is the menu order and is not sorted by number; ceiling and ground mounts
    // share one list.
    case FisheyeMount_Ground: return {1, 2, 3, 5, 4, 9, 6, 8, 7, 11, 10, 12, 14, 13};
    // A wall camera sees half the round: one panorama, and its halves make no sense.
    case FisheyeMount_Wall: return {1, 2, 3, 4, 9, 6, 8, 7, 11, 10, 12, 14, 13};
    // An unknown mount gives an empty list, so SetShowModel leaves the menu with no entries.
    default: return {};
    }
}

QString QFishEyeShowModelDlg::ModelText(int nShowMode)
{
    switch (nShowMode) {
    case Common::FISH_SHOW_ORIGINAL: return tr("Original");
    case Common::FISH_SHOW_PANORAMA: return tr("Panorama");
    case Common::FISH_SHOW_PANORAMA_WIDE: return tr("Wide Panorama");
    case Common::FISH_SHOW_ORIGINAL_1: return tr("Original + 1 View");
    case Common::FISH_SHOW_DOUBLE_PANORAMA: return tr("Double Panorama");
    case Common::FISH_SHOW_PANORAMA_2: return tr("Panorama + 2 Views");
    case Common::FISH_SHOW_PANORAMA_3: return tr("Panorama + 3 Views");
    case Common::FISH_SHOW_ORIGINAL_3: return tr("Original + 3 Views");
    case Common::FISH_SHOW_ORIGINAL_2: return tr("Original + 2 Views");
    case Common::FISH_SHOW_PANORAMA_4: return tr("Panorama + 4 Views");
    case Common::FISH_SHOW_ORIGINAL_4: return tr("Original + 4 Views");
    case Common::FISH_SHOW_ORIGINAL_6: return tr("Original + 6 Views");
    case Common::FISH_SHOW_PANORAMA_8: return tr("Panorama + 8 Views");
    case Common::FISH_SHOW_ORIGINAL_8: return tr("Original + 8 Views");
    // A mode with no label gets an empty string, which still produces a blank, checkable entry.
    default: return QString();
    }
}

void QFishEyeShowModelDlg::SetShowModel(int nMountMode)
{
    // A rebuild is skipped only when the mount is unchanged and entries exist. The emptiness check
    // lets a first call whose value equals the initial m_nMountMode still build the menu.
    if (nMountMode == m_nMountMode && !m_listModelAction.isEmpty())
        return;
    m_nMountMode = nMountMode;
    // Each old action is detached from both the group and the menu before it is deleted, so
    // neither keeps a dangling pointer.
    for (QAction* pAction : m_listModelAction) {
        m_pGroup->removeAction(pAction);
        removeAction(pAction);
        delete pAction;
    }
    m_listModelAction.clear();
    for (int nMode : ModelsOfMount(nMountMode)) {
        QAction* pAction = addAction(ModelText(nMode));
        pAction->setCheckable(true);
        pAction->setData(nMode);
        // Gives each entry a stable object name per mode, for example "FishShowMode_9" for mode 9.
        pAction->setObjectName(QStringLiteral("FishShowMode_%1").arg(nMode));
        m_pGroup->addAction(pAction);
        m_listModelAction.append(pAction);
    }
}

void QFishEyeShowModelDlg::SetItemCheckState(int nShowMode, bool bChecked)
{
    QAction* pAction = GetModelAction(nShowMode);
    if (pAction == nullptr)
        return;
    if (bChecked) {
        // Checking an entry in the exclusive group unchecks whichever entry was checked before.
        pAction->setChecked(true);
    } else if (pAction->isChecked()) {
        // Exclusivity is dropped for a moment so the one checked entry can be cleared, leaving
        // nothing checked; it is restored right after.
        m_pGroup->setExclusive(false);
        pAction->setChecked(false);
        m_pGroup->setExclusive(true);
    }
}

int QFishEyeShowModelDlg::GetCheckedModel() const
{
    const QAction* pChecked = m_pGroup->checkedAction();
    // Returns 0 when no entry is checked, for example right after a rebuild.
    return pChecked ? pChecked->data().toInt() : 0;
}

QList<int> QFishEyeShowModelDlg::GetModels() const
{
    QList<int> listMode;
    for (const QAction* pAction : m_listModelAction)
        listMode.append(pAction->data().toInt());
    return listMode;
}

QAction* QFishEyeShowModelDlg::GetModelAction(int nShowMode) const
{
    // This is a linear scan in menu order that returns the first entry holding the mode, or null
    // when the current mount does not offer it.
    for (QAction* pAction : m_listModelAction) {
        if (pAction->data().toInt() == nShowMode)
            return pAction;
    }
    return nullptr;
}

void QFishEyeShowModelDlg::OnModelTriggered(QAction* pAction)
{
    // Only actions built by SetShowModel turn into a mode change.
    if (pAction == nullptr || !m_listModelAction.contains(pAction))
        return;
    emit sgnModelChanged(static_cast<Common::FISH_SHOWMODES_BASE>(pAction->data().toInt()));
}

void QFishEyeShowModelDlg::hideEvent(QHideEvent* pEvent)
{
    // The base class handles the hide first, and then listeners learn that the menu closed.
    RuRAV::KvMenu::hideEvent(pEvent);
    emit sgnFishEyeDlgHide();
}

} // namespace Velmo
