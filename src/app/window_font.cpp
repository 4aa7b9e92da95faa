// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>
#include <QWidget>

void UseWindowFont(QWidget* window)
{
    QFont font = window->font();
    font.setPixelSize(11);
    window->setFont(font);
}

bool HasEqualAdvances(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int narrow = metrics.horizontalAdvance(QLatin1Char('i'));
    return narrow > 0 && narrow == metrics.horizontalAdvance(QLatin1Char('W')) &&
           narrow == metrics.horizontalAdvance(QLatin1Char('0'));
}

QFont FixedWidthFont(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    if (HasEqualAdvances(font)) {
        return font;
    }
    // Families that declare themselves fixed are tried first; the flag alone
    // decides nothing, the advances do.
    const QStringList families = QFontDatabase::families();
    for (const bool declaredFixed : {true, false}) {
        for (const QString& family : families) {
            if (QFontDatabase::isFixedPitch(family) != declaredFixed || QFontDatabase::isPrivateFamily(family)) {
                continue;
            }
            QFont candidate(family);
            candidate.setPixelSize(pixelSize);
            // A family the font system replaces by another is not this one.
            if (QFontInfo(candidate).family() == family && HasEqualAdvances(candidate)) {
                return candidate;
            }
        }
    }
    return font;
}
