// SPDX-License-Identifier: GPL-3.0-or-later
// Files and folders given to the main window from outside: on the command
// line at start, or dropped on the picture list or the strip.
#include "form1.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QPushButton>

#include "drop_target.h"
#include "list_file.h"
#include "picture_names.h"
#include "text.h"
#include "ui_services.h"
#include "windows/form4.h"

namespace {

// A name as a box shows it: the middle of a very long one left out, so that
// the box lays out a bounded text (a name of megabytes would hold the window
// for minutes).
QString Elided(const QString& name)
{
    constexpr int kMostChars = 200;
    if (name.size() <= kMostChars) {
        return name;
    }
    int head = kMostChars / 2;
    int tail = kMostChars / 2 - 1;
    if (name.at(head - 1).isHighSurrogate()) {
        --head;
    }
    if (name.at(name.size() - tail).isLowSurrogate()) {
        --tail;
    }
    return name.left(head) + QChar(0x2026) + name.right(tail);
}

}  // namespace

void TForm1::AddNames(const std::vector<std::string>& names, const QStringList& refusedUrls)
{
    Guarded([&] {
        PictureNames expanded = ExpandPictureNames(names);
        // Each name and reason as UTF-8 on its own, the reason in the
        // user's language, so that a name that is not UTF-8 leaves the
        // translated words be.
        std::vector<RejectedName> rejected;
        for (const RejectedName& name : expanded.Rejected) {
            rejected.push_back({Elided(DisplayText(name.Name)).toStdString(), Translated(name.Reason).toStdString()});
        }
        for (const QString& url : refusedUrls) {
            rejected.push_back({Elided(url).toStdString(), tr("not a local file").toStdString()});
        }
        // Given from outside, a picture is listed once: a name given again
        // (or a folder opened again) adds only what is new.
        std::unordered_set<std::string> listed;
        for (const PictureEntry& item : Pictures.Items()) {
            listed.insert(item.Path);
        }
        std::vector<std::string> files;
        std::size_t already = 0;
        for (std::string& file : expanded.Files) {
            if (!listed.insert(file).second) {
                ++already;
                continue;
            }
            files.push_back(std::move(file));
        }
        if (!files.empty()) {
            AddPictures(files);
        }
        //: End with a full stop: the main window's caption shows the sentence without its last character.
        const QString alreadyText =
            already == 0   ? QString()
            : already == 1 ? tr("1 picture was already in the list and is not added again.")
                           : tr("%1 pictures were already in the list and are not added again.").arg(already);
        if (!rejected.empty()) {
            QString text = tr("Not added to the list:\n") +
                           DisplayText(RejectedNamesText(rejected, kMaxRejectedLines, [](std::size_t more) {
                               return tr("... and %1 more").arg(more).toStdString();
                           }));
            if (!alreadyText.isEmpty()) {
                text += QStringLiteral("\n\n") + alreadyText;
            }
            ui_.ShowMessage(this, text);
        } else if (!alreadyText.isEmpty()) {
            SetCaptionNote(alreadyText.chopped(1));
        }
    });
}

void TForm1::AddHandedOverNames(const std::vector<std::string>& names)
{
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
    // The list does not change under a copy: the names wait for its end.
    // They are in the list file at once all the same, so that a session
    // ended before the copy's end (a signal) does not lose them.
    if (Pictures.Frozen()) {
        heldNames_.insert(heldNames_.end(), names.begin(), names.end());
        if (keeper_) {
            std::vector<PictureEntry> held;
            for (std::string& file : ExpandPictureNames(heldNames_).Files) {
                held.emplace_back(0, std::move(file), "1");
            }
            keeper_->SetHeld(std::move(held));
        }
        return;
    }
    AddNames(names);
}

void TForm1::WireFileDrops()
{
    // Drops are taken while "Open" could be used (not during a copy run).
    const auto canDrop = [this] { return JvXPButton2->isEnabled(); };
    const auto drop = [this](const DroppedUrls& urls) { AddNames(urls.LocalPaths, urls.Refused); };
    FileDropTarget::Install(ListView1->viewport(), canDrop, drop);
    FileDropTarget::Install(form4_->JvThumbView1->viewport(), canDrop, drop);
}
