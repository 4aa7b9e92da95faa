// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_file.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_read.h"
#include "list_order.h"
#include "replace_file.h"

namespace {

constexpr std::string_view kHeaderStem = "sortiva-list ";
constexpr std::string_view kSortStem = "sort ";
constexpr const char* kColumnWords[2] = {"name", "number"};

std::string SystemText(int error)
{
    return std::error_code(error, std::system_category()).message();
}

std::string Escape(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

[[noreturn]] void Bad(std::size_t line, const std::string& why)
{
    throw ListFileError("line " + std::to_string(line) + ": " + why);
}

std::string Unescape(std::string_view text, std::size_t line)
{
    std::string path;
    path.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0' || c == '\t') {
            Bad(line, "the path holds a control byte");
        }
        if (c != '\\') {
            path += c;
            continue;
        }
        if (++i == text.size()) {
            Bad(line, "the path ends in a lone backslash");
        }
        switch (text[i]) {
        case '\\': path += '\\'; break;
        case 't': path += '\t'; break;
        case 'n': path += '\n'; break;
        default: Bad(line, std::string("unknown escape \\") + text[i]);
        }
    }
    return path;
}

// The version of a header line "sortiva-list N"; throws for anything else.
void CheckHeader(std::string_view line)
{
    if (line.substr(0, kHeaderStem.size()) != kHeaderStem) {
        throw ListFileError("not a Sortiva list");
    }
    const std::string_view version = line.substr(kHeaderStem.size());
    if (version == "1") {
        return;
    }
    const bool number = !version.empty() && version.find_first_not_of("0123456789") == std::string_view::npos;
    throw ListFileError(number ? "written by a newer version (" + std::string(line) + ")"
                               : "unknown version line \"" + std::string(line) + "\"");
}

// "sort name ascending" and the like into the state's sort key and directions.
void ReadSortLine(std::string_view line, PictureListState& state)
{
    const std::string_view rest = line.substr(kSortStem.size());
    for (int column = 0; column < 2; ++column) {
        const std::string word = std::string(kColumnWords[column]) + " ";
        if (rest.substr(0, word.size()) != word) {
            continue;
        }
        const std::string_view direction = rest.substr(word.size());
        if (direction != "ascending" && direction != "descending") {
            break;
        }
        const bool descending = direction == "descending";
        state.SortKey = ColumnSortKey(column, descending);
        // The next click on the column the list stands sorted by turns it
        // round; "name ascending" is also the order of every Open, so there
        // the next click sorts ascending as at start.
        state.ColumnDescending[column] = !descending && column != 0;
        return;
    }
    Bad(2, "unknown sort \"" + std::string(rest) + "\"");
}

std::string ReadWholeFile(const std::string& path)
{
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen()) {
        throw std::system_error(errno, std::system_category());
    }
    std::string text;
    if (const int error = ReadToEnd(fd.Get(), text)) {
        throw std::system_error(error, std::system_category());
    }
    return text;
}

bool Exists(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return true;
    }
    const int error = errno;
    // A folder that cannot be searched may still hold the picture: only a
    // path that names nothing counts as gone.
    return error != ENOENT && error != ENOTDIR;
}

// Makes folder and its missing parents, each readable only by the user.
void MakeFolders(const std::string& folder)
{
    struct stat info {};
    if (folder.empty() || ::stat(folder.c_str(), &info) == 0) {
        return;
    }
    const std::string parent = FolderOf(folder);
    if (parent != folder) {
        MakeFolders(parent);
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw std::system_error(errno, std::system_category());
    }
}

void WriteListText(const std::string& path, std::string_view text,
                   const std::function<void(const std::string& tempPath)>& beforeRename)
{
    // Readable and writable by the user only.
    ReplaceFile(path, path + ".XXXXXX", text, 0600, beforeRename);
}

}  // namespace

