// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "picture_list.h"

// The remembered list: a text file that a person and a script can read.
//
//   sortiva-list 1
//   sort name ascending
//   1<TAB>/photos/card/img_0001.jpg
//   3<TAB>/photos/card/img_0002.jpg
//
// The first line names the format and its version. The second tells the
// order the pictures stand in ("name" or "number", "ascending" or
// "descending"). Then one picture a line, in list order: its number 1 to 6, a
// tab, its path as the file system's bytes with backslash, tab and newline
// written \\, \t and \n. Every line ends with a newline, so a file cut short
// never reads as a shorter list.

inline constexpr std::string_view kListFileHeader = "sortiva-list 1";

// A list file that cannot be read as one; what() says why (and on which line).
class ListFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's text for the list's state (the strip is not kept).
std::string FormatListFile(const PictureListState& state);

// The state that a file's text holds: items with their paths and numbers (keys
// not given), the sort key and the sort directions that follow from it; the
// strip empty. Throws ListFileError for a text that is not such a file, or
// one of a newer version.
PictureListState ParseListFile(std::string_view text);

// $XDG_STATE_HOME/sortiva/list, or ~/.local/state/sortiva/list where that
// variable is unset or not an absolute path; empty where no home folder is
// known either.
std::string DefaultListFilePath();

// Makes the folder of the list file (each missing folder private to the
// user) and checks that files can be made in it. Returns an empty text, or
// why the list cannot be kept there, naming the folder.
std::string PrepareListFolder(const std::string& listPath);

// Writes the list's text to a new file beside path, flushes it to the disk
// and renames it over path, so path holds the former list or the new one,
// whatever happens in between. beforeRename, when given, is called with the
// temporary file's path once it is complete. Throws std::system_error; the
// temporary file is then removed.
void WriteListFile(const std::string& path, const PictureListState& state,
                   const std::function<void(const std::string& tempPath)>& beforeRename = {});

// What was read back at start.
struct RestoredList {
    PictureListState State;
    // Pictures of the file that no longer exist, left out of State.
    std::size_t Gone = 0;
    // Why the file could not be read; empty when it was read or there was none.
    std::string Problem;
    // Where the unreadable file was put aside (path + ".bad"); empty when it
    // could not be moved.
    std::string KeptAs;
};

// Reads the list file at path. No file gives an empty list. A file that
// cannot be read or is not a list of this version is renamed to path +
// ".bad" and gives an empty list with the reason. Never throws for the file.
RestoredList RestoreListFile(const std::string& path);

// Reads the pictures of a list file for a copy (no check for missing files).
// Throws ListFileError, or std::system_error when it cannot be read.
PictureListState ReadListFile(const std::string& path);

// Keeps a list's file up to date: after every change of the list its state is
// written to path (nothing is written when the text is what was written
// last). The first failure is passed to onFailure with the folder and the
// reason; later changes are written again, silently.
class ListFileKeeper {
public:
    ListFileKeeper(PictureList& list, std::string path, std::function<void(const std::string& why)> onFailure);
    ~ListFileKeeper();
    ListFileKeeper(const ListFileKeeper&) = delete;
    ListFileKeeper& operator=(const ListFileKeeper&) = delete;

    // Takes text as what the file holds now (as read at start).
    void SetWritten(std::string text) { written_ = std::move(text); }
    // Counts a failure as reported already (one found at start): later
    // failures are not passed on.
    void SetReported() { failed_ = true; }
    // Writes the list now, as after a change.
    void Write();

private:
    PictureList& list_;
    std::string path_;
    std::function<void(const std::string&)> on_failure_;
    std::string written_;
    bool failed_ = false;
    int handle_ = 0;
};
