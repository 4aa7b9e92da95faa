// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTimer>

#include "app_info.h"
#include "copy_run.h"
#include "copy_session.h"
#include "copy_target.h"
#include "guard.h"
#include "list_file.h"
#include "text.h"
#include "ui_services.h"
#include "window_font.h"
#include "window_frame.h"
#include "windows/form2.h"
#include "windows/form3.h"
#include "windows/form4.h"

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect place)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

// The layout's sizes fit captions in an 8-point Windows font; a wider
// desktop font gets the room its caption needs. Check boxes grow to the
// right, labels (which end just before their field) to the left.
void FitCaption(QWidget* control, bool growLeft)
{
    const int needed = control->sizeHint().width();
    QRect place = control->geometry();
    if (needed <= place.width()) {
        return;
    }
    if (growLeft) {
        place.setLeft(place.right() + 1 - needed);
    } else {
        place.setWidth(needed);
    }
    control->setGeometry(place);
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption, QRect place, bool checked)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(place);
    box->setChecked(checked);
    FitCaption(box, false);
    return box;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect place)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FitCaption(label, true);
    return label;
}

TSpinEdit* MakeSpinEdit(QWidget* parent, const char* name, QRect place)
{
    auto* field = new TSpinEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(place);
    field->setEnabled(false);
    return field;
}

QAction* MakeEntry(QMenu* menu, const char* name, const QString& caption)
{
    QAction* entry = menu->addAction(caption);
    entry->setObjectName(QLatin1String(name));
    return entry;
}

QAction* MakeSeparator(QMenu* menu, const char* name)
{
    QAction* line = menu->addSeparator();
    line->setObjectName(QLatin1String(name));
    return line;
}

}  // namespace

