// SPDX-License-Identifier: GPL-3.0-or-later
#include "text.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstddef>
#include <utility>

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>

QString DisplayText(std::string_view bytes)
{
    // The decoder is made for this call alone, so hasError() speaks only of these bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text = utf8.decode(view);
    if (!utf8.hasError()) {
        return text;
    }
    // One invalid sequence sends the whole text to Latin-1, not just that part; Latin-1 maps each
    // byte to one character, so no byte is lost or replaced.
    return QString::fromLatin1(view);
}

QString Translated(const UserText& text)
{
    // Each line is translated on its own, then joined with line breaks.
    if (text.IsLines()) {
        QStringList lines;
        for (const UserText& line : text.Values()) {
            lines.append(Translated(line));
        }
        return lines.join(QLatin1Char('\n'));
    }
    // An unmarked text is verbatim bytes, shown as DisplayText decodes them.
    if (!text.Marked()) {
        return DisplayText(text.Verbatim());
    }
    // The values are put in by hand, in one pass, as English() does: a value
    // holding "%2" stays as it is, which QString::arg does not promise.
    const QString pattern = QCoreApplication::translate(text.Pattern().Context, text.Pattern().Pattern);
    const std::vector<UserText>& values = text.Values();
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // Only %1 to %9 are read: "%10" is value 1 followed by "0". A number with no value, such
        // as "%7" with two values, stays as written. Values go into out and are never scanned
        // again, so with values "a" and "%2", "Copied %1 to %2" becomes "Copied a to %2".
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' && pattern[i + 1] <= u'9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1].unicode() - u'1');
            if (index < values.size()) {
                out += Translated(values[index]);
                // Steps over the digit as well as the "%".
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

QString ErrorText(const std::exception& error)
{
    // Only a UserTextError is translated; any other exception's what() is taken as bytes.
    if (const auto* text = dynamic_cast<const UserTextError*>(&error)) {
        return Translated(text->Text());
    }
    return DisplayText(error.what());
}

QString PlainTextMarkup(const QString& text)
{
    // Escaping turns "<", ">", "&" and quotes into entities; white-space:pre keeps blanks and line
    // breaks.
    return QStringLiteral("<div style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</div>");
}

std::string PathBytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString PathFromBytes(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

namespace {

bool Exists(const std::string& path)
{
    struct stat info {};
    // lstat does not follow a final symlink, so a dangling link still counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

std::string Joined(const std::string& folder, const std::string& name)
{
    // An empty folder stands for the current folder, so the name is relative.
    if (folder.empty()) {
        return name;
    }
    // A folder that ends in "/", such as the root, gets no second slash.
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The one entry of folder that shows as name; empty where none or more do.
std::string EntryShownAs(const std::string& folder, const QString& name)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return {};
    }
    std::string found;
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // Short-circuit: count goes up only on a match, and found keeps the first match; two
        // entries that show as the same text give empty.
        if (QFile::decodeName(entry->d_name) == name && ++count == 1) {
            found = entry->d_name;
        }
    }
    ::closedir(dir);
    return count == 1 ? found : std::string();
}

}  // namespace

std::string PathBytesOnDisk(const QString& path)
{
    const std::string bytes = PathBytes(path);
    // A path whose bytes already name something needs no lookup.
    if (bytes.empty() || Exists(bytes)) {
        return bytes;
    }
    // An absolute path starts from "/", a relative one from the current folder. With "/a/b", found
    // goes "/" to "/a" to "/a/b".
    std::string found = path.startsWith(QLatin1Char('/')) ? "/" : "";
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        std::string next = Joined(found, PathBytes(part));
        // A part is searched for only when its own bytes name nothing.
        if (!Exists(next)) {
            const std::string entry = EntryShownAs(found, part);
            if (entry.empty()) {
                // One part that cannot be found ends the search with the text's bytes, not a
                // partly found path.
                return bytes;
            }
            next = Joined(found, entry);
        }
        found = std::move(next);
    }
    // Empty parts are skipped, so "/a//b/" comes back as "/a/b".
    return found;
}
