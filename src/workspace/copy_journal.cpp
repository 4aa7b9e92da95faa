// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "file_bytes.h"
#include "pending_file.h"

namespace {

// Paths and names may hold any byte but NUL: a backslash, a tab and a line
// end are written "\\", "\t" and "\n", so a line is one line of tab-separated
// fields.
void AppendEscaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
}

std::optional<std::string> Unescaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        if (text[i] == '\\')
            out += '\\';
        else if (text[i] == 't')
            out += '\t';
        else if (text[i] == 'n')
            out += '\n';
        else
            return std::nullopt;
    }
    return out;
}

// FNV-1a, 64 bits: enough to tell a torn or damaged line from a written one.
uint64_t Checksum(std::string_view text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string ChecksumText(std::string_view text)
{
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Checksum(text)));
    return hex;
}

CopyJournal::Stamp StampOf(const struct stat& st)
{
    return {static_cast<long long>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec,
            st.st_ctim.tv_nsec};
}

void AppendStamp(std::string& out, const CopyJournal::Stamp& s)
{
    out += std::to_string(s.Size) + '\t' + std::to_string(s.MtimeSec) + '.' + std::to_string(s.MtimeNsec) + '\t' +
           std::to_string(s.CtimeSec) + '.' + std::to_string(s.CtimeNsec);
}

bool ParseNumber(std::string_view text, long long& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ParseTime(std::string_view text, long long& sec, long long& nsec)
{
    const std::size_t dot = text.find('.');
    return dot != std::string_view::npos && ParseNumber(text.substr(0, dot), sec) &&
           ParseNumber(text.substr(dot + 1), nsec);
}

bool ParseStamp(const std::vector<std::string_view>& fields, std::size_t at, CopyJournal::Stamp& s)
{
    return ParseNumber(fields[at], s.Size) && ParseTime(fields[at + 1], s.MtimeSec, s.MtimeNsec) &&
           ParseTime(fields[at + 2], s.CtimeSec, s.CtimeNsec);
}

// A name of a file in one folder: no path, no NUL, not the folder itself
// nor its parent.
bool IsPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The version of the line's layout, its first field.
constexpr std::string_view kLineVersion = "c1";
constexpr std::size_t kFieldCount = 12;

}  // namespace

std::string CopyJournal::FormatLine(const Line& line)
{
    std::string text(kLineVersion);
    text += '\t';
    AppendEscaped(text, line.Recipe);
    text += '\t';
    AppendEscaped(text, line.Number);
    text += '\t';
    AppendEscaped(text, line.Source);
    text += '\t';
    AppendStamp(text, line.SourceStamp);
    text += '\t';
    AppendEscaped(text, line.Destination);
    text += '\t';
    AppendStamp(text, line.DestinationStamp);
    text += '\t';
    text += ChecksumText(text);
    text += '\n';
    return text;
}

