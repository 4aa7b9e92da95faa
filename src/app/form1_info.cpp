// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's camera data: the info text as the list's and the strip's
// tooltip or in message boxes, and the full report appended to the report
// window.
#include <QCoreApplication>
#include <QString>

#include "camera_summary.h"
#include "form1.h"
#include "report.h"
#include "text.h"
#include "ui_services.h"
#include "windows/form3.h"
#include "windows/form4.h"

namespace {

std::string Label(const char* text)
{
    return QCoreApplication::translate("CameraSummary", text).toStdString();
}

// The info text's headings and labels in the user's language.
CameraSummaryLabels InfoLabels()
{
    CameraSummaryLabels l;
    //: The labels end in the blanks and the ": " that stand before the value.
    l.CameraHeading = Label(QT_TRANSLATE_NOOP("CameraSummary", "Camara Settings"));
    l.MakeModel = Label(QT_TRANSLATE_NOOP("CameraSummary", "Make / Model : "));
    l.DateTimeOriginal = Label(QT_TRANSLATE_NOOP("CameraSummary", "Date Time Original  : "));
    l.ExposureTime = Label(QT_TRANSLATE_NOOP("CameraSummary", "Exposure Time  : "));
    l.FNumber = Label(QT_TRANSLATE_NOOP("CameraSummary", "FNumber   : "));
    l.FocalLength = Label(QT_TRANSLATE_NOOP("CameraSummary", "focal length  : "));
    l.Flash = Label(QT_TRANSLATE_NOOP("CameraSummary", "Flash   : "));
    l.ExposureBias = Label(QT_TRANSLATE_NOOP("CameraSummary", "Exposure Bias Value: "));
    l.MeteringMode = Label(QT_TRANSLATE_NOOP("CameraSummary", "Metering Mode  : "));
    l.PictureHeading = Label(QT_TRANSLATE_NOOP("CameraSummary", "Picture Data"));
    l.ImageSize = Label(QT_TRANSLATE_NOOP("CameraSummary", "Size   : "));
    l.XResolution = Label(QT_TRANSLATE_NOOP("CameraSummary", "XResolution  : "));
    l.YResolution = Label(QT_TRANSLATE_NOOP("CameraSummary", "YResolution  : "));
    l.CompressionRate = Label(QT_TRANSLATE_NOOP("CameraSummary", "Comression  : "));
    l.ColorSpace = Label(QT_TRANSLATE_NOOP("CameraSummary", "Color Space: : "));
    return l;
}

// The info text of the picture at path as it shows on screen: read afresh,
// one line per line of the text.
QString InfoText(const std::string& path)
{
    QString text = DisplayText(FormatCameraSummary(ReadCameraSummary(path), InfoLabels()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

}  // namespace

void TForm1::JPGInfo1Click(QObject* sender)
{
    if (sender == ListView1) {
        // A click: the tooltip holds the text of the last selected picture
        // in list order, so that is the one text made, whatever the size of
        // the selection.
        const std::vector<std::size_t> selected = ListView1->SelectedIndices();
        if (!selected.empty()) {
            ListView1->setToolTip(InfoText(Pictures.At(selected.back()).Path));
        }
        return;
    }
    // From the menu every selected picture gets its own box.
    for (const TListItem* item : ListView1->SelectedInListOrder()) {
        ui_.ShowMessage(this, InfoText(item->CaptionBytes()));
    }
}

void TForm1::ShowStripInfo(const std::string& path)
{
    if (path.empty()) {
        return;
    }
    form4_->JvThumbView1->SetHintText(InfoText(path));
}

void TForm1::MoreExifInfos1Click()
{
    for (const TListItem* item : ListView1->SelectedInListOrder()) {
        form3_->show();
        // The report is closed (and the text held within its bound) also
        // when an error ends it and the handler.
        struct CloseReport {
            TForm3* Window;
            ~CloseReport() { Window->EndReport(); }
        };
        form3_->StartReport();
        const CloseReport close{form3_};
        ReportPicture(
            item->CaptionBytes(), [this](const std::string& addition) { form3_->AddReportLine(addition); },
            [this] { form3_->ScrollToFirstLine(); });
    }
}
