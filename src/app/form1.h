// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "listview.h"
#include "picture_list.h"
#include "spinedit.h"

struct CopyRunResult;

struct CopyControls;
struct CopyNote;
struct CopyProgress;
class CopySession;

class QAction;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QShortcut;
class TForm2;
class TForm3;
class TForm4;
class ListFileKeeper;
class UiServices;

// The main window: the picture list with its popup menu, the buttons Open,
// Copy, About and Close, the check boxes, the preview, the progress bar and
// the scaling fields. Every event reaches its handler through RunGuarded, so
// an error of a handler ends that handler with one message box. The list's
// pictures and numbers live in Pictures; the list and the strip show it.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 568;
    static constexpr int kHeight = 510;
    // How long after its first showing the main window waits for an
    // activation before it shows the strip without one.
    static constexpr std::chrono::milliseconds kStripWithoutActivation{250};

    explicit TForm1(UiServices& ui, QWidget* parent = nullptr);
    ~TForm1() override;

    // The secondary windows, created after this one; all handlers that reach
    // them run only once they are set.
    void SetWindows(TForm3* form3, TForm2* form2, TForm4* form4);

    QPushButton* JvXPButton2;  // "Open"
    QCheckBox* CheckBox1;      // "Preview"
    QCheckBox* CheckBox2;      // "Compress JPG after copy"
    QPushButton* JvXPButton1;  // "Copy"
    QCheckBox* CheckBox3;      // "View all picture"
    TListView* ListView1;
    QPushButton* JvXPButton3;  // "About"
    QLabel* Image1;            // preview of the embedded thumbnail
    QProgressBar* ProgressBar1;
    QLabel* Label1;
    TSpinEdit* SpinEdit1;
    QLabel* Label2;
    TSpinEdit* SpinEdit2;
    QPushButton* JvXPButton4;  // "&Close"

    QMenu* PopupMenu1;
    QAction* Deleteall1;
    QAction* Clearselectedonly1;
    QAction* Note1;
    QMenu* Note2;
    QAction* N11;
    QAction* N21;
    QAction* N31;
    QAction* N41;
    QAction* N51;
    QAction* N61;
    QAction* N1;
    QAction* JPGInfo1;
    QAction* MoreExifInfos1;
    QAction* N2;
    QAction* Viewpictureexternal1;
    QAction* N3;
    // "Copy RAW and sidecar files too": a picture's companions go with it
    // in a copy (on by default).
    QAction* CopyCompanions1;
    // "Stretch scaled copies to the exact size": scaled copies take the two
    // size fields exactly instead of fitting into them (off by default).
    QAction* StretchCopies1;

    // Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y: undo and redo of the list's
    // changes, in this window and in the view and strip windows.
    QAction* UndoAction;
    QAction* RedoAction;

    // The pictures of the list with their numbers and the history of changes.
    PictureList Pictures;

    // Reads the list kept at listPath back into the list and from then on
    // writes it there after every change. Pictures that are gone and a file
    // that cannot be read are told in the caption; a folder where the list
    // cannot be kept is told once in a box, and the window goes on without
    // it. Without a call nothing is read or written. Pictures of the file
    // that are not there are kept in it (the caption says how many) until
    // they are back at a later start or "Clear all" empties the list. The
    // file is written off this thread: writer (the real one when not given)
    // runs on the keeper's thread.
    void RememberList(const std::string& listPath,
                      std::function<void(const std::string& path, const std::string& text)> writer = {});
    // Reads the switches kept at settingsPath ("Copy RAW and sidecar files
    // too") and from then on writes them there when they change. Without a
    // call nothing is read or written and the switches start as their
    // defaults.
    void RememberSettings(const QString& settingsPath);
    // Adds the files at paths (the file system's bytes) to the list exactly
    // as "Open" does after its dialog.
    void AddPictures(const std::vector<std::string>& paths);

    void FormCreate();
    void FormActivate();
    // Starts a numbered copy of the list on its own thread (the copy session)
    // and returns; during a run it stops the run. The run's end reaches the
    // window through its event loop, which shows the closing box.
    void JvXPButton1Click();
    // Whether a numbered copy is under way.
    bool CopyRunning() const { return activeCopy_ != nullptr; }
    // The one box that ends a run: heading and notes, fitted to the screen.
    void ShowCopyClosingBox(bool error, const std::string& heading, const std::vector<CopyNote>& notes);
    // The bar of a run: its share done and "N of M".
    void ShowCopyProgress(const CopyProgress& progress, std::size_t count);
    void JvXPButton2Click();
    void JvXPButton3Click();
    void JvXPButton4Click();
    void CheckBox2Click();
    void CheckBox3Click();
    virtual void ListView1Click(QObject* sender);
    virtual void ListView1DblClick();
    void ListView1KeyDown(QObject* sender, QKeyEvent* key);
    void ListView1ColumnClick(int column);
    void SetSelectedNumber(const QString& text);
    void N11Click();
    void N21Click();
    void N31Click();
    void N41Click();
    void N51Click();
    void N61Click();
    void Deleteall1Click();
    void Clearselectedonly1Click();
    void JPGInfo1Click(QObject* sender);
    void MoreExifInfos1Click();
    // The info text of the picture at path as the strip's tooltip text;
    // nothing for an empty path.
    void ShowStripInfo(const std::string& path);
    void Viewpictureexternal1Click();
    void UndoActionClick();
    void RedoActionClick();

    // The filters of the file-open dialog, the first preselected.
    static QStringList OpenDialogFilters();

    // Adds files and folders given from outside the dialog (the command line,
    // a drop) as "Open" adds the chosen files: a folder gives the JPEG files
    // directly inside it. Names that add nothing, and refusedUrls, are
    // listed in one box.
    // Pictures already listed (or given twice) are not added again; how
    // many there were is said in the box, or where there is none in the
    // caption.
    // Names are the file system's bytes, used as they are.
    void AddNames(const std::vector<std::string>& names, const QStringList& refusedUrls = {});
    // Names handed over by a second start of the program: added as AddNames
    // adds them (once a copy under way has ended), and the window comes to
    // the front.
    void AddHandedOverNames(const std::vector<std::string>& names);
    // Makes the first row the current and selected one when no row is
    // current, so that the keys act at once (at start).
    void SelectFirstIfNone();

    // Writes the remembered list now and returns once it is on the disk.
    void SaveListNow();
    // The program is told to end (a signal, the session's end): the list is
    // written, a copy under way stops and ends without its closing box, and
    // then is called once no copy is under way any more: at once, or when
    // the run has stopped.
    void EndSession(std::function<void()> then);