std::string FormatListFile(const PictureListState& state)
{
    std::string text(kListFileHeader);
    text += '\n';
    const int key = state.SortKey;
    const int column = (key == -2 || key == 2) ? 1 : 0;
    text += std::string(kSortStem) + kColumnWords[column] + (key < 0 ? " descending\n" : " ascending\n");
    for (const PictureEntry& item : state.Items) {
        text += item.Number;
        text += '\t';
        text += Escape(item.Path);
        text += '\n';
    }
    return text;
}

PictureListState ParseListFile(std::string_view text)
{
    PictureListState state;
    std::size_t line = 0;
    while (!text.empty()) {
        ++line;
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            Bad(line, "the file ends inside a line (cut short?)");
        }
        const std::string_view content = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (line == 1) {
            CheckHeader(content);
        } else if (line == 2 && content.substr(0, kSortStem.size()) == kSortStem) {
            ReadSortLine(content, state);
        } else if (content.size() < 3 || content[0] < '1' || content[0] > '6' || content[1] != '\t') {
            Bad(line, "not a number 1 to 6, a tab and a path");
        } else {
            state.Items.push_back({0, Unescape(content.substr(2), line), std::string(1, content[0])});
        }
    }
    if (line == 0) {
        throw ListFileError("the file is empty");
    }
    return state;
}

std::string DefaultListFilePath()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return std::string(state) + "/sortiva/list";
    }
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] == '/') {
        home = env;
    } else if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
        home = user->pw_dir;
    }
    return home.empty() ? std::string() : home + "/.local/state/sortiva/list";
}

std::string PrepareListFolder(const std::string& listPath)
{
    const std::string folder = FolderOf(listPath);
    try {
        MakeFolders(folder);
    } catch (const std::system_error& e) {
        return folder + ": " + e.code().message();
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return folder + ": " + SystemText(errno);
    }
    return {};
}

void WriteListFile(const std::string& path, const PictureListState& state,
                   const std::function<void(const std::string& tempPath)>& beforeRename)
{
    WriteListText(path, FormatListFile(state), beforeRename);
}

PictureListState ReadListFile(const std::string& path)
{
    return ParseListFile(ReadWholeFile(path));
}

RestoredList RestoreListFile(const std::string& path)
{
    RestoredList restored;
    try {
        PictureListState read = ReadListFile(path);
        for (PictureEntry& item : read.Items) {
            if (Exists(item.Path)) {
                restored.State.Items.push_back(std::move(item));
            } else {
                ++restored.Gone;
            }
        }
        restored.State.SortKey = read.SortKey;
        restored.State.ColumnDescending[0] = read.ColumnDescending[0];
        restored.State.ColumnDescending[1] = read.ColumnDescending[1];
        return restored;
    } catch (const ListFileError& e) {
        restored.Problem = e.what();
    } catch (const std::system_error& e) {
        // No file, or no folder for one: nothing was kept.
        if (e.code() == std::errc::no_such_file_or_directory || e.code() == std::errc::not_a_directory) {
            return restored;
        }
        restored.Problem = e.code().message();
    }
    const std::string aside = path + ".bad";
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        restored.KeptAs = aside;
    }
    return restored;
}

ListFileKeeper::ListFileKeeper(PictureList& list, std::string path, std::function<void(const std::string&)> onFailure)
    : list_(list), path_(std::move(path)), on_failure_(std::move(onFailure))
{
    handle_ = list_.Subscribe([this](const PictureListChange&) { Write(); });
}

ListFileKeeper::~ListFileKeeper()
{
    list_.Unsubscribe(handle_);
}

void ListFileKeeper::Write()
{
    std::string text = FormatListFile(list_.State());
    if (text == written_) {
        return;
    }
    try {
        WriteListText(path_, text, {});
        written_ = std::move(text);
    } catch (const std::system_error& e) {
        if (!failed_) {
            failed_ = true;
            if (on_failure_) {
                on_failure_(FolderOf(path_) + ": " + e.code().message());
            }
        }
    }
}
