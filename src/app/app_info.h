#pragma once

// The product name and version that the main window's caption and the
// message boxes show.
inline constexpr char kProductName[] = "Sortiva";
inline constexpr char kProductVersion[] = "1.0";
