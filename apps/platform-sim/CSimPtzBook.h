#pragma once

#include "CSimPtzHead.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace PyrandelSim {

// The heads of the PTZ cameras, one per channel code, made on first use and kept for the
// simulator's life (so a camera keeps its position and presets between streams). Thread-safe.
class CSimPtzBook
{
public:
    // The head of a PTZ channel, made when first asked for.
    std::shared_ptr<CSimPtzHead> Head(const std::string& strChannelCode);
    // The head when it exists already; null otherwise (a camera nobody moved looks straight on).
    std::shared_ptr<CSimPtzHead> Find(const std::string& strChannelCode) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<CSimPtzHead>> m_mapHeads;
};

} // namespace PyrandelSim
