// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_windows.h"

TApplicationWindows::TApplicationWindows(UiServices& ui, const MainWindowFactory& makeMainWindow)
    : Form1(makeMainWindow ? makeMainWindow(ui) : std::make_unique<TForm1>(ui)), Form3(std::make_unique<TForm3>()),
      Form2(std::make_unique<TForm2>()), Form4(std::make_unique<TForm4>())
{
    // The main window is built first, in member order, so it is handed the other three windows
    // only once all of them exist.
    Form1->SetWindows(Form3.get(), Form2.get(), Form4.get());
}
