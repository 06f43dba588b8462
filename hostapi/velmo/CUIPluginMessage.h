#pragma once
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>

#include "rurav/KvSingleton.h"

namespace Velmo {

// One event for other modules: its type and two values whose meaning the type fixes.
struct PluginMsg_Param
{
    int nMsgType = 0;
    QString strSender;
    QString strReceiver;
    QVariant value;  // first value
    QVariant value2; // second value
};

// Events between modules of the client, fire and forget. Delivered queued on the GUI thread.
// The newest kHistorySize events posted are kept, so the client (and tests) can see what a module sent.
// PostEvent and the history are thread-safe.
class CUIPluginMessage : public QObject
{
    Q_OBJECT
public:
    static constexpr int kHistorySize = 256;

    void PostEvent(const Velmo::PluginMsg_Param& param);
    // The events posted so far (at most kHistorySize, oldest first).
    QList<Velmo::PluginMsg_Param> GetPostedEvents() const;
    void ClearPostedEvents();

signals:
    void SignalPluginEvent(const Velmo::PluginMsg_Param& param);

private:
    mutable QMutex m_mutexHistory;
    QList<Velmo::PluginMsg_Param> m_listHistory;
};

} // namespace Velmo

Q_DECLARE_METATYPE(Velmo::PluginMsg_Param)

template <>
Velmo::CUIPluginMessage& RuRAV::KvSingleton<Velmo::CUIPluginMessage>::Instance();
