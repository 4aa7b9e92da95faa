// SPDX-License-Identifier: GPL-3.0-or-later
#include "sharpness_order.h"

#include <algorithm>

// Place starts as the picture's own index, and each burst then gives all its frames its smallest
// frame index. Frames at or beyond count are ignored. For example, frames {5, 3, 7} all get Place
// 3; a burst with no frame below count changes nothing. Pictures beyond scores.size() keep no
// score.
std::vector<SharpnessSortKey> SharpnessSortKeys(std::size_t count, std::span<const Burst> bursts,
                                                std::span<const std::optional<double>> scores)
{
    std::vector<SharpnessSortKey> keys(count);
    for (std::size_t i = 0; i < count; ++i) {
        keys[i].Place = i;
        keys[i].Index = i;
        if (i < scores.size())
            keys[i].Score = scores[i];
    }
    for (const Burst& burst : bursts) {
        std::size_t first = count;
        for (std::size_t i : burst.Frames)
            first = std::min(first, i);
        for (std::size_t i : burst.Frames) {
            if (i < count)
                keys[i].Place = first;
        }
    }
    return keys;
}

// Equal scores fall through to Index, so frames with the same score keep list order.
int CompareBySharpness(const SharpnessSortKey& a, const SharpnessSortKey& b)
{
    if (a.Place != b.Place)
        return a.Place < b.Place ? -1 : 1;
    if (a.Score.has_value() != b.Score.has_value())
        return a.Score ? -1 : 1;
    if (a.Score && *a.Score != *b.Score)
        return *a.Score > *b.Score ? -1 : 1;
    if (a.Index != b.Index)
        return a.Index < b.Index ? -1 : 1;
    return 0;
}
