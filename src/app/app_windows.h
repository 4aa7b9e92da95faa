// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include "form1.h"
#include "windows/form2.h"
#include "windows/form3.h"
#include "windows/form4.h"

// The program's four windows, each created once at start in this order: the
// main window (its creation runs FormCreate), the report window, the view
// window, the strip window; all but the main window hidden.
struct TApplicationWindows {
    using MainWindowFactory = std::function<std::unique_ptr<TForm1>(UiServices&)>;

    explicit TApplicationWindows(UiServices& ui, const MainWindowFactory& makeMainWindow = {});

    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TForm3> Form3;
    std::unique_ptr<TForm2> Form2;
    std::unique_ptr<TForm4> Form4;
};
