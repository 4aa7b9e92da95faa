// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include <QString>

#include "user_text.h"

// Texts of the workspace are bytes. On screen a text that is valid UTF-8
// shows as UTF-8, anything else as Latin-1, so every byte shows as something.
QString DisplayText(std::string_view bytes);

// A text of the workspace in the user's language: the pattern translated in
// its context, then each value put in where its number stands (a verbatim
// value as DisplayText shows it). Without a translation, the English.
QString Translated(const UserText& text);

// An error's message as the windows show it: a UserTextError's text
// translated, any other what() as it stands.
QString ErrorText(const std::exception& error);

// The markup that shows text exactly as it stands, blanks and line breaks
// kept, where Qt would take a text that looks like markup as markup (tooltips
// do): a file name such as "pic.<b>" shows as it is.
QString PlainTextMarkup(const QString& text);

// A path as the file system's bytes and back. Only for names made here:
// bytes that are not UTF-8 come back as the replacement character, so a
// path read from the disk, the command line, a drop or a file stays bytes
// and PathFromBytes only shows it.
std::string PathBytes(const QString& path);
QString PathFromBytes(const std::string& bytes);

// The bytes of a path that Qt gave as text (a file dialog's answer): where
// the text's bytes name nothing, each part of the path that names nothing is
// looked up in its folder among the entries that show as that text, so a
// name that is not UTF-8 is found as the bytes the file system holds. Where
// none or more than one entry shows so, the text's bytes as they are.
std::string PathBytesOnDisk(const QString& path);
