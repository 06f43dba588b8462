#include "velmo/CUIPluginMessage.h"

#include <QCoreApplication>
#include <QMutex>

namespace Velmo {

void CUIPluginMessage::PostEvent(const Velmo::PluginMsg_Param& param)
{
    {
        QMutexLocker locker(&m_mutexHistory);
        m_listHistory.append(param);
        while (m_listHistory.size() > kHistorySize)
            m_listHistory.removeFirst();
    }
    // Fire and forget: the sender never runs the receivers' code on its own stack.
    QMetaObject::invokeMethod(
        this, [this, param]() { emit SignalPluginEvent(param); }, Qt::QueuedConnection);
}

QList<Velmo::PluginMsg_Param> CUIPluginMessage::GetPostedEvents() const
{
    QMutexLocker locker(&m_mutexHistory);
    return m_listHistory;
}

void CUIPluginMessage::ClearPostedEvents()
{
    QMutexLocker locker(&m_mutexHistory);
    m_listHistory.clear();
}

} // namespace Velmo

template <>
Velmo::CUIPluginMessage& RuRAV::KvSingleton<Velmo::CUIPluginMessage>::Instance()
{
    // Never deleted: events may still be posted while the process ends. Held by a static pointer, so it is
    // reachable, not leaked.
    static QMutex s_mutex;
    static Velmo::CUIPluginMessage* s_pInstance = nullptr;
    QMutexLocker locker(&s_mutex);
    if (!s_pInstance) {
        qRegisterMetaType<Velmo::PluginMsg_Param>("Velmo::PluginMsg_Param");
        s_pInstance = new Velmo::CUIPluginMessage;
        if (QCoreApplication* pApp = QCoreApplication::instance())
            s_pInstance->moveToThread(pApp->thread());
    }
    return *s_pInstance;
}
