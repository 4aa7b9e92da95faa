// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sortiva_version.h"

// The product name and version that the main window's caption and the
// message boxes show.
inline constexpr char kProductName[] = "Sortiva";
inline constexpr char kProductVersion[] = SORTIVA_VERSION;
