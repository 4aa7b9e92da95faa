// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "bursts.h"

// The sort by sharpness within bursts, beside the column sorts of
// list_order.h: each burst gathers where its first frame stands in the list,
// its frames from the sharpest to the least sharp (frames without a score
// after the others, in list order); pictures in no burst keep their places.

// A picture's place in that order, worked out once for the list as it stands.
struct SharpnessSortKey {
    std::size_t Place = 0;  // the list index of its burst's first frame, or its own
    std::optional<double> Score;
    std::size_t Index = 0;  // its own list index
};

// The keys of count pictures in list order; bursts and scores index the
// same list (scores: one entry per picture, none while unknown).
std::vector<SharpnessSortKey> SharpnessSortKeys(std::size_t count, std::span<const Burst> bursts,
                                                std::span<const std::optional<double>> scores);

// Three-way comparison of two keys: by Place, then the higher score first
// (a score before none), then by Index. A total order: zero only for equal
// Index.
int CompareBySharpness(const SharpnessSortKey& a, const SharpnessSortKey& b);
