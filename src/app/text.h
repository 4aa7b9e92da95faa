#pragma once

#include <string>
#include <string_view>

#include <QString>

// Texts of the workspace are bytes. On screen a text that is valid UTF-8
// shows as UTF-8, anything else as Latin-1, so every byte shows as something.
QString DisplayText(std::string_view bytes);

// A path as the file system's bytes and back.
std::string PathBytes(const QString& path);
QString PathFromBytes(const std::string& bytes);
