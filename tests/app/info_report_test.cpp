// SPDX-License-Identifier: GPL-3.0-or-later
// The report window: "More Exif Infos" appends each selected picture's report
// as sortiva-cli report prints it, scrolls to the first line where the report
// reaches its summary, keeps its text when hidden and drops the oldest whole
// reports beyond its bound.
#include <stdexcept>

#include <QAction>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "../metadata/exif_fixture.h"
#include "app_windows.h"
#include "report.h"
#include "text.h"
#include "window_fixture.h"

namespace {

// What sortiva-cli report prints for the paths, as the report window holds
// it (no line end after the last line).
QString CliReport(const QStringList& paths)
{
    return CliOutput(QStringList{QStringLiteral("report")} + paths);
}

// A picture whose thumbnail directory is cut off inside its last entry, so
// the thumbnail block cannot be read: the report fails there.
std::string FailingThumbnailPicture()
{
    return fixture::JpegWithCutThumbnailDirectory();
}

const std::string kBareJpeg = fixture::Jpeg({fixture::kApp0, fixture::kDqt});

}  // namespace

class InfoReportTest : public QObject, private WindowFixture<> {
    Q_OBJECT

private:
    TForm3* form3_ = nullptr;

    // Selects the listed pictures at the given paths and asks for their
    // reports.
    void Report(const QStringList& paths)
    {
        SelectPaths(paths);
        form1_->MoreExifInfos1->trigger();
    }
    QString Text() const { return form3_->Memo1->toPlainText(); }
    QScrollBar* VerticalBar() const { return form3_->Memo1->verticalScrollBar(); }

private slots:
    void init()
    {
        QVERIFY(StartWindows());
        form3_ = windows_->Form3.get();
    }
    void cleanup() { StopWindows(); }

    void theSameReportTwiceIsAppendedTwiceAsTheCliPrintsIt()
    {
        const QString canon = CopyOf("Canon_PowerShot_S40.jpg", "canon.jpg");
        Open({canon});
        QVERIFY(!form3_->isVisible());
        Report({canon});
        QVERIFY(form3_->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(form3_));
        const QString once = CliReport({canon});
        QVERIFY(once.contains(QStringLiteral(" -- Maker Specific Data ---- ")));
        QCOMPARE(Text(), once);

        // Seen from the end, the next report brings the first line back.
        VerticalBar()->setValue(VerticalBar()->maximum());
        QVERIFY(VerticalBar()->value() > 0);
        Report({canon});
        QCOMPARE(Text(), CliReport({canon, canon}));
        QCOMPARE(form3_->ReportCount(), 2);
        QCOMPARE(VerticalBar()->value(), 0);
        // The columns of blanks line up: every character is one width.
        const QFontMetrics metrics(form3_->Memo1->font());
        QVERIFY(metrics.horizontalAdvance(QLatin1Char('i')) > 0);
        QCOMPARE(metrics.horizontalAdvance(QLatin1Char('W')), metrics.horizontalAdvance(QLatin1Char('i')));
        QCOMPARE(metrics.horizontalAdvance(QLatin1Char('0')), metrics.horizontalAdvance(QLatin1Char('i')));
        QVERIFY(ui_->Boxes.isEmpty());
    }

    void okHidesTheWindowAndTheTextStays()
    {
        const QString canon = CopyOf("Canon_PowerShot_S40.jpg", "canon.jpg");
        Open({canon});
        Report({canon});
        QTest::mouseClick(form3_->Button1, Qt::LeftButton);
        QVERIFY(!form3_->isVisible());
        QCOMPARE(Text(), CliReport({canon}));

        // Nothing selected: the window stays hidden.
        Report({});
        QVERIFY(!form3_->isVisible());
        Report({canon});
        QVERIFY(form3_->isVisible());
        QCOMPARE(Text(), CliReport({canon, canon}));
    }

    void selectedPicturesAreReportedInListOrderAndOnlyExifReportsScroll()
    {
        const QString canon = CopyOf("Canon_PowerShot_S40.jpg", "a.jpg");
        const QString bare = Write("b.jpg", kBareJpeg);
        const QString nikon = CopyOf("Nikon_D70.jpg", "c.jpg");
        Open({nikon, bare, canon});
        Report({nikon, canon, bare});
        QVERIFY(QTest::qWaitForWindowExposed(form3_));
        QCOMPARE(Text(), CliReport({canon, bare, nikon}));
        QVERIFY(Text().contains(QStringLiteral("Filename: ") + bare +
                                QStringLiteral("\n \n-- EXIF-Data -------------- \nErrStr = Not an EXIF file\n")));
        QCOMPARE(form3_->ReportCount(), 3);

        // A file without EXIF block ends its report before the scroll.
        VerticalBar()->setValue(VerticalBar()->maximum());
        const int atEnd = VerticalBar()->value();
        QVERIFY(atEnd > 0);
        Report({bare});
        QVERIFY(VerticalBar()->value() >= atEnd);
        Report({canon});
        QCOMPARE(VerticalBar()->value(), 0);
    }

