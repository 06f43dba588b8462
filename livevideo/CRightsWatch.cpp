/*
 * Keeps one login-manager registration at a time and turns its rights-changed notifications into
 * the sgnRightsChanged signal.
 */
#include "livevideo/CRightsWatch.h"

#include "idrel/CLoginManagerExternal.h"
#include "idrel/CLoginParam.h"

namespace Lvw {

CRightsWatch::CRightsWatch(QObject* pParent)
    : QObject(pParent)
{
}

CRightsWatch::~CRightsWatch()
{
    Detach();
}

void CRightsWatch::Attach(Idrel::CLoginManagerExternal* pLogin)
{
    // Attaching the same manager again keeps its registration instead of registering twice.
    if (pLogin == m_pLogin)
        return;
    Detach();
    // A refused registration leaves the watch detached, so Detach will not unregister from that
    // manager.
    if (pLogin != nullptr && pLogin->RegisterObserver(this))
        m_pLogin = pLogin;
}

void CRightsWatch::Detach()
{
    if (m_pLogin != nullptr)
        m_pLogin->UnRegisterObserver(this);
    m_pLogin = nullptr;
}

void CRightsWatch::NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam)
{
    // Every other business or event type is ignored.
    if (pParam && pParam->GetBusiness() == Orvex::Business_Login
        && pParam->GetEventType() == Idrel::CLoginParam::Event_RightsChanged)
        emit sgnRightsChanged();
}

} // namespace Lvw
