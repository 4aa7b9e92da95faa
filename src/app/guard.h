// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;
class UiServices;

// Runs one event handler. An error that escapes it (any exception) ends the
// handler there and shows one critical message box owned by owner with the
// error's message; the program carries on. Qt itself never sees the error.
// Returns whether the handler ran to its end.
bool RunGuarded(QWidget* owner, UiServices& ui, const std::function<void()>& handler);
