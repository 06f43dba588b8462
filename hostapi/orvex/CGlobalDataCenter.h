/*
 * Keeps the running client's type for the whole process, read through the CSingleton instance
 * declared at the end.
 */
#pragma once
#include "common/CSingleton.h"

namespace Orvex {

// Process-wide facts about the running client.
class CGlobalDataCenter
{
public:
    enum ClientType
    {
        ClientType_Standard = 0,
        ClientType_Lite = 1
    };

    int GetClientType() const { return m_nClientType; }
    // Any int is stored unchecked, not only ClientType values.
    void SetClientType(int nType) { m_nClientType = nType; }

private:
    int m_nClientType = ClientType_Standard;
};

} // namespace Orvex

template <>
Orvex::CGlobalDataCenter& Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance();
