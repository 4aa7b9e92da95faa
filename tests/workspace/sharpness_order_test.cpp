// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharpness_order.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::size_t> Sorted(std::size_t count, const std::vector<Burst>& bursts,
                                const std::vector<std::optional<double>>& scores)
{
    const std::vector<SharpnessSortKey> keys = SharpnessSortKeys(count, bursts, scores);
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return CompareBySharpness(keys[a], keys[b]) < 0; });
    return order;
}

TEST(SharpnessOrder, BurstsGatherAtTheirFirstFrameSharpestFirst)
{
    // The list by name: two cameras' bursts interleaved (0, 2, 4 and 3, 5),
    // pictures 1 and 6 in none, 7 and 8 a burst with one score unknown.
    const std::vector<Burst> bursts = {{{0, 2, 4}}, {{3, 5}}, {{8, 7}}};
    const std::vector<std::optional<double>> scores = {5.0, 50.0, 9.0, 1.0, 7.0, 3.0, 0.5, std::nullopt, 2.0};
    EXPECT_EQ(Sorted(9, bursts, scores), (std::vector<std::size_t>{2, 4, 0, 1, 5, 3, 6, 8, 7}));
    // Equal scores keep list order; no scores at all keep the list's order
    // with each burst gathered.
    EXPECT_EQ(Sorted(3, {{{0, 2}}}, {4.0, 1.0, 4.0}), (std::vector<std::size_t>{0, 2, 1}));
    EXPECT_EQ(Sorted(4, {{{1, 3}}}, {}), (std::vector<std::size_t>{0, 1, 3, 2}));
}

TEST(SharpnessOrder, ATotalOrder)
{
    const SharpnessSortKey a{0, 3.0, 0}, b{0, 3.0, 1}, c{0, std::nullopt, 2}, d{1, 9.0, 1};
    EXPECT_LT(CompareBySharpness(a, b), 0);
    EXPECT_GT(CompareBySharpness(b, a), 0);
    EXPECT_LT(CompareBySharpness(b, c), 0);
    EXPECT_GT(CompareBySharpness(c, b), 0);
    EXPECT_LT(CompareBySharpness(c, d), 0);
    EXPECT_EQ(CompareBySharpness(d, d), 0);
}

}  // namespace
