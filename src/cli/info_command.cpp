// SPDX-License-Identifier: GPL-3.0-or-later
// sortiva-cli info [--json] FILE...: the info text of each file, a blank line
// between, or one JSON array of the camera values by name.
#include <string>
#include <vector>

#include "af_areas_json.h"
#include "camera_summary.h"
#include "command.h"
#include "exif/imgdata.h"
#include "file_loop.h"
#include "json_output.h"
#include "picture_rating.h"

namespace {

// A missing or unreadable file shows the empty info text, as in the windows,
// and fails the run.
FileRead PrintInfo(const std::string& file)
{
    // The summary is printed whether or not the file could be read; an unreadable one prints
    // whatever text FormatCameraSummary makes of an empty summary.
    const CameraSummary summary = ReadCameraSummary(file);
    PrintLines(FormatCameraSummary(summary));
    // Unreadable makes ForEachFile name the file on standard error after this text is flushed and
    // end with 1, while the later files are still read.
    return summary.Readable ? FileRead::Done : FileRead::Unreadable;
}

// The picture's own rating: -1 to 5 or null, where it was found ("sidecar",
// "xmp", "exif" or null), and its label (a text or null).
void AddRating(nlohmann::ordered_json& object, const PictureRating& rating)
{
    // The test is on presence, not on value, so a found rating of 0 is written as 0 and only an
    // absent one as null.
    object["Rating"] = rating.Rating ? nlohmann::ordered_json(*rating.Rating) : nlohmann::ordered_json();
    // RatingSource is null exactly when Rating is, so Source is only used when a rating was found.
    object["RatingSource"] =
        rating.Rating ? nlohmann::ordered_json(RatingSourceName(rating.Source)) : nlohmann::ordered_json();
    // An empty label counts as none.
    object["Label"] = rating.Label.empty() ? nlohmann::ordered_json() : JsonText(rating.Label);
}

// The fourteen values under the names of CameraSummary's fields.
nlohmann::ordered_json SummaryJson(const std::string& file, const CameraSummary& s)
{
    // ordered_json keeps insertion order, so "file" and "readable" lead, the fields follow in the
    // table's order, and the caller appends AF areas and rating after them.
    nlohmann::ordered_json object;
    object["file"] = JsonText(file);
    object["readable"] = s.Readable;
    // Each entry pairs a JSON name with the member it reads; an empty member is written as "" and
    // not as null.
    const std::pair<const char*, const std::string*> fields[] = {
        {"Make", &s.Make},
        {"Model", &s.Model},
        {"DateTimeOriginal", &s.DateTimeOriginal},
        {"ExposureTime", &s.ExposureTime},
        {"FNumber", &s.FNumber},
        {"FocalLength", &s.FocalLength},
        {"Flash", &s.Flash},
        {"ExposureBias", &s.ExposureBias},
        {"MeteringMode", &s.MeteringMode},
        {"ImageSize", &s.ImageSize},
        {"CompressionRate", &s.CompressionRate},
        {"ColorSpace", &s.ColorSpace},
        {"XResolution", &s.XResolution},
        {"YResolution", &s.YResolution},
    };
    for (const auto& [name, value] : fields)
        object[name] = JsonText(*value);
    return object;
}

int RunInfo(const CliArguments& args)
{
    // Without --json each file is plain text, with a blank line between two files.
    if (!args.Has("json"))
        return ForEachFile(args.Operands, "\n", PrintInfo);
    // PrintFilesAsJson handles a missing FILE and the number locale before this lambda runs for
    // each file.
    return PrintFilesAsJson(kInfoCommand, args.Operands, [](const std::string& file, bool& readable) {
        // One decode feeds both the summary and the AF areas; the rating is read apart, since it
        // may come from a sidecar.
        TimgData reading(DecodeAll);
        reading.ReadFile(file);
        const CameraSummary summary = CameraSummaryOf(reading);
        // The readable flag set here decides whether ForEachFile counts the file as unreadable.
        readable = summary.Readable;
        nlohmann::ordered_json object = SummaryJson(file, summary);
        AddAfAreasJson(object, reading);
        AddRating(object, ReadPictureRating(file));
        return object;
    });
}

// The text up to the first line end also serves as this command's line in the general --help.
constexpr char kHelp[] = "The camera data of each file, a blank line between.\n"
                         "\n"
                         "Prints the text that the picture list shows as its tooltip: make, model,\n"
                         "date, exposure, aperture, focal length, flash, size, compression and more.\n"
                         "A file that cannot be read prints the empty text and fails the run (exit 1).\n"
                         "\n"
                         "  --json   one JSON array instead, an object per file: \"file\", \"readable\"\n"
                         "           and the values by name (\"Make\", \"FNumber\", ...), numbers\n"
                         "           with a decimal point; \"AFAreas\": where the camera focused, as\n"
                         "           {\"x\", \"y\", \"width\", \"height\", \"inFocus\"} in the stored picture's\n"
                         "           pixels, and \"AFAreasImage\": the picture size they refer to;\n"
                         "           then the picture's own rating:\n"
                         "           \"Rating\" (-1 for rejected to 5, 0 unrated, null when none),\n"
                         "           \"RatingSource\" (\"sidecar\", \"xmp\" or \"exif\": its XMP sidecar\n"
                         "           NAME.EXT.xmp or NAME.xmp, the XMP in the file, or EXIF Rating;\n"
                         "           the first that has one) and \"Label\" (xmp:Label, or null)";

// --json takes no value, so "--json=x" is rejected by the parser.
constexpr CliOption kOptions[] = {{"json", CliOption::Takes::Nothing, ""}};

}  // namespace

// Dispatch matches the first operand against "info", and the usage list prints the second string.
const CliCommand kInfoCommand{"info", "info [--json] FILE...", kOptions, RunInfo, kHelp};
