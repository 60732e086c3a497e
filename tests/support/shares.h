#pragma once
// A heavy property runs in shares, a test each, so that no test of the
// suite runs long beside the others; the tests are named Share1ofN and on.
#include <gtest/gtest.h>

#include <string>

namespace dravin::test {

inline auto ShareNames(int shares)
{
    return [shares](const ::testing::TestParamInfo<int> &info) {
        return "Share" + std::to_string(info.param + 1) + "of" + std::to_string(shares);
    };
}

} // namespace dravin::test