signals:
    // A numbered copy has ended and its closing box has been shown.
    void CopyEnded();

protected:
    bool event(QEvent* event) override;

    UiServices& ui_;
    TForm2* form2_ = nullptr;
    TForm3* form3_ = nullptr;
    TForm4* form4_ = nullptr;

private:
    void Guarded(const std::function<void()>& handler);
    // Shows Pictures after a change in the list (the strip follows the list
    // by itself).
    void ShowPictures(const PictureListChange& change);
    // A text after the program's name in the caption, until the next change
    // of the list; empty for none.
    void SetCaptionNote(const QString& note);
    // Says once that the list cannot be kept (why names the folder).
    void ReportListNotKept(const std::string& why);
    void PlaceStripWindow();
    // Places and shows the strip the first time the main window is
    // activated or has been shown for kStripWithoutActivation, whichever
    // comes first; later calls do nothing.
    void ShowStripFirstTime();
    // Lets files and folders be dropped on the list and on the strip.
    void WireFileDrops();
    void ViewWindowToFront();
    // Gives the view window the list and follows its steps with the list's
    // selection.
    void WireViewWindow();
    // Connects the strip's click and pointer-move events to its handlers,
    // under this window's error guard, and lets the strip follow the list's
    // selection.
    void WireStripWindow();
    // Scrolls the strip's thumbnail of the picture at path into sight.
    void FollowInStrip(const std::string& path);

    // The window during a run and after it: Copy reads Stop, the commands
    // that would change the list are off and the bar shows.
    void ShowCopyRunning(bool running);
    // "Compress JPG after copy" and the scaling fields as a run reads them.
    CopyControls ReadCopyControls() const;
    // Connects the controls and Escape to the session for the run's time.
    void WireCopySession();
    // The session has ended: the window shows its outcome.
    void FinishCopy();

    // Where the folder picker of "Copy" opens: the target chosen last, at
    // first the folder of the first listed picture.
    QString TargetPickerStart() const;

    bool FirstActivation = false;
    QString lastTarget_;
    // A numbered copy is under way (on its own threads): the list does not
    // change and the Copy button stops it.
    std::unique_ptr<CopySession> activeCopy_;
    // The run's links to the controls and its Escape shortcut, gone with it.
    std::unique_ptr<QObject> copyWiring_;
    std::unique_ptr<QShortcut> copyEscape_;
    // A progress update is on its way to the window's thread: the run's
    // workers post one at a time, which shows the latest when it arrives.
    std::atomic<bool> progressPosted_{false};
    // The window was closed during a run: it closes when the run has ended.
    bool closeAfterCopy_ = false;
    // Called once the run has ended, when the program was told to end.
    std::function<void()> afterCopyEnded_;
    // The progress bar's steps.
    static constexpr int kProgressSteps = 1000;
    bool hasCaptionNote_ = false;
    // Tells, where the caption is, that a number key did nothing because a
    // copy is under way.
    void SayNumbersLocked();
    // The main window's caption says that numbers are locked.
    bool numbersLockedNote_ = false;
    // Names handed over during a copy, added once it has ended.
    std::vector<std::string> heldNames_;
    bool endingSession_ = false;
    // Writes the list after every change, once RememberList has been called.
    std::unique_ptr<ListFileKeeper> keeper_;
};
