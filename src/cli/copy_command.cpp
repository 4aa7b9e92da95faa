// SPDX-License-Identifier: GPL-3.0-or-later
// sortiva-cli copy --target DIR [--compress] [--height N --width N [--stretch]] [--jobs N] [--no-companions]
//                  [--no-xmp] [--best 1|6] [--label N=COLOUR]... NUMBER:FILE...
// sortiva-cli copy --target DIR [...] --list [FILE]
// The numbered copy without windows, of the pictures given or of a list the
// windows kept (the remembered one without FILE): one line per file on
// standard error as it starts, then "Copy finish" and a line per failed or
// renamed file on standard output. SIGINT and SIGTERM stop the run after
// cleaning up, with exit code 128 + the signal's number.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "command.h"
#include "copy_run.h"
#include "copy_session.h"
#include "copy_target.h"
#include "list_file.h"
#include "rating_mapping.h"
#include "terminal_text.h"

namespace {

// One line per file on standard error as it starts; the controls stay as
// given on the command line, and SIGINT or SIGTERM stop the run. Names are
// printed terminal-safe: a file name may hold escape sequences.
CopySessionEvents CliEvents()
{
    CopySessionEvents events;
    events.FileStarted = [](std::size_t index, std::size_t count, const std::string& source,
                            const std::string& destination) {
        std::fprintf(stderr, "[%zu/%zu] %s -> %s\n", index + 1, count, TerminalSafe(source).c_str(),
                     TerminalSafe(destination).c_str());
    };
    events.StopAsked = [] { return StopSignal() != 0; };
    return events;
}

bool ParseSize(const std::string& text, int32_t& value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

int Usage(const std::string& why)
{
    return CommandUsage(kCopyCommand, why);
}

// The closing message's lines after its heading, one per note.
void PrintNotes(std::FILE* out, const std::vector<CopyNote>& notes)
{
    for (const CopyNote& note : notes)
        std::fprintf(out, "%s: %s\n", TerminalSafe(note.Path).c_str(), TerminalSafe(note.Text).c_str());
}

int RunCopy(const CliArguments& args)
{
    std::string target;
    CopyControls controls;
    // The numbers go into XMP sidecars unless --no-xmp: they are written
    // only beside the copies, never beside the originals, and merged into a
    // sidecar without losing what other programs keep there, so the default
    // costs nothing and spares typing every rating again in the editor.
    controls.WriteXmp = true;
    bool sizeGiven = false;
    int32_t jobs = 0;
    std::vector<CopyItem> items;
    const bool fromList = args.Has("list");
    std::string listFile;
    for (const CliArguments::Given& option : args.Options) {
        if (option.Name == "target") {
            target = option.Value;
        } else if (option.Name == "jobs") {
            if (!ParseSize(option.Value, jobs) || jobs < 1)
                return Usage("--jobs needs a whole number of at least 1");
        } else if (option.Name == "list") {
            if (option.HasValue)
                listFile = option.Value;
        } else if (option.Name == "compress") {
            controls.Compress = true;
        } else if (option.Name == "no-companions") {
            controls.Companions = false;
        } else if (option.Name == "xmp") {
            controls.WriteXmp = true;
        } else if (option.Name == "no-xmp") {
            controls.WriteXmp = false;
        } else if (option.Name == "best" || option.Name == "label") {
            try {
                if (option.Name == "best")
                    controls.Mapping.SetBestNumber(RatingMapping::ParseBest(option.Value));
                else
                    controls.Mapping.ParseLabel(option.Value);
            } catch (const RatingMappingError& e) {
                return Usage("--" + std::string(option.Name) + ": " + e.what());
            }
        } else if (option.Name == "stretch") {
            controls.Stretch = true;
        } else if (option.Name == "height") {
            if (!ParseSize(option.Value, controls.LongSide))
                return Usage("--height needs a whole number");
            sizeGiven = true;
        } else if (option.Name == "width") {
            if (!ParseSize(option.Value, controls.ShortSide))
                return Usage("--width needs a whole number");
            sizeGiven = true;
        }
    }
    if (fromList) {
        // --list FILE: the list file is the one operand (--list=FILE names it
        // with the option).
        if (args.Operands.size() == 1 && listFile.empty() && args.Operands[0].find(':') != 1)
            listFile = args.Operands[0];
        else if (!args.Operands.empty())
            return Usage("--list and NUMBER:FILE do not go together");
    }
    for (const std::string& arg : fromList ? std::vector<std::string>() : args.Operands) {
        // NUMBER:FILE with a number from 1 to 6; the file may contain ':'.
        const std::size_t colon = arg.find(':');
        if (colon != 1 || arg[0] < '1' || arg[0] > '6' || arg.size() == 2)
            return Usage("not NUMBER:FILE with a number from 1 to 6: " + arg);
        items.push_back({arg.substr(2), arg.substr(0, 1)});
    }
    // As in the window, the size fields take effect only with compression.
    if (target.empty())
        return Usage("--target DIR is missing");
    if (sizeGiven && !controls.Compress)
        return Usage("--height and --width take effect only with --compress");
    if (controls.Stretch && !sizeGiven)
        return Usage("--stretch takes effect only with --height and --width");
    if (fromList) {
        if (listFile.empty())
            listFile = DefaultListFilePath();
        try {
            for (const PictureEntry& picture : ReadListFile(listFile).Items)
                items.push_back({picture.Path, picture.Number});
        } catch (const std::system_error& e) {
            std::fprintf(stderr, "sortiva-cli copy: cannot read the list %s: %s\n", TerminalSafe(listFile).c_str(),
                         e.code().message().c_str());
            return 1;
        } catch (const ListFileError& e) {
            // The reason may quote the file's bytes.
            std::fprintf(stderr, "sortiva-cli copy: %s is no list: %s\n", TerminalSafe(listFile).c_str(),
                         TerminalSafe(e.what()).c_str());
            return 1;
        }
    }

    // Copies into the card they come from are never wanted: refused before
    // anything is written.
    if (const std::optional<std::string> source = SourceFolderHolding(items, target)) {
        std::fprintf(stderr, "sortiva-cli copy: %s\n",
                     TerminalSafe(TargetInsideSourceText(target, *source).English()).c_str());
        return 1;
    }

    const StopOnSignals stopOnSignals;
    CopySession session({std::move(items), target, controls, static_cast<unsigned>(jobs)}, CliEvents());
    session.Start();
    session.Wait();
    const CopyOutcome outcome = session.TakeOutcome();
    if (outcome.Failure) {
        try {
            std::rethrow_exception(outcome.Failure);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "sortiva-cli copy: %s\n", TerminalSafe(e.what()).c_str());
        }
        return 1;
    }
    if (outcome.Aborted) {
        std::fprintf(stderr, "sortiva-cli copy: %s\n", TerminalSafe(outcome.Heading.English()).c_str());
        PrintNotes(stderr, outcome.Result.Notes);
        return 1;
    }
    std::printf("%s\n", outcome.Heading.English().c_str());
    PrintNotes(stdout, outcome.Result.Notes);
    // Out while a signal still only asks to stop: once the handlers are
    // gone, a SIGTERM would end the process with the text still in the
    // buffer.
    std::fflush(stdout);
    if (outcome.Result.Stopped)
        return 128 + StopSignal();
    return outcome.Result.Failed() ? 1 : 0;
}

constexpr char kHelp[] = "The numbered copy: each FILE into the subfolder DIR/NUMBER.\n"
                         "\n"
                         "NUMBER is 1 to 6; the subfolder is made when missing. One line per file\n"
                         "goes to standard error as its copy starts; \"Copy finish\" and a line per\n"
                         "failed or renamed file go to standard output. Exit 1 when a file failed.\n"
                         "Each picture's camera RAW file and XMP sidecars of the same name\n"
                         "(DSC_0001.NEF, DSC_0001.xmp, DSC_0001.JPG.xmp, DSC_0001.NEF.xmp beside\n"
                         "DSC_0001.JPG) go with it, copied plain but for the number written into\n"
                         "the sidecars (see --xmp); a line after \"Copy finish\" counts them.\n"
                         "Results already in DIR (noted in DIR/.sortiva-copied) are not made\n"
                         "again, so a stopped run resumes where it stopped.\n"
                         "SIGINT or SIGTERM stops the run: the copies under way are dropped, the\n"
                         "finished ones stay, \"Copy stopped: N of M pictures copied\" is printed\n"
                         "and the exit status is 130 or 143.\n"
                         "A target that is a folder the pictures come from, or inside one, is\n"
                         "refused with exit 1 before anything is written.\n"
                         "\n"
                         "  --target DIR   the target folder (required)\n"
                         "  --compress     recompress each copy as a progressive JPEG of quality 47\n"
                         "  --height N     with --compress and both not 0: scale each copy into the\n"
                         "  --width N      box of N by N, its long side against the larger number,\n"
                         "                 its proportions kept and never enlarged, as a baseline\n"
                         "                 JPEG of quality 90\n"
                         "  --stretch      with --height and --width: stretch each copy to exactly N\n"
                         "                 on its long side (--height) and short side (--width)\n"
                         "  --jobs N       copy N pictures at a time (default: one per core)\n"
                         "  --no-companions  copy the pictures alone, without their RAW and\n"
                         "                 sidecar files\n"
                         "  --xmp          write each picture's number into its copy's XMP sidecar\n"
                         "                 (the default): merged into each sidecar copied with it,\n"
                         "                 every other property kept, or a new NAME.xmp beside the\n"
                         "                 copy, one for a RAW+JPEG pair. A sidecar that is not\n"
                         "                 XMP is copied as it is, with a line saying so.\n"
                         "  --no-xmp       write no numbers into sidecars\n"
                         "  --best N       the number that gets 5 stars, 1 (the default: 1 to 5 are\n"
                         "                 rated 5 down to 1, 6 is rejected, -1) or 6 (6 to 2 are\n"
                         "                 rated 5 down to 1, 1 is rejected)\n"
                         "  --label N=COLOUR  also write xmp:Label COLOUR for number N: Red,\n"
                         "                 Yellow, Green, Blue or Purple; may be given for each\n"
                         "                 number\n"
                         "  --list [FILE]  instead of NUMBER:FILE..., the pictures of a list that\n"
                         "                 Sortiva kept (without FILE, the one it remembers in\n"
                         "                 $XDG_STATE_HOME/sortiva/list)";

constexpr CliOption kOptions[] = {
    {"target", CliOption::Takes::Value, "DIR"},       {"compress", CliOption::Takes::Nothing, ""},
    {"height", CliOption::Takes::Value, "N"},         {"width", CliOption::Takes::Value, "N"},
    {"jobs", CliOption::Takes::Value, "N"},           {"list", CliOption::Takes::OptionalValue, "FILE"},
    {"no-companions", CliOption::Takes::Nothing, ""}, {"xmp", CliOption::Takes::Nothing, ""},
    {"no-xmp", CliOption::Takes::Nothing, ""},        {"best", CliOption::Takes::Value, "N"},
    {"label", CliOption::Takes::Value, "N=COLOUR"}, {"stretch", CliOption::Takes::Nothing, ""},
};

}  // namespace

const CliCommand kCopyCommand{
    "copy",
    "copy --target DIR [--compress] [--height N --width N [--stretch]] [--jobs N] [--no-companions] [--no-xmp] [--best N] "
    "[--label N=COLOUR]... NUMBER:FILE... | --list [FILE]",
    kOptions, RunCopy, kHelp};
