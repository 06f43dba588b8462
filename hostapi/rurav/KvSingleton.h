#pragma once

namespace RuRAV {

// Process-wide instance of T, created on first use on the GUI thread. The instances live in the host
// library (explicit specialisations declared in each T's header), so every module shares them.
template <class T>
class KvSingleton
{
public:
    static T& Instance();
};

} // namespace RuRAV
