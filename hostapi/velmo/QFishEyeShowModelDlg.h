#pragma once
#include <QList>

#include "rurav/KvMenu.h"
#include "velmo/FisheyeTypes.h"

class QAction;
class QActionGroup;
class QHideEvent;

namespace Velmo {

// The display-mode popup of a fisheye cell: one checkable entry per correction layout the mount offers.
// Use: SetShowModel(mount) before each showing (the entries follow the mount), SetItemCheckState(show
// mode, true) to mark the cell's layout, then show it (as a submenu or with exec/popup). Choosing an
// entry emits sgnModelChanged(mode) (also for the entry already checked: the caller compares); hiding
// the popup emits sgnFishEyeDlgHide(). Entries the caller adds itself are kept. GUI thread.
class QFishEyeShowModelDlg : public RuRAV::KvMenu
{
    Q_OBJECT
public:
    explicit QFishEyeShowModelDlg(QWidget* pParent = nullptr);
    ~QFishEyeShowModelDlg() override;

    // Entries for mount 1 ceiling, 2 wall or 3 ground; any other mount offers none.
    void SetShowModel(int nMountMode);
    int GetShowModelMount() const { return m_nMountMode; }
    // Checks the entry of a mode (unchecking the others) or unchecks it. A mode not offered: nothing.
    void SetItemCheckState(int nShowMode, bool bChecked);
    // The checked mode, or 0.
    int GetCheckedModel() const;
    // The modes offered, in menu order.
    QList<int> GetModels() const;
    // The entry of a mode, or null.
    QAction* GetModelAction(int nShowMode) const;

    // The modes a mount offers, and an entry's text.
    static QList<int> ModelsOfMount(int nMountMode);
    static QString ModelText(int nShowMode);

signals:
    void sgnModelChanged(Common::FISH_SHOWMODES_BASE nModel);
    void sgnFishEyeDlgHide();

protected:
    void hideEvent(QHideEvent* pEvent) override;

private slots:
    void OnModelTriggered(QAction* pAction);

private:
    QActionGroup* m_pGroup = nullptr;
    QList<QAction*> m_listModelAction;
    int m_nMountMode = 0;
};

} // namespace Velmo
