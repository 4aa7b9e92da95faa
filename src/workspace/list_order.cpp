// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_order.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace {

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

int CompareBytes(const std::string& a, const std::string& b)
{
    return Sign(a.compare(b));
}

// Lower-cases a text in the locale's character set (LC_CTYPE). A text that is
// not valid in that character set (a Latin-1 name under a UTF-8 locale, or
// any byte above 0x7F in the C locale) is folded in its ASCII letters only.
std::string FoldCase(const std::string& text)
{
    std::string folded;
    folded.reserve(text.size());
    std::mbstate_t in{};
    std::mbstate_t out{};
    char buffer[MB_LEN_MAX];
    std::size_t pos = 0;
    while (pos < text.size()) {
        wchar_t wide = 0;
        const std::size_t used = std::mbrtowc(&wide, text.data() + pos, text.size() - pos, &in);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            folded.clear();
            for (char c : text) {
                folded.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
            }
            return folded;
        }
        // An embedded NUL cannot come from a path; keep it as one byte.
        const std::size_t step = used == 0 ? 1 : used;
        const std::size_t written = std::wcrtomb(buffer, static_cast<wchar_t>(std::towlower(wide)), &out);
        if (written == static_cast<std::size_t>(-1)) {
            folded.append(text, pos, step);
        } else {
            folded.append(buffer, written);
        }
        pos += step;
    }
    return folded;
}

// The locale's collation form of text: strcmp of two such forms orders as
// strcoll of the texts.
void AppendTransformed(std::string& out, const std::string& text)
{
    const std::size_t at = out.size();
    std::size_t room = text.size() * 4 + 16;
    for (;;) {
        out.resize(at + room + 1);
        const std::size_t needed = std::strxfrm(out.data() + at, text.c_str(), room + 1);
        if (needed <= room) {
            out.resize(at + needed);
            return;
        }
        room = needed;
    }
}

}  // namespace

PathSortKey::PathSortKey(const std::string& path)
{
    AppendTransformed(key_, FoldCase(path));
    key_.push_back('\0');
    captionAt_ = key_.size();
    AppendTransformed(key_, path);
    key_.push_back('\0');
    key_ += path;
    key_.shrink_to_fit();
}

int CompareCaptions(const std::string& a, const std::string& b)
{
    // strcoll stops at a NUL; paths hold none, and the byte fallback below
    // still tells such texts apart.
    const int collated = Sign(std::strcoll(a.c_str(), b.c_str()));
    return collated != 0 ? collated : CompareBytes(a, b);
}

int CompareStripPaths(const std::string& a, const std::string& b)
{
    const int folded = Sign(std::strcoll(FoldCase(a).c_str(), FoldCase(b).c_str()));
    return folded != 0 ? folded : CompareCaptions(a, b);
}

int ColumnSortKey(int column, bool descending)
{
    return descending ? -(column + 1) : column + 1;
}

int CompareByColumn(const ListRow& a, const ListRow& b, int key)
{
    static const std::string kEmpty;
    const auto text = [](const ListRow& row, int m) -> const std::string& {
        if (m == 1) {
            return row.Caption != nullptr ? *row.Caption : kEmpty;
        }
        const int index = m - 2;
        if (index < 0 || static_cast<std::size_t>(index) >= row.SubItems.size()) {
            return kEmpty;
        }
        return row.SubItems[static_cast<std::size_t>(index)];
    };
    // |INT_MIN| does not fit an int; such a key names no column anyway.
    const int m = key < 0 ? (key == INT_MIN ? 0 : -key) : key;
    const int result = CompareCaptions(text(a, m), text(b, m));
    return key > 0 ? result : -result;
}
