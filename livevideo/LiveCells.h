#pragma once

namespace Lvw {

// The live window's grid holds at most this many cells, indices 0 .. kLiveCellCount-1; every loop over the
// cells and every range check uses it.
constexpr int kLiveCellCount = 64;

// A cell index the grid can hold.
constexpr bool IsLiveCellIndex(int nWnd)
{
    return nWnd >= 0 && nWnd < kLiveCellCount;
}

} // namespace Lvw
