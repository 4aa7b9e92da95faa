#pragma once

#include <QFont>
#include <QWidget>

// The windows are laid out in fixed pixels for a font whose characters are
// 11 pixels high; the desktop's default family at that size keeps every
// caption inside its control.
inline void UseWindowFont(QWidget* window) {
    QFont font = window->font();
    font.setPixelSize(11);
    window->setFont(font);
}
