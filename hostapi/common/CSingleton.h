#pragma once

namespace Common {

// Process-wide instance of T. Instances live in the host library (explicit specialisations there), so a
// module loaded as a plugin sees the same object as the client.
template <class T>
class CSingleton
{
public:
    static T& GetInstance();
};

} // namespace Common
