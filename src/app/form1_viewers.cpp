// The main window's picture viewers: the preview of the embedded thumbnail,
// the view window, the strip of thumbnails and the desktop's own viewer.
#include "form1.h"

#include <QCheckBox>

#include "ui_services.h"
#include "windows/form2.h"
#include "windows/form4.h"

void TForm1::ListView1Click(QObject* sender) { JPGInfo1Click(sender); }

void TForm1::ListView1DblClick() { Form2->show(); }

void TForm1::CheckBox3Click() {
    if (!CheckBox3->isChecked()) {
        Form4->hide();
        return;
    }
    PlaceStripWindow();
    Form4->show();
    Form4->JvThumbView1->Clear();
    for (int i = 0; i < ListView1->Count(); ++i) {
        Form4->JvThumbView1->AddPath(ListView1->Item(i)->Caption());
    }
    Form4->update();
}

void TForm1::Viewpictureexternal1Click() {
    for (TListItem* item : ListView1->SelectedInListOrder()) {
        Ui.OpenDocument(item->Caption());
    }
}
