// SPDX-License-Identifier: GPL-3.0-or-later
// sortiva-cli report [--json] FILE...: for each file the additions that "More
// Exif Infos" appends, one per line, or one JSON array with the additions and
// the decoded tags of each file.
#include <string>
#include <vector>

#include "command.h"
#include "exif/imgdata.h"
#include "file_loop.h"
#include "json_output.h"
#include "report.h"

namespace {

// Each addition prints as one line, or as several where it holds CR LF.
FileRead PrintReport(const std::string& file)
{
    return ReportPicture(file, PrintLines) ? FileRead::Done : FileRead::Unreadable;
}

void AddTag(nlohmann::ordered_json& tags, const char* group, const TTagEntry& tag)
{
    tags.push_back({{"group", group}, {"name", JsonText(tag.Name)}, {"id", tag.Tag}, {"value", JsonText(tag.Value)}});
}

// The report's additions as the text report has them, then every tag in the
// order of the report: the EXIF directories', the maker note's, the
// thumbnail directory's.
nlohmann::ordered_json ReportJson(const std::string& file, bool& readable)
{
    nlohmann::ordered_json additions = nlohmann::ordered_json::array();
    const auto add = [&additions](const std::string& addition) { additions.push_back(JsonText(addition)); };
    add("Filename: " + file);
    TimgData reading(DecodeAll);
    reading.ReadFile(file);
    readable = reading.Readable;
    ReportReading(reading, add);

    nlohmann::ordered_json tags = nlohmann::ordered_json::array();
    if (reading.ContainsExif() && reading.ExifInfo) {
        TImageInfo& info = *reading.ExifInfo;
        TTagEntry tag;
        for (const auto& [group, name] : {std::pair{kGroupExif, "EXIF"}, std::pair{kGroupMakerNote, "MakerNote"}}) {
            info.ResetTagCursor();
            while (info.NextTag(group, tag))
                AddTag(tags, name, tag);
        }
        // ReportReading decoded the thumbnail directory where there is one.
        info.ResetThumbTagCursor();
        while (info.NextThumbTag(kGroupExif, tag))
            AddTag(tags, "Thumbnail", tag);
    }
    return {{"file", JsonText(file)}, {"readable", readable}, {"additions", additions}, {"tags", tags}};
}

int RunReport(const CliArguments& args)
{
    if (!args.Has("json"))
        return ForEachFile(args.Operands, "", PrintReport);
    return PrintFilesAsJson(kReportCommand, args.Operands, ReportJson);
}

constexpr char kHelp[] = "The full report of each file, as \"More Exif Infos\" shows it.\n"
                         "\n"
                         "Prints \"Filename: \" and the path, then every EXIF tag, every maker tag, the\n"
                         "thumbnail directory, the comment, the IPTC records and two summaries.\n"
                         "A file that cannot be read fails the run (exit 1); the files after it are\n"
                         "still read.\n"
                         "\n"
                         "  --json   one JSON array instead, an object per file: \"file\", \"readable\",\n"
                         "           \"additions\" (the report's texts) and \"tags\" (each with\n"
                         "           \"group\", \"name\", \"id\" and \"value\"), numbers with a decimal\n"
                         "           point";

constexpr CliOption kOptions[] = {{"json", CliOption::Takes::Nothing, ""}};

}  // namespace

const CliCommand kReportCommand{"report", "report [--json] FILE...", kOptions, RunReport, kHelp};
