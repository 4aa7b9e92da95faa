#pragma once

#include <QWidget>

#include "thumbview.h"

// The strip window "All picture": the thumbnails of the listed pictures,
// beside the main window. It has no title-bar buttons and a fixed size.
class TForm4 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 230;
    static constexpr int kHeight = 518;

    explicit TForm4(QWidget* parent = nullptr);

    TThumbView* JvThumbView1;
};