TForm1::TForm1(UiServices& ui, QWidget* parent) : QWidget(parent, Qt::Window), ui_(ui)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("%1 %2").arg(QLatin1String(kProductName), QLatin1String(kProductVersion)));
    resize(kWidth, kHeight);
    KeepOuterSize(this);
    UseWindowFont(this);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    JvXPButton2 = MakeButton(this, "JvXPButton2", tr("Open"), {32, 8, 73, 21});
    CheckBox1 = MakeCheckBox(this, "CheckBox1", tr("Preview"), {168, 8, 73, 17}, false);
    CheckBox2 = MakeCheckBox(this, "CheckBox2", tr("Compress JPG after copy"), {288, 8, 153, 17}, false);
    JvXPButton1 = MakeButton(this, "JvXPButton1", tr("Copy"), {472, 8, 73, 21});
    CheckBox3 = MakeCheckBox(this, "CheckBox3", tr("View all picture"), {167, 36, 97, 17}, true);

    ListView1 = new TListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(8, 56, 537, 313);
    ListView1->setHeaderLabels({tr("Picture"), tr("Number")});
    ListView1->setColumnWidth(0, 450);
    ListView1->setColumnWidth(1, 50);

    JvXPButton3 = MakeButton(this, "JvXPButton3", tr("About"), {8, 376, 73, 21});

    // The thumbnail at its own size from the top-left corner, clipped.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(96, 375, 137, 97);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(false);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(240, 375, 265, 17);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setVisible(false);

    Label1 = MakeLabel(this, "Label1", tr("Change Pict. height"), {249, 407, 93, 13});
    SpinEdit1 = MakeSpinEdit(this, "SpinEdit1", {347, 405, 55, 22});
    Label2 = MakeLabel(this, "Label2", tr("width"), {409, 407, 25, 13});
    SpinEdit2 = MakeSpinEdit(this, "SpinEdit2", {441, 403, 65, 22});
    JvXPButton4 = MakeButton(this, "JvXPButton4", tr("&Close"), {288, 440, 73, 21});

    // The list takes up the window's size; the other controls stay by the
    // nearer edges.
    GrowWithWindow(this, {ListView1});

    setTabOrder(ListView1, JvXPButton1);
    setTabOrder(JvXPButton1, JvXPButton2);
    setTabOrder(JvXPButton2, CheckBox1);
    setTabOrder(CheckBox1, CheckBox2);
    setTabOrder(CheckBox2, SpinEdit1);
    setTabOrder(SpinEdit1, SpinEdit2);
    setTabOrder(SpinEdit2, CheckBox3);
    setTabOrder(CheckBox3, JvXPButton3);
    setTabOrder(JvXPButton3, JvXPButton4);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Deleteall1 = MakeEntry(PopupMenu1, "Deleteall1", tr("Clear all"));
    Clearselectedonly1 = MakeEntry(PopupMenu1, "Clearselectedonly1", tr("Clear selected only"));
    Note1 = MakeSeparator(PopupMenu1, "Note1");
    Note2 = PopupMenu1->addMenu(tr("Note"));
    Note2->setObjectName(QStringLiteral("Note2"));
    N11 = MakeEntry(Note2, "N11", QStringLiteral("1"));
    N21 = MakeEntry(Note2, "N21", QStringLiteral("2"));
    N31 = MakeEntry(Note2, "N31", QStringLiteral("3"));
    N41 = MakeEntry(Note2, "N41", QStringLiteral("4"));
    N51 = MakeEntry(Note2, "N51", QStringLiteral("5"));
    N61 = MakeEntry(Note2, "N61", QStringLiteral("6"));
    N1 = MakeSeparator(PopupMenu1, "N1");
    JPGInfo1 = MakeEntry(PopupMenu1, "JPGInfo1", tr("EXIF-Info"));
    MoreExifInfos1 = MakeEntry(PopupMenu1, "MoreExifInfos1", tr("More Exif Infos"));
    N2 = MakeSeparator(PopupMenu1, "N2");
    Viewpictureexternal1 = MakeEntry(PopupMenu1, "Viewpictureexternal1", tr("View picture external"));
    N3 = MakeSeparator(PopupMenu1, "N3");
    CopyCompanions1 = MakeEntry(PopupMenu1, "CopyCompanions1", tr("Copy RAW and sidecar files too"));
    CopyCompanions1->setCheckable(true);
    CopyCompanions1->setChecked(true);
    StretchCopies1 = MakeEntry(PopupMenu1, "StretchCopies1", tr("Stretch scaled copies to the exact size"));
    StretchCopies1->setCheckable(true);
    StretchCopies1->setChecked(false);

    const auto wire = [this](auto* source, auto signal, void (TForm1::*handler)()) {
        connect(source, signal, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    wire(JvXPButton1, &QPushButton::clicked, &TForm1::JvXPButton1Click);
    wire(JvXPButton2, &QPushButton::clicked, &TForm1::JvXPButton2Click);
    wire(JvXPButton3, &QPushButton::clicked, &TForm1::JvXPButton3Click);
    wire(JvXPButton4, &QPushButton::clicked, &TForm1::JvXPButton4Click);
    wire(CheckBox2, &QCheckBox::clicked, &TForm1::CheckBox2Click);
    wire(CheckBox3, &QCheckBox::clicked, &TForm1::CheckBox3Click);
    wire(ListView1, &TListView::DoubleClicked, &TForm1::ListView1DblClick);
    wire(Deleteall1, &QAction::triggered, &TForm1::Deleteall1Click);
    wire(Clearselectedonly1, &QAction::triggered, &TForm1::Clearselectedonly1Click);
    wire(N11, &QAction::triggered, &TForm1::N11Click);
    wire(N21, &QAction::triggered, &TForm1::N21Click);
    wire(N31, &QAction::triggered, &TForm1::N31Click);
    wire(N41, &QAction::triggered, &TForm1::N41Click);
    wire(N51, &QAction::triggered, &TForm1::N51Click);
    wire(N61, &QAction::triggered, &TForm1::N61Click);
    wire(MoreExifInfos1, &QAction::triggered, &TForm1::MoreExifInfos1Click);
    wire(Viewpictureexternal1, &QAction::triggered, &TForm1::Viewpictureexternal1Click);
    connect(JPGInfo1, &QAction::triggered, this, [this] { Guarded([this] { JPGInfo1Click(JPGInfo1); }); });
    connect(ListView1, &TListView::Clicked, this, [this] { Guarded([this] { ListView1Click(ListView1); }); });
    connect(ListView1, &TListView::KeyDown, this,
            [this](QKeyEvent* key) { Guarded([this, key] { ListView1KeyDown(ListView1, key); }); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { Guarded([this, column] { ListView1ColumnClick(column); }); });
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at)); });

    // Not in the popup menu: keys only, in every window that shows the list.
    UndoAction = new QAction(tr("Undo"), this);
    UndoAction->setObjectName(QStringLiteral("UndoAction"));
    UndoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoAction = new QAction(tr("Redo"), this);
    RedoAction->setObjectName(QStringLiteral("RedoAction"));
    RedoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* action : {UndoAction, RedoAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    wire(UndoAction, &QAction::triggered, &TForm1::UndoActionClick);
    wire(RedoAction, &QAction::triggered, &TForm1::RedoActionClick);

    Pictures.Subscribe([this](const PictureListChange& change) { ShowPictures(change); });

    Guarded([this] { FormCreate(); });
}

