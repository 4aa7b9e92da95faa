// SPDX-License-Identifier: GPL-3.0-or-later
// The info text on screen: the list's tooltip after clicks and arrow keys,
// the "EXIF-Info" message boxes, the strip's tooltip. The expected texts come
// from sortiva-cli info, the same reading without windows.
#include <QAction>
#include <QHelpEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include "../metadata/exif_fixture.h"
#include "app_windows.h"
#include "camera_summary.h"
#include "text.h"
#include "window_fixture.h"

namespace {

// What sortiva-cli info prints for path, as the windows show it (LF line
// ends, no line end after the last line).
QString CliInfo(const QString& path)
{
    return CliOutput({QStringLiteral("info"), path});
}

// The info text of a picture without EXIF data: the labels alone.
QString LabelsOnly()
{
    return DisplayText(FormatCameraSummary({})).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A JPEG whose EXIF block holds only a make and a model.
std::string MakeModelPicture(const std::string& make, const std::string& model)
{
    fixture::Tiff t;
    t.Directory({t.Ascii(0x010F, make), t.Ascii(0x0110, model)});
    t.Pad(64);
    return fixture::Jpeg({fixture::App1Exif(t.Bytes())});
}

}  // namespace

class InfoTextTest : public QObject, private WindowFixture<> {
    Q_OBJECT

private:
    // Opens the paths and shows the main window, so that clicks reach the list.
    void OpenShown(const QStringList& paths)
    {
        Open(paths);
        form1_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form1_));
    }
    TListView* List() const { return form1_->ListView1; }
    QString PathAt(int row) const { return List()->Item(row)->Caption(); }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect place = List()->visualItemRect(List()->Item(row));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers, place.center());
    }

