#pragma once
#include <QString>

namespace Velmo {

// Facts about channels that several modules need in the same form.
class CGlobalInfo
{
public:
    enum PicNameRule
    {
        PicName_ChannelCode = 0,
        PicName_ChannelName = 1,
        PicName_DeviceAndChannel = 2
    };

    // The part of a snapshot's file name that names the channel strChannelId, by the picture settings'
    // rule nRule (PicNameRule; any other value counts as PicName_ChannelCode). Names come from the client's
    // device directory; a channel it does not know is named strFallback, or its id when that is empty.
    // The result is always a safe single file-name component (Common::CSafeFileName). Any thread.
    static QString GetPicChannelName(const QString& strChannelId, int nRule, const QString& strFallback);
};

} // namespace Velmo
