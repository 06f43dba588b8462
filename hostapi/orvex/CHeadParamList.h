#pragma once
#include <string>
#include <utility>
#include <vector>

namespace Orvex {

// Extra HTTP header lines for one REST pass-through call, in the order they were added.
// The module's callers pass none (a null list).
class CHeadParamList
{
public:
    using Param = std::pair<std::string, std::string>;

    void Add(const std::string& strName, const std::string& strValue) { m_vecParam.emplace_back(strName, strValue); }
    void Clear() { m_vecParam.clear(); }
    bool IsEmpty() const { return m_vecParam.empty(); }
    size_t Size() const { return m_vecParam.size(); }
    const std::vector<Param>& Params() const { return m_vecParam; }

private:
    std::vector<Param> m_vecParam;
};

} // namespace Orvex