std::optional<CopyJournal::Line> CopyJournal::ParseLine(std::string_view text)
{
    const std::size_t lastTab = text.rfind('\t');
    if (lastTab == std::string_view::npos || text.substr(lastTab + 1) != ChecksumText(text.substr(0, lastTab + 1)))
        return std::nullopt;
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = text.find('\t', start);
        fields.push_back(text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    if (fields.size() != kFieldCount || fields[0] != kLineVersion)
        return std::nullopt;
    Line line;
    std::optional<std::string> recipe = Unescaped(fields[1]);
    std::optional<std::string> number = Unescaped(fields[2]);
    std::optional<std::string> source = Unescaped(fields[3]);
    std::optional<std::string> destination = Unescaped(fields[7]);
    if (!recipe || !number || !source || !destination || !IsPlainName(*destination) || !ParseStamp(fields, 4, line.SourceStamp) ||
        !ParseStamp(fields, 8, line.DestinationStamp))
        return std::nullopt;
    line.Recipe = std::move(*recipe);
    line.Number = std::move(*number);
    line.Source = std::move(*source);
    line.Destination = std::move(*destination);
    return line;
}

CopyJournal::CopyJournal(int targetFd) : targetFd_(targetFd)
{
    const FileDescriptor in(::openat(targetFd, kFileName, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!in.IsOpen()) {
        // O_NOFOLLOW refuses a link with ELOOP; a socket cannot be opened.
        struct stat st {};
        if (::fstatat(targetFd, kFileName, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
            notRegular_ = st.st_mode & S_IFMT;
        return;
    }
    std::string text;
    const WholeFileRead read = ReadWholeFile(in.Get(), text, kMaxBytes);
    if (read.What == WholeFileRead::Refusal::NotRegular) {
        notRegular_ = read.Type;
        return;
    }
    // Started afresh by the first line this run records.
    tooLarge_ = read.What == WholeFileRead::Refusal::TooLarge;
    if (!read)
        return;
    // Only whole lines: a last line without its end was cut short.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break;
        if (std::optional<Line> line = ParseLine(std::string_view(text).substr(start, end - start))) {
            auto key = std::make_pair(line->Number, line->Source);
            lines_[std::move(key)].push_back(std::move(*line));
        }
        start = end + 1;
    }
}

UserText CopyJournal::Unusable() const
{
    const unsigned type = notRegular_;
    if (type == 0)
        return {};
    const UserText why = type == S_IFLNK ? UserText(SORTIVA_TEXT("CopyJournal", "It is a link, not a regular file"))
                                         : NotRegularReason(type);
    return UserText(
        SORTIVA_TEXT("CopyJournal", "the record of earlier copies is not used, every picture is copied anew: %1"),
        {why});
}

std::optional<std::string> CopyJournal::Find(int folderFd, const std::string& number, const std::string& sourcePath,
                                             const struct stat& sourceNow, const std::string& recipe) const
{
    const std::lock_guard lock(mutex_);
    const auto at = lines_.find({number, sourcePath});
    if (at == lines_.end())
        return std::nullopt;
    const Stamp source = StampOf(sourceNow);
    // The latest line first: a result written again is found by its own.
    for (auto line = at->second.rbegin(); line != at->second.rend(); ++line) {
        if (line->Recipe != recipe || line->SourceStamp != source)
            continue;
        struct stat st {};
        if (::fstatat(folderFd, line->Destination.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            StampOf(st) == line->DestinationStamp)
            return line->Destination;
    }
    return std::nullopt;
}

void CopyJournal::Record(int folderFd, const std::string& number, const std::string& sourcePath,
                         const struct stat& sourceStat, const std::string& recipe, const std::string& destination)
{
    struct stat st {};
    if (::fstatat(folderFd, destination.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return;
    Line line{recipe, number, sourcePath, StampOf(sourceStat), destination, StampOf(st)};
    const std::string text = FormatLine(line);
    bool restart = false;
    {
        const std::lock_guard lock(mutex_);
        restart = std::exchange(tooLarge_, false);
    }
    // Opened for each line, not held: a journal held open for writing would
    // keep its file system from being made read-only or unmounted. Opened
    // without the lock and without waiting: a named pipe in its place would
    // otherwise hold every worker in the open, deaf to a stop.
    if (notRegular_ == 0) {
        const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
        const FileDescriptor out(::openat(targetFd_, kFileName, flags, 0666));
        struct stat held {};
        if (out.IsOpen() && ::fstat(out.Get(), &held) == 0) {
            if (!S_ISREG(held.st_mode)) {
                notRegular_ = held.st_mode & S_IFMT;
            } else {
                // One write per line: lines of runs writing at the same time
                // do not mix.
                if (!restart || ::ftruncate(out.Get(), 0) == 0)
                    WriteAllBytes(out.Get(), text);
            }
        } else if (!out.IsOpen() && (errno == ELOOP || errno == ENXIO)) {
            // A link (ELOOP), or a named pipe or device nobody reads (ENXIO).
            struct stat there {};
            if (::fstatat(targetFd_, kFileName, &there, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(there.st_mode))
                notRegular_ = there.st_mode & S_IFMT;
        }
    }
    const std::lock_guard lock(mutex_);
    lines_[{number, sourcePath}].push_back(std::move(line));
}
