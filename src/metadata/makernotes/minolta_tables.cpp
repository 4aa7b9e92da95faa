// SPDX-License-Identifier: GPL-3.0-or-later
// The Minolta maker table.
#include "makernotes/msinfo.h"

namespace {

// Row 0x0000 has the id that AddTag drops, so "ModelID" is never stored.
constexpr TTagRow MinoltaRows[] = {
    {0x0000, "ModelID", "ModelID", ""},
    {0x0E00, "PIMdata", "PIMdata", ""},
};
static_assert(std::size(MinoltaRows) == 2 && AscendingIds(MinoltaRows));

}  // namespace

const TMakerTable MinoltaTable{MinoltaRows, static_cast<int>(std::size(MinoltaRows))};