TForm1::~TForm1()
{
    // Only when the program ends some other way than through EndSession or
    // a close: the run is stopped and waited for before the window goes.
    activeCopy_.reset();
}

void TForm1::SetWindows(TForm3* form3, TForm2* form2, TForm4* form4)
{
    form3_ = form3;
    form2_ = form2;
    form4_ = form4;
    WireViewWindow();
    WireStripWindow();
    for (QWidget* window : {static_cast<QWidget*>(form2_), static_cast<QWidget*>(form4_)}) {
        if (window != nullptr) {
            window->addAction(UndoAction);
            window->addAction(RedoAction);
        }
    }
    WireFileDrops();
}

void TForm1::Guarded(const std::function<void()>& handler)
{
    RunGuarded(this, ui_, handler);
}

bool TForm1::event(QEvent* event)
{
    // Closing during a run stops it first; the window closes after the
    // run's closing box.
    if (event->type() == QEvent::Close && activeCopy_) {
        activeCopy_->RequestStop();
        closeAfterCopy_ = true;
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::WindowActivate) {
        Guarded([this] { FormActivate(); });
    }
    if (event->type() == QEvent::Show && FirstActivation) {
        // A window system without a window manager activates no window: the
        // strip then comes up shortly after the main window all the same.
        // Where the activation comes first, it has placed the strip already.
        QTimer::singleShot(kStripWithoutActivation, this, [this] { Guarded([this] { ShowStripFirstTime(); }); });
    }
    return QWidget::event(event);
}

QStringList TForm1::OpenDialogFilters()
{
    return {QStringLiteral("*.jpg (*.jpg)"), tr("All files (*)")};
}

void TForm1::FormCreate()
{
    ListView1->headerItem()->setText(0, tr("Name"));
    ListView1->headerItem()->setText(1, tr("Number"));
    FirstActivation = true;
}

void TForm1::PlaceStripWindow()
{
    form4_->move(x() - TForm4::kWidth, y());
}

void TForm1::FormActivate()
{
    ShowStripFirstTime();
}

void TForm1::ShowStripFirstTime()
{
    if (!FirstActivation || form4_ == nullptr) {
        return;
    }
    PlaceStripWindow();
    form4_->ShowNormal();
    FirstActivation = false;
}

