/*
 * Gives the process one CGlobalDataCenter, built on first call.
 */
#include "orvex/CGlobalDataCenter.h"

template <>
Orvex::CGlobalDataCenter& Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance()
{
    static Orvex::CGlobalDataCenter s_instance;
    return s_instance;
}
