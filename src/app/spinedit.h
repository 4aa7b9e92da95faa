// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSpinBox>

// An integer field without bounds. Typed input may hold "+", "-", digits and
// the locale's decimal separator; its value is the text read as an integer,
// and a text that is not one counts as 0. The arrows change it by 1.
class TSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
};