void TForm1::JvXPButton1Click()
{
    // During a run the button reads "Stop".
    if (activeCopy_) {
        activeCopy_->RequestStop();
        return;
    }
    const std::optional<QString> folder =
        ui_.GetExistingDirectory(this, tr("Select the target folder!"), TargetPickerStart());
    if (folder) {
        lastTarget_ = *folder;
    } else {
        // Cancelling the picker still ends like a run.
        ui_.ShowMessage(this, tr("Copy finish"));
        return;
    }
    // The items are taken once, before the first file.
    CopyRequest request;
    for (std::size_t i = 0; i < Pictures.Count(); ++i) {
        request.Items.push_back({Pictures.At(i).Path, Pictures.At(i).Number});
    }
    request.Target = PathBytesOnDisk(*folder);
    request.Controls = ReadCopyControls();
    // A copy into the card the pictures come from is asked about; No ends
    // like a cancelled picker.
    if (const std::optional<std::string> source = SourceFolderHolding(request.Items, request.Target)) {
        const QString question = tr("The target %1 is inside the folder the pictures come from (%2).\n\n"
                                    "Copy there anyway?")
                                     .arg(DisplayText(request.Target), DisplayText(*source));
        if (!ui_.AskYesNo(this, question)) {
            ui_.ShowMessage(this, tr("Copy finish"));
            return;
        }
    }

    // The run works on its own threads; this one shows its progress and
    // answers input until the run's end arrives through the event loop.
    CopySessionEvents events;
    events.Progress = [this](const CopyProgress&) {
        if (!progressPosted_.exchange(true)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    progressPosted_ = false;
                    if (activeCopy_) {
                        ShowCopyProgress(activeCopy_->LastProgress(), activeCopy_->Count());
                    }
                },
                Qt::QueuedConnection);
        }
    };
    events.Ended = [this] {
        QMetaObject::invokeMethod(
            this, [this] { FinishCopy(); }, Qt::QueuedConnection);
    };
    activeCopy_ = std::make_unique<CopySession>(std::move(request), std::move(events));
    WireCopySession();
    ShowCopyRunning(true);
    ShowCopyProgress(CopyProgress{}, activeCopy_->Count());
    activeCopy_->Start();
}

void TForm1::WireCopySession()
{
    // The scaling fields and "Compress JPG after copy" stay live: a change
    // reaches the files taken up after it.
    copyWiring_ = std::make_unique<QObject>();
    const auto readControls = [this] {
        if (activeCopy_) {
            activeCopy_->SetControls(ReadCopyControls());
        }
    };
    connect(CopyCompanions1, &QAction::toggled, copyWiring_.get(), readControls);
    connect(StretchCopies1, &QAction::toggled, copyWiring_.get(), readControls);
    connect(CheckBox2, &QCheckBox::toggled, copyWiring_.get(), readControls);
    connect(SpinEdit1, &QSpinBox::valueChanged, copyWiring_.get(), readControls);
    connect(SpinEdit2, &QSpinBox::valueChanged, copyWiring_.get(), readControls);
    // A child of the window, as its shortcuts must be; it goes with the run.
    copyEscape_ = std::make_unique<QShortcut>(QKeySequence(Qt::Key_Escape), this);
    connect(copyEscape_.get(), &QShortcut::activated, copyWiring_.get(), [this] {
        if (activeCopy_) {
            activeCopy_->RequestStop();
        }
    });
}

CopyControls TForm1::ReadCopyControls() const
{
    return {CheckBox2->isChecked(), static_cast<int32_t>(SpinEdit1->value()), static_cast<int32_t>(SpinEdit2->value()),
            CopyCompanions1->isChecked(), StretchCopies1->isChecked()};
}

