// SPDX-License-Identifier: GPL-3.0-or-later
// The Minolta maker table.
#include "makernotes/msinfo.h"

namespace {

// Row 0x0000 has the id that AddTag drops, so "ModelID" is never stored.
constexpr TTagRow kMinoltaRows[] = {
    {0x0000, "ModelID", "ModelID", {}},
    {0x0E00, "PIMdata", "PIMdata", {}},
};
static_assert(std::size(kMinoltaRows) == 2 && AscendingIds(kMinoltaRows));

}  // namespace

const TMakerTable MinoltaTable{kMinoltaRows, static_cast<int>(std::size(kMinoltaRows))};
