// SPDX-License-Identifier: GPL-3.0-or-later
// Files and folders given to the main window from outside: on the command
// line at start, or dropped on the picture list or the strip.
#include "form1.h"

#include <string>
#include <vector>

#include <QPushButton>

#include "drop_target.h"
#include "picture_names.h"
#include "text.h"
#include "ui_services.h"
#include "windows/form4.h"

void TForm1::AddNames(const QStringList& names, const QStringList& refusedUrls)
{
    Guarded([&] {
        std::vector<std::string> bytes;
        bytes.reserve(static_cast<std::size_t>(names.size()));
        for (const QString& name : names) {
            bytes.push_back(PathBytes(name));
        }
        PictureNames expanded = ExpandPictureNames(bytes);
        for (const QString& url : refusedUrls) {
            expanded.Rejected.push_back({PathBytes(url), "not a local file"});
        }
        QStringList files;
        for (const std::string& file : expanded.Files) {
            files.append(PathFromBytes(file));
        }
        if (!files.isEmpty()) {
            AddPictures(files);
        }
        if (!expanded.Rejected.empty()) {
            Ui.ShowMessage(this, DisplayText("Not added to the list:\n" + RejectedNamesText(expanded.Rejected)));
        }
    });
}

void TForm1::WireFileDrops()
{
    // Drops are taken while "Open" could be used (not during a copy run).
    const auto canDrop = [this] { return JvXPButton2->isEnabled(); };
    const auto drop = [this](const DroppedUrls& urls) { AddNames(urls.LocalPaths, urls.Refused); };
    FileDropTarget::Install(ListView1->viewport(), canDrop, drop);
    FileDropTarget::Install(Form4->JvThumbView1->viewport(), canDrop, drop);
}