void TForm1::ShowCopyRunning(bool running)
{
    // The list stays for looking (selection, tooltip, preview, viewers) but
    // does not change until the run has ended: the commands that would
    // change it are off and the list itself refuses every change.
    Pictures.SetFrozen(running);
    for (QWidget* command : {static_cast<QWidget*>(JvXPButton2), static_cast<QWidget*>(JvXPButton4)}) {
        command->setEnabled(!running);
    }
    for (QAction* change : {Deleteall1, Clearselectedonly1, Note2->menuAction()}) {
        change->setEnabled(!running);
    }
    JvXPButton1->setText(running ? tr("Stop") : tr("Copy"));
    if (!running && std::exchange(numbersLockedNote_, false)) {
        SetCaptionNote({});
        if (form4_ != nullptr) {
            form4_->setWindowTitle(tr("All picture"));
        }
    }
    ProgressBar1->setRange(0, kProgressSteps);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(running);
    ProgressBar1->setVisible(running);
}

void TForm1::FinishCopy()
{
    if (!activeCopy_ || !activeCopy_->Ended()) {
        return;
    }
    CopyOutcome outcome = activeCopy_->TakeOutcome();
    // The session's thread has nothing left to do but return.
    activeCopy_.reset();
    copyWiring_.reset();
    copyEscape_.reset();
    ShowCopyRunning(false);
    if (!endingSession_) {
        Guarded([this, &outcome] {
            if (outcome.Failure) {
                std::rethrow_exception(outcome.Failure);
            }
            // A folder that could not be made ends the run; what happened
            // to the files before is listed below it.
            ShowCopyClosingBox(outcome.Aborted, Translated(outcome.Heading).toStdString(), outcome.Result.Notes);
        });
    }
    if (std::exchange(closeAfterCopy_, false)) {
        close();
    }
    if (!heldNames_.empty() && !endingSession_) {
        Guarded([this] { AddNames(std::exchange(heldNames_, {})); });
        // In the list now (or refused, and said so): no longer held apart.
        if (keeper_) {
            keeper_->SetHeld({});
        }
    }
    emit CopyEnded();
    if (afterCopyEnded_) {
        std::exchange(afterCopyEnded_, {})();
    }
}

void TForm1::ShowCopyProgress(const CopyProgress& progress, std::size_t count)
{
    ProgressBar1->setValue(static_cast<int>(progress.Fraction * kProgressSteps));
    ProgressBar1->setFormat(tr("%1 of %2").arg(progress.Finished).arg(count));
}

void TForm1::ShowCopyClosingBox(bool error, const std::string& heading, const std::vector<CopyNote>& notes)
{
    // Each note in the user's language, path and text as UTF-8 each on its
    // own, so that a path that is not UTF-8 leaves the translated words be.
    std::vector<CopyNote> shown;
    shown.reserve(notes.size());
    for (const CopyNote& note : notes) {
        shown.emplace_back(DisplayText(note.Path).toStdString(), Translated(note.Message).toStdString(), note.Failure);
    }
    const CopyClosingBox box = CopyClosingMessage(heading, shown, [](std::size_t more) {
        return tr("... and %1 more (the whole list is in the details)").arg(more).toStdString();
    });
    ui_.ShowLongMessage(this, error, DisplayText(box.Text), DisplayText(box.Details));
}

QString TForm1::TargetPickerStart() const
{
    if (!lastTarget_.isEmpty()) {
        return lastTarget_;
    }
    // The first time the user's pictures folder: never the card, where one
    // Enter would copy the pictures into the card itself.
    const std::string pictures = PicturesFolder();
    return pictures.empty() ? QDir::homePath() : PathFromBytes(pictures);
}

void TForm1::JvXPButton3Click()
{
    ui_.ShowMessage(this, tr("%1 %2: number your photographs 1 to 6 and copy them into numbered folders.")
                              .arg(QLatin1String(kProductName), QLatin1String(kProductVersion)));
}

void TForm1::JvXPButton4Click()
{
    close();
}

void TForm1::CheckBox2Click()
{
    const bool checked = CheckBox2->isChecked();
    if (checked) {
        ui_.ShowMessage(this, tr("Compress take a little while\r\nChange Picture height and width 0 --> disabled"));
    }
    SpinEdit1->setEnabled(checked);
    SpinEdit2->setEnabled(checked);
}