    void aFailingReportEndsTheHandlerAndKeepsWhatWasAppended()
    {
        const QString broken = Write("a.jpg", FailingThumbnailPicture());
        const QString canon = CopyOf("Canon_PowerShot_S40.jpg", "b.jpg");
        Open({broken, canon});
        Report({broken, canon});
        QCOMPARE(ui_->Boxes.size(), 1);
        QCOMPARE(ui_->Boxes[0].Kind, ScriptedUi::Box::Kind::Error);
        // The CLI stops at the same place; the picture after it is not reported.
        QCOMPARE(Text(), CliReport({broken}));
        QVERIFY(Text().endsWith(QStringLiteral("Make = Maker")));
        QCOMPARE(form3_->ReportCount(), 1);
    }

    void theBoundDropsTheOldestWholeReportsFirst()
    {
        // The middle report is the longest, so once it goes the newest fits twice.
        const QString a = CopyOf("canon-ixus.jpg", "a.jpg");
        const QString b = CopyOf("Canon_PowerShot_S40.jpg", "b.jpg");
        const QString c = CopyOf("Nikon_D70.jpg", "c.jpg");
        Open({a, b, c});
        const QString lastTwo = CliReport({b, c});
        const QString last = CliReport({c});

        // Room for the last two reports exactly.
        form3_->ReportTextLimit = lastTwo.size();
        Report({a});
        Report({b});
        Report({c});
        QCOMPARE(Text(), lastTwo);
        QCOMPARE(form3_->ReportCount(), 2);

        // One character less: the older of them goes as a whole.
        form3_->ReportTextLimit = lastTwo.size() - 1;
        Report({c});
        QCOMPARE(Text(), CliReport({c, c}));
        QCOMPARE(form3_->ReportCount(), 2);
        QCOMPARE(form3_->TextSize(), Text().size());
    }

    void aReportLongerThanTheBoundKeepsItsLastWholeLines()
    {
        const QString c = CopyOf("canon-ixus.jpg", "c.jpg");
        Open({c});
        form3_->ReportTextLimit = 100;
        Report({c});
        Report({c});
        const QString report = CliReport({c});
        const QString kept = Text();
        QCOMPARE(form3_->ReportCount(), 1);
        QVERIFY(kept.size() <= 100);
        QVERIFY(report.endsWith(QStringLiteral("\n") + kept));
        // One more line would not have fitted.
        const QString before = report.left(report.size() - kept.size() - 1);
        const QString previousLine = before.mid(before.lastIndexOf(QLatin1Char('\n')) + 1);
        QVERIFY(previousLine.size() + 1 + kept.size() > 100);
    }

    void theDefaultBoundKeepsAboutFiveMegabytes()
    {
        QCOMPARE(form3_->ReportTextLimit, qsizetype{5 * 1024 * 1024});
        // Six reports of a million characters each (line ends included): the
        // first goes, five stay.
        const std::string line(999, 'x');
        for (int report = 0; report < 6; ++report) {
            form3_->StartReport();
            form3_->AddReportLine("Filename: " + std::to_string(report) + std::string(999 - 11, ' '));
            for (int i = 1; i < 1000; ++i) {
                form3_->AddReportLine(line);
            }
            form3_->EndReport();
        }
        QCOMPARE(form3_->ReportCount(), 5);
        QCOMPARE(form3_->TextSize(), qsizetype{5 * 1000 * 1000 - 1});
        QVERIFY(Text().startsWith(QStringLiteral("Filename: 1 ")));
    }

    // The window's scroll hangs on this: the end of a report runs where the
    // summary block was reached, also when that block fails, and nowhere else.
    void theReportEndRunsOnlyWhereTheSummaryBlockWasReached()
    {
        const std::string canon = PathBytes(CopyOf("Canon_PowerShot_S40.jpg", "canon.jpg"));
        int ends = 0;
        std::vector<std::string> added;
        const ReportSink collect = [&added](const std::string& a) { added.push_back(a); };
        const ReportEnd count = [&ends] { ++ends; };

        ReportPicture(canon, collect, count);
        QCOMPARE(ends, 1);
        QCOMPARE(added.back(), std::string(" ** Light Meter mode is Center"));

        ReportPicture(PathBytes(Write("bare.jpg", kBareJpeg)), collect, count);
        ReportPicture(PathBytes(dir_->filePath(QStringLiteral("gone.jpg"))), collect, count);
        QVERIFY_THROWS_EXCEPTION(
            std::exception, ReportPicture(PathBytes(Write("broken.jpg", FailingThumbnailPicture())), collect, count));
        QCOMPARE(ends, 1);

        // A failure inside the summary block: the end runs, then the error goes on.
        const ReportSink failInSummary = [](const std::string& a) {
            if (a == " -- EXIF Summary -(long)---- ") {
                throw std::runtime_error("summary failed");
            }
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReportPicture(canon, failInSummary, count));
        QCOMPARE(ends, 2);
    }
};

QTEST_MAIN(InfoReportTest)
#include "info_report_test.moc"