private slots:
    void init() { QVERIFY(StartWindows()); }
    void cleanup() { StopWindows(); }

    void clicksAndArrowKeysPutTheInfoOfTheSelectionIntoTheListTooltip()
    {
        OpenShown({CopyOf("Canon_PowerShot_S40.jpg", "a.jpg"), CopyOf("Nikon_D70.jpg", "b.jpg"),
                   CopyOf("Olympus_C8080WZ.jpg", "c.jpg")});
        QVERIFY(List()->toolTip().isEmpty());

        ClickRow(0);
        const QString first = CliInfo(PathAt(0));
        QVERIFY(first.contains(QStringLiteral("Canon PowerShot S40")));
        QCOMPARE(List()->toolTip(), first);

        // The key's handler runs before the selection moves: the tooltip is
        // the info of the picture selected when the key was pressed.
        List()->setFocus();
        QTest::keyClick(List(), Qt::Key_Down);
        QTest::keyClick(List(), Qt::Key_Down);
        QCOMPARE(List()->SelectedInListOrder(), std::vector<TListItem*>({List()->Item(2)}));
        QCOMPARE(List()->toolTip(), CliInfo(PathAt(1)));
        QTest::keyClick(List(), Qt::Key_Up);
        QCOMPARE(List()->toolTip(), CliInfo(PathAt(2)));

        // Resting the pointer over the list shows the text.
        const QPoint over = List()->visualItemRect(List()->Item(0)).center();
        QHelpEvent rest(QEvent::ToolTip, over, List()->viewport()->mapToGlobal(over));
        QCoreApplication::sendEvent(List()->viewport(), &rest);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(RenderedText(QToolTip::text()), CliInfo(PathAt(2)));
        QToolTip::hideText();
    }

    void threeSelectedLeaveTheLastInListOrderAndAnEmptyClickKeepsTheText()
    {
        OpenShown({CopyOf("Canon_PowerShot_S40.jpg", "a.jpg"), CopyOf("Nikon_D70.jpg", "b.jpg"),
                   CopyOf("Olympus_C8080WZ.jpg", "c.jpg")});
        // The click adds the middle one to the other two: the last in list
        // order wins, not the one clicked.
        List()->Item(0)->setSelected(true);
        List()->Item(2)->setSelected(true);
        ClickRow(1, Qt::ControlModifier);
        QCOMPARE(List()->SelectedInListOrder().size(), std::size_t{3});
        const QString last = CliInfo(PathAt(2));
        QVERIFY(last.contains(QStringLiteral("C8080WZ")));
        QCOMPARE(List()->toolTip(), last);

        // A click on empty space below the items selects nothing.
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, QPoint(20, List()->viewport()->height() - 4));
        QVERIFY(List()->SelectedInListOrder().empty());
        QCOMPARE(List()->toolTip(), last);
    }

    void exifInfoShowsOneBoxPerPictureWithNothingCarriedOver()
    {
        const QString withExif = CopyOf("Canon_PowerShot_S40.jpg", "a.jpg");
        const QString without = Write("b.jpg", fixture::Jpeg({fixture::kApp0, fixture::kDqt}));
        OpenShown({withExif, without});
        List()->selectAll();

        form1_->JPGInfo1->trigger();
        QCOMPARE(ui_->Boxes.size(), 2);
        QCOMPARE(ui_->Boxes[0].Kind, ScriptedUi::Box::Kind::Message);
        QCOMPARE(ui_->Boxes[0].Text, CliInfo(withExif));
        QCOMPARE(ui_->Boxes[1].Kind, ScriptedUi::Box::Kind::Message);
        QCOMPARE(ui_->Boxes[1].Text, CliInfo(without));
        QCOMPARE(ui_->Boxes[1].Text, LabelsOnly());
        QVERIFY(ui_->Boxes[1].Text.contains(QStringLiteral("\nMake / Model :  / \n")));
        // The menu entry leaves the list's tooltip alone.
        QVERIFY(List()->toolTip().isEmpty());

        // Nothing selected, no box.
        List()->clearSelection();
        form1_->JPGInfo1->trigger();
        QCOMPARE(ui_->Boxes.size(), 2);
    }

    void stripInfoBecomesTheStripsTooltipText()
    {
        TThumbView* strip = windows_->Form4->JvThumbView1;
        const QString picture = CopyOf("Nikon_D70.jpg", "d70.jpg");
        form1_->ShowStripInfo(PathBytes(picture));
        QCOMPARE(strip->HintText(), CliInfo(picture));
        // No picture under the click: the text stays.
        form1_->ShowStripInfo(std::string());
        QCOMPARE(strip->HintText(), CliInfo(picture));
        // A path that is gone gives the labels alone.
        form1_->ShowStripInfo(PathBytes(dir_->filePath(QStringLiteral("gone.jpg"))));
        QCOMPARE(strip->HintText(), LabelsOnly());
    }

    void bytesShowAsUtf8WhereValidOtherwiseLatin1_data()
    {
        QTest::addColumn<QByteArray>("make");
        QTest::addColumn<QString>("shown");
        QTest::newRow("UTF-8") << QByteArray("Caf\xC3\xA9") << QStringLiteral("Caf\u00E9");
        QTest::newRow("Latin-1") << QByteArray("Caf\xE9") << QStringLiteral("Caf\u00E9");
        QTest::newRow("Latin-1 that looks like UTF-8 only in part")
            << QByteArray("\xC3\xA9\xE9") << QStringLiteral("\u00C3\u00A9\u00E9");
    }
    void bytesShowAsUtf8WhereValidOtherwiseLatin1()
    {
        QFETCH(QByteArray, make);
        QFETCH(QString, shown);
        OpenShown({Write("m.jpg", MakeModelPicture(make.toStdString(), "X"))});
        ClickRow(0);
        QVERIFY2(List()->toolTip().contains(QStringLiteral("\nMake / Model : ") + shown + QStringLiteral(" / X\n")),
                 qPrintable(List()->toolTip()));
    }
};

QTEST_MAIN(InfoTextTest)
#include "info_text_test.moc"