void TForm1::AddPictures(const std::vector<std::string>& paths)
{
    Pictures.Open(paths, CheckBox3->isChecked());
}

void TForm1::JvXPButton2Click()
{
    const QStringList paths = ui_.GetOpenFileNames(this, OpenDialogFilters());
    if (paths.isEmpty()) {
        return;
    }
    // The dialog answers with text: each name is found again as the bytes
    // the file system holds.
    std::vector<std::string> bytes;
    bytes.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths) {
        bytes.push_back(PathBytesOnDisk(path));
    }
    AddPictures(bytes);
}

void TForm1::SetSelectedNumber(const QString& text)
{
    if (Pictures.Frozen()) {
        SayNumbersLocked();
        return;
    }
    Pictures.SetNumber(ListView1->SelectedIndices(), PathBytes(text));
}

void TForm1::N11Click()
{
    SetSelectedNumber(QStringLiteral("1"));
}
void TForm1::N21Click()
{
    SetSelectedNumber(QStringLiteral("2"));
}
void TForm1::N31Click()
{
    SetSelectedNumber(QStringLiteral("3"));
}
void TForm1::N41Click()
{
    SetSelectedNumber(QStringLiteral("4"));
}
void TForm1::N51Click()
{
    SetSelectedNumber(QStringLiteral("5"));
}
void TForm1::N61Click()
{
    SetSelectedNumber(QStringLiteral("6"));
}

void TForm1::ListView1KeyDown(QObject* /*sender*/, QKeyEvent* key)
{
    const int code = key->key();
    if (code == Qt::Key_Return || code == Qt::Key_Enter) {
        ListView1DblClick();
    } else if (code == Qt::Key_Up || code == Qt::Key_Down) {
        ListView1Click(ListView1);
    } else if (code >= Qt::Key_1 && code <= Qt::Key_6 && (key->modifiers() & Qt::KeypadModifier)) {
        // Only the numeric keypad numbers; the digits of the main keyboard
        // are left to the list.
        SetSelectedNumber(QString::number(code - Qt::Key_0));
    }
}

void TForm1::ListView1ColumnClick(int column)
{
    Pictures.SortByColumn(column);
}

void TForm1::Deleteall1Click()
{
    // The pictures of the last list that were not here go as well.
    if (keeper_) {
        keeper_->ForgetKept();
    }
    Pictures.ClearAll();
    // No picture is left to tell about.
    ListView1->setToolTip(QString());
}

void TForm1::Clearselectedonly1Click()
{
    ListView1->clearSelection();
    if (!CheckBox3->isChecked()) {
        return;
    }
    // Where the user has put it.
    form4_->ShowNormal();
    Pictures.AddAllToStrip();
}

// A copy under way freezes the list: undo and redo then change nothing.
void TForm1::UndoActionClick()
{
    Pictures.Undo();
}

void TForm1::RedoActionClick()
{
    Pictures.Redo();
}

void TForm1::ShowPictures(const PictureListChange& change)
{
    // The strip follows the list by itself.
    ListView1->ShowItems(Pictures.Items(), change);
    SetCaptionNote({});
}

void TForm1::SetCaptionNote(const QString& note)
{
    if (note.isEmpty() && !hasCaptionNote_) {
        return;
    }
    QString caption = QStringLiteral("%1 %2").arg(QLatin1String(kProductName), QLatin1String(kProductVersion));
    if (!note.isEmpty()) {
        caption += QStringLiteral(" - ") + note;
    }
    setWindowTitle(caption);
    hasCaptionNote_ = !note.isEmpty();
}

void TForm1::SayNumbersLocked()
{
    const QString why = tr("numbers are locked while copying");
    SetCaptionNote(why);
    if (form4_ != nullptr) {
        form4_->setWindowTitle(tr("All picture - %1").arg(why));
    }
    numbersLockedNote_ = true;
}

