// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>

// The orders of the picture list and the thumbnail strip. Paths are the
// file-system bytes; every comparison follows the user's collation
// (LC_COLLATE, as set from the environment) and is a total order: two texts
// compare equal only when their bytes are equal.

// Three-way comparison of two list captions: the locale's collation with
// letter case significant; texts that collate equal fall back to byte order.
// Negative when a sorts before b, zero when equal, positive otherwise.
int CompareCaptions(const std::string& a, const std::string& b);

// The strip's order: the same collation on case-folded paths, so "IMG_2.jpg"
// sorts after "img_1.jpg"; paths equal after folding fall back to
// CompareCaptions.
int CompareStripPaths(const std::string& a, const std::string& b);

// A path's place in both orders, worked out once: the bytes of Caption()
// compare (as std::string_view does, unsigned) as CompareCaptions compares
// the paths, those of Strip() as CompareStripPaths does. Strip() is the
// locale's transformed form (strxfrm) of the case-folded path, a NUL, then
// Caption(): the transformed path, a NUL and the path itself. A NUL sorts
// before every other byte and none of the parts holds one, so comparing the
// joined texts compares part by part. Made under LC_COLLATE as it is then.
class PathSortKey {
public:
    PathSortKey() = default;
    explicit PathSortKey(const std::string& path);

    std::string_view Strip() const { return key_; }
    std::string_view Caption() const { return std::string_view(key_).substr(captionAt_); }
    // The bytes it holds, for a memory account.
    std::size_t Bytes() const { return key_.capacity(); }

private:
    std::string key_;
    std::size_t captionAt_ = 0;
};

// One row of the picture list as the column sort sees it: the caption
// (column 0) and the sub-item texts (column 1 onwards).
struct ListRow {
    const std::string* Caption = nullptr;
    std::span<const std::string> SubItems;
};

// The key of a column sort: c + 1 for column c ascending, -(c + 1) descending.
int ColumnSortKey(int column, bool descending);

// Three-way comparison for the column sort with a key from ColumnSortKey:
// |key| 1 compares the captions, |key| m > 1 the sub-item m - 2 (a missing
// sub-item counts as an empty text), each with CompareCaptions; the result is
// negated when key is zero or negative.
int CompareByColumn(const ListRow& a, const ListRow& b, int key);
