/*
 * Collects preview results handed to this Orvex::IObserver as Event copies in a mutex-guarded
 * list, and answers test queries over that list. NotifyObserver may run on any thread and records
 * which one it ran on. All copies the list under the lock, and Of, TypesOf, Has and First each
 * filter a fresh copy, so no lock is held while they scan.
 */
#include "CPreviewEventLog.h"

#include <QCoreApplication>
#include <QThread>

#include "lumora/CPreviewParam.h"

namespace PlayerTest {

void CPreviewEventLog::NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto* pPreview = dynamic_cast<Lumora::CPreviewParam*>(pParam.get());
    // Both checks must pass before any preview field is read; anything else only raises the
    // foreign count. The lock is taken first, so the count and the list change under one lock.
    if (pParam->GetBusiness() != Orvex::Business_Preview || pPreview == nullptr) {
        ++m_nForeign;
        return;
    }
    Event event;
    event.nType = pPreview->GetEventType();
    event.nResult = pPreview->GetEventResult();
    event.nHandle = pPreview->GetObjectHandle();
    event.nUserError = pPreview->GetUserErrorCode();
    event.strIp = pPreview->GetRtspConnectIp();
    event.nPort = pPreview->GetRtspConnectPort();
    event.strCode = pPreview->GetCodeId();
    event.bForceMain = pPreview->IsForceMainStream();
    // Compares the calling thread with the QCoreApplication's thread, so tests can tell results
    // delivered to the GUI from direct calls.
    event.bOnGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    m_vecEvent.push_back(event);
}

std::vector<CPreviewEventLog::Event> CPreviewEventLog::All() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A copy is returned, so callers can iterate while other threads keep appending.
    return m_vecEvent;
}

std::vector<CPreviewEventLog::Event> CPreviewEventLog::Of(int nHandle) const
{
    std::vector<Event> vecMatch;
    for (const Event& event : All()) {
        if (event.nHandle == nHandle)
            vecMatch.push_back(event);
    }
    return vecMatch;
}

std::vector<int> CPreviewEventLog::TypesOf(int nHandle) const
{
    std::vector<int> vecType;
    for (const Event& event : Of(nHandle))
        vecType.push_back(event.nType);
    return vecType;
}

bool CPreviewEventLog::Has(int nHandle, int nType) const
{
    for (const Event& event : Of(nHandle)) {
        if (event.nType == nType)
            return true;
    }
    return false;
}

CPreviewEventLog::Event CPreviewEventLog::First(int nHandle, int nType) const
{
    for (const Event& event : Of(nHandle)) {
        if (event.nType == nType)
            return event;
    }
    // A default Event has type 0 and handle 0.
    return Event();
}

int CPreviewEventLog::ForeignCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nForeign;
}

} // namespace PlayerTest