void TForm1::SelectFirstIfNone()
{
    if (ListView1->currentItem() == nullptr && ListView1->Count() > 0) {
        ListView1->SelectOnly(0);
    }
}

void TForm1::SaveListNow()
{
    if (keeper_) {
        keeper_->Flush();
    }
}

void TForm1::EndSession(std::function<void()> then)
{
    SaveListNow();
    endingSession_ = true;
    if (!activeCopy_) {
        then();
        return;
    }
    // Not a wait here: the run's end comes through the event loop.
    activeCopy_->RequestStop();
    afterCopyEnded_ = std::move(then);
}

void TForm1::ReportListNotKept(const std::string& why)
{
    ui_.ShowError(
        this, QLatin1String(kProductName),
        tr("Sortiva cannot keep its list in %1\nIt goes on, but will not remember the list.").arg(DisplayText(why)));
}

void TForm1::RememberSettings(const QString& settingsPath)
{
    // An ini file written through a temporary file and a rename (QSettings
    // does so), so a crash leaves the former switches or the new ones.
    auto settings = std::make_shared<QSettings>(settingsPath, QSettings::IniFormat);
    const QString companionsKey = QStringLiteral("copy/companions");
    CopyCompanions1->setChecked(settings->value(companionsKey, true).toBool());
    connect(CopyCompanions1, &QAction::toggled, this, [settings, companionsKey](bool on) {
        settings->setValue(companionsKey, on);
        settings->sync();
    });
    const QString stretchKey = QStringLiteral("copy/stretch");
    StretchCopies1->setChecked(settings->value(stretchKey, false).toBool());
    connect(StretchCopies1, &QAction::toggled, this, [settings, stretchKey](bool on) {
        settings->setValue(stretchKey, on);
        settings->sync();
    });
}

void TForm1::RememberList(const std::string& listPath,
                          std::function<void(const std::string& path, const std::string& text)> writer)
{
    Guarded([this, &listPath, &writer] {
        keeper_.reset();
        if (listPath.empty()) {
            ReportListNotKept(tr("a folder of its own: no home folder is known").toStdString());
            return;
        }
        const std::string folderProblem = PrepareListFolder(listPath);
        RestoredList restored = RestoreListFile(listPath);
        Pictures.Reset(std::move(restored.State));
        if (CheckBox3->isChecked()) {
            Pictures.ShowAllInStrip();
        }
        // The keeper reports from its own thread; the box comes up on this one.
        keeper_ = std::make_unique<ListFileKeeper>(
            Pictures, listPath,
            [this](const std::string& why) {
                QMetaObject::invokeMethod(
                    this, [this, why] { ReportListNotKept(why); }, Qt::QueuedConnection);
            },
            writer ? std::move(writer) : ListTextWriter(WriteListTextToDisk));
        // Keys in quick succession cost this thread one copy of the list
        // per interval, not one per key.
        keeper_->SetScheduler([this](std::chrono::milliseconds delay, std::function<void()> call) {
            QTimer::singleShot(delay, this, std::move(call));
        });
        keeper_->SetKept(std::move(restored.Missing));
        const std::size_t missing = keeper_->KeptCount();
        if (!restored.Problem.Empty()) {
            SetCaptionNote(tr("the last list could not be read (%1)%2")
                               .arg(Translated(restored.Problem),
                                    restored.KeptAs.empty() ? QString() : tr(" and is kept as list.bad")));
        } else if (missing == 1) {
            SetCaptionNote(tr("1 picture of the last list is not here (kept until it comes back)"));
        } else if (missing > 1) {
            SetCaptionNote(tr("%1 pictures of the last list are not here (kept until they come back)").arg(missing));
        }
        SelectFirstIfNone();
        if (!folderProblem.empty()) {
            keeper_->SetReported();
            ReportListNotKept(folderProblem);
        }
    });
}
