#pragma once
#include <QObject>
#include <QString>
#include <QVariant>

#include "rurav/KvSingleton.h"

namespace Velmo {

struct PluginMsg_Param
{
    int nMsgType = 0;
    QString strSender;
    QString strReceiver;
    QVariant value;
};

// Events between modules of the client, fire and forget. Delivered queued on the GUI thread.
class CUIPluginMessage : public QObject
{
    Q_OBJECT
public:
    void PostEvent(const Velmo::PluginMsg_Param& param);

signals:
    void SignalPluginEvent(const Velmo::PluginMsg_Param& param);
};

} // namespace Velmo

Q_DECLARE_METATYPE(Velmo::PluginMsg_Param)

template <>
Velmo::CUIPluginMessage& RuRAV::KvSingleton<Velmo::CUIPluginMessage>::Instance();
