#include "orvex/RestCodec.h"

#include <cstdlib>
#include <cstring>

namespace Orvex {

// The text follows the length in the same allocation, so a handle is one malloc'd block.
struct ConstStringRep
{
    size_t nLength;
};

namespace {
char* TextOf(ConstStringRep* pRep)
{
    return reinterpret_cast<char*>(pRep + 1);
}
} // namespace

const_string const_string_new(const char* szText)
{
    if (szText == nullptr)
        return nullptr;
    const size_t nLength = std::strlen(szText);
    ConstStringRep* pRep = static_cast<ConstStringRep*>(std::malloc(sizeof(ConstStringRep) + nLength + 1));
    if (pRep == nullptr)
        return nullptr;
    pRep->nLength = nLength;
    std::memcpy(TextOf(pRep), szText, nLength + 1);
    return pRep;
}

void const_string_clear(const_string str)
{
    std::free(str);
}

const char* const_string_data(const_string str)
{
    return str != nullptr ? TextOf(str) : "";
}

} // namespace Orvex
