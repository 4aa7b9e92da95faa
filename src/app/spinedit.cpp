// SPDX-License-Identifier: GPL-3.0-or-later
#include "spinedit.h"

#include <climits>

#include <QLocale>

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent)
{
    // The range is the whole of int, so the field sets no bounds of its own; the value starts at
    // zero.
    setRange(INT_MIN, INT_MAX);
    setSingleStep(1);
    setValue(0);
}

QValidator::State TSpinEdit::validate(QString& input, int& /*pos*/) const
{
    const QString decimal = locale().decimalPoint();
    for (const QChar c : input) {
        // Each character is checked on its own, so "3.5" or "1-2" is accepted here and
        // valueFromText then reads it as 0.
        if (!(c.isDigit() && c.unicode() < 128) && c != u'+' && c != u'-' && !decimal.contains(c)) {
            return QValidator::Invalid;
        }
    }
    // Empty input is accepted too, since no character fails.
    return QValidator::Acceptable;
}

int TSpinEdit::valueFromText(const QString& text) const
{
    bool ok = false;
    // Surrounding blanks are dropped, so " 42 " gives 42; any failed conversion gives 0.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

QString TSpinEdit::textFromValue(int value) const
{
    return QString::number(value);
}
