#pragma once
#include <QList>
#include <QPair>
#include <QPushButton>

#include "velmo/CVideoWndToolBar.h"
#include "velmo/IVideoWndButtonClickedListener.h"
#include "velmo/IVideoWndToolBarFactory.h"

// A toolbar with a close button (id 0, reports clicks) and an audio button (id 7, reports presses).
class CFakeToolBar : public Velmo::CVideoWndToolBar
{
public:
    void InitButtons(const std::vector<int>& vecId) override
    {
        for (int nId : vecId) {
            auto* pButton = new QPushButton(this);
            pButton->setObjectName(QString("BTN_%1").arg(nId));
            pButton->setGeometry(0, 0, 20, 18);
            MapButton(nId, pButton, nId == 7);
        }
    }
};

// Records what the grid asks of its toolbar factory and plays a chosen answer.
class CFakeToolBarFactory : public Velmo::IVideoWndToolBarFactory
{
public:
    Velmo::CVideoWndToolBar* CreateVideoWndToolBar() override
    {
        ++m_nCreated;
        if (!m_bCreate)
            return nullptr;
        auto* pBar = new CFakeToolBar;
        pBar->InitButtons({0, 7});
        pBar->SetButtonEnable(7, m_bContent);
        pBar->SetButtonEnable(0, m_bContent);
        return pBar;
    }
    void UpdateVideoWndToolBar(Velmo::CVideoWndToolBar* pBar) override { m_listUpdated.append(pBar->GetWndIndex()); }
    void ReleaseVideoWndToolBar(Velmo::CVideoWndToolBar* pBar) override { m_listReleased.append(pBar); }

    bool m_bCreate = true;
    bool m_bContent = true; // the bars it makes have enabled buttons
    int m_nCreated = 0;
    QList<int> m_listUpdated;
    QList<Velmo::CVideoWndToolBar*> m_listReleased;
};

class CFakeButtonListener : public Velmo::IVideoWndButtonClickedListener
{
public:
    void OnVideoWndButtonClicked(int nWnd, int nBtn) override { m_listClicked.append({nWnd, nBtn}); }
    void OnVideoWndCloseClicked(int nWnd) override { m_listClosed.append(nWnd); }

    QList<QPair<int, int>> m_listClicked;
    QList<int> m_listClosed;
};
