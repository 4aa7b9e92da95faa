// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's camera data: the info text as the list's and the strip's
// tooltip or in message boxes, and the full report appended to the report
// window.
#include <QString>

#include "camera_summary.h"
#include "form1.h"
#include "report.h"
#include "text.h"
#include "ui_services.h"
#include "windows/form3.h"
#include "windows/form4.h"

namespace {

// The info text of the picture at path as it shows on screen: read afresh,
// one line per line of the text.
QString InfoText(const std::string& path)
{
    QString text = DisplayText(FormatCameraSummary(ReadCameraSummary(path)));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

}  // namespace

void TForm1::JPGInfo1Click(QObject* sender)
{
    const bool fromList = sender == ListView1;
    for (const TListItem* item : ListView1->SelectedInListOrder()) {
        const QString text = InfoText(item->CaptionBytes());
        if (fromList) {
            // Each selected picture replaces the text of the one before.
            ListView1->setToolTip(text);
        } else {
            Ui.ShowMessage(this, text);
        }
    }
}

void TForm1::ShowStripInfo(const QString& path)
{
    if (path.isEmpty()) {
        return;
    }
    Form4->JvThumbView1->SetHintText(InfoText(PathBytes(path)));
}

void TForm1::MoreExifInfos1Click()
{
    for (const TListItem* item : ListView1->SelectedInListOrder()) {
        Form3->show();
        // The report is closed (and the text held within its bound) also
        // when an error ends it and the handler.
        struct CloseReport {
            TForm3* Window;
            ~CloseReport() { Window->EndReport(); }
        };
        Form3->StartReport();
        const CloseReport close{Form3};
        ReportPicture(
            item->CaptionBytes(), [this](const std::string& addition) { Form3->AddReportLine(addition); },
            [this] { Form3->ScrollToFirstLine(); });
    }
}
