// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's picture viewers: the preview of the thumbnail embedded
// in the EXIF block, the view window, the strip of thumbnails and the
// desktop's own viewer.
#include "form1.h"

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>

#include "app_info.h"
#include "text.h"
#include "ui_services.h"
#include "windows/form2.h"
#include "windows/form4.h"
#include "windows/picture_loader.h"

void TForm1::ListView1Click(QObject* sender)
{
    JPGInfo1Click(sender);
    if (!CheckBox1->isChecked()) {
        return;
    }
    // Only the last selected picture in list order stays in the preview: it
    // alone is read, once, whatever the size of the selection.
    const std::vector<std::size_t> selected = ListView1->SelectedIndices();
    if (selected.empty()) {
        return;
    }
    // A file that cannot be opened throws: the guard shows why, and
    // "Preview" stays checked. Upright, as the strip and the view window
    // show the picture, in screen colours.
    QImage shown = ImageFromScreenPicture(ScreenPictures().LoadEmbeddedThumbnail(Pictures.At(selected.back()).Path));
    if (shown.isNull()) {
        ui_.ShowError(this, tr("ERROR"), tr("Can not preview picture. Is not a EXIF JPG"));
        CheckBox1->setChecked(false);
        return;
    }
    // At its own size from the top-left corner; the label clips it. It
    // replaces the one before, and nothing else ever clears it.
    Image1->setPixmap(QPixmap::fromImage(shown));
}

void TForm1::ListView1DblClick()
{
    ViewWindowToFront();
    // The last selected picture in list order stays shown; one that cannot
    // be shown ends the row with one box over the view window (Failed).
    form2_->ShowPictures(ListView1->SelectedIndices());
}

void TForm1::ViewWindowToFront()
{
    // Shown, or brought up from behind the other windows.
    form2_->show();
    form2_->raise();
    form2_->activateWindow();
}

void TForm1::WireViewWindow()
{
    if (form2_ == nullptr) {
        return;
    }
    form2_->SetList(&Pictures);
    connect(form2_, &TForm2::Stepped, this, [this](std::size_t index) { ListView1->SelectOnly(index); });
    connect(form2_, &TForm2::ShownChanged, this, [this] {
        if (const std::optional<std::size_t> index = form2_->ShownIndex()) {
            FollowInStrip(Pictures.At(*index).Path);
        }
    });
    connect(form2_, &TForm2::Failed, this, [this](const QString& message) {
        ui_.ShowError(form2_, QString::fromLatin1(kProductName), message);
        ViewWindowToFront();
    });
}

void TForm1::CheckBox3Click()
{
    if (!CheckBox3->isChecked()) {
        // The strip has no close box: this is the only way to hide it.
        form4_->hide();
        return;
    }
    PlaceStripWindow();
    form4_->ShowNormal();
    Pictures.ShowAllInStrip();
    form4_->update();
}

void TForm1::WireStripWindow()
{
    if (form4_ == nullptr) {
        return;
    }
    form4_->JvThumbView1->SetList(&Pictures);
    form4_->ShowStripInfo = [this](const std::string& path) { ShowStripInfo(path); };
    form4_->SelectInList = [this](const std::string& path) {
        if (const std::optional<std::size_t> index = Pictures.IndexOfPath(path)) {
            ListView1->SelectOnly(*index);
        }
    };
    form4_->NumberSelected = [this](const QString& number) { Guarded([this, number] { SetSelectedNumber(number); }); };
    // A window manager may close it all the same: then it is hidden as if
    // "View all picture" had been unticked.
    form4_->Closed = [this] { CheckBox3->setChecked(false); };
    // The strip keeps the picture selected in the list in sight: the current
    // item where it is selected, else the last selected one.
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] {
        const auto* current = static_cast<const TListItem*>(ListView1->currentItem());
        if (current != nullptr && current->isSelected()) {
            FollowInStrip(current->CaptionBytes());
        } else if (const std::vector<TListItem*> selected = ListView1->SelectedInListOrder(); !selected.empty()) {
            FollowInStrip(selected.back()->CaptionBytes());
        }
    });
    TThumbView* view = form4_->JvThumbView1;
    connect(view, &TThumbView::Click, this,
            [this, view] { Guarded([this, view] { form4_->JvThumbView1Click(view); }); });
    connect(view, &TThumbView::PointerMoved, this, [this] { Guarded([this] { form4_->JvThumbView1MouseMove(); }); });
}

void TForm1::FollowInStrip(const std::string& path)
{
    if (form4_ != nullptr) {
        form4_->JvThumbView1->ScrollToPath(path);
    }
}

void TForm1::Viewpictureexternal1Click()
{
    // The desktop opens each file; the ones it reports it could not open are
    // named together at the end.
    QStringList failed;
    for (const TListItem* item : ListView1->SelectedInListOrder()) {
        if (!ui_.OpenDocument(item->CaptionBytes())) {
            failed << item->Caption();
        }
    }
    if (!failed.isEmpty()) {
        ui_.ShowError(this, QString::fromLatin1(kProductName),
                      tr("No program could open these pictures:\n") + failed.join(QLatin1Char('\n')));
    }
}
