// The two value tests the cell rules are written with.
#pragma once

#include <algorithm>
#include <initializer_list>

namespace dravin::sheet {

// True when `v` is one of `list`.
inline bool in(int v, std::initializer_list<int> list)
{
    return std::find(list.begin(), list.end(), v) != list.end();
}

// True when lo <= v <= hi.
inline bool between(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

} // namespace dravin::sheet
