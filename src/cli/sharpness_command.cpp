// SPDX-License-Identifier: GPL-3.0-or-later
// sortiva-cli sharpness [--json] [--gap SECONDS] [--jobs N] [--no-cache] FILE...:
// each picture's sharpness score, its burst and its rank in the burst.
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bursts.h"
#include "command.h"
#include "file_loop.h"
#include "json_output.h"
#include "sharpness_cache.h"
#include "sharpness_scorer.h"

namespace {

int Usage(const std::string& why)
{
    return CommandUsage(kSharpnessCommand, why);
}

// The command's choices from its options. Jobs 0 means no --jobs was given, which MeasureAll turns
// into one thread per hardware core (at least one); Gap starts at kDefaultBurstGap and Cache is
// cleared only by --no-cache.
struct Settings {
    std::chrono::microseconds Gap = kDefaultBurstGap;
    int Jobs = 0;
    bool Cache = true;
};

// A gap in seconds: a positive number of at most an hour, with a decimal
// point ("0.5"), whatever the locale.
bool ParseGap(const std::string& text, std::chrono::microseconds& gap)
{
    double seconds = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, seconds);
    // from_chars must consume the whole text, so "1s" and " 1" fail. !(seconds >= 0) also rejects
    // NaN, because every comparison with NaN is false, and "inf" fails the upper bound.
    if (ec != std::errc() || ptr != end || text.empty() || !(seconds >= 0) || seconds > 3600)
        return false;
    // Rounded to the nearest microsecond: "0.5" gives 500000 and "0.0000004" gives 0.
    gap = std::chrono::microseconds(std::llround(seconds * 1e6));
    return true;
}

// Every file's score, measured on the jobs' threads (through the cache
// unless it is off), and the bursts among the files.
struct Measured {
    std::vector<SharpnessResult> Results;  // in the order of the files
    // One entry per file, copied from Results, for BurstPlaces to rank the frames of a burst.
    std::vector<std::optional<double>> Scores;
    // One entry per file. It is empty where the file is in no burst, and Line and Object then
    // print no burst fields.
    std::vector<std::optional<BurstPlace>> Places;
};

Measured MeasureAll(const std::vector<std::string>& files, const Settings& settings)
{
    // Opened only when the cache is on, so the scorer gets nullptr with --no-cache.
    std::optional<SharpnessCache> cache;
    if (settings.Cache)
        cache.emplace(DefaultSharpnessCacheFile());
    std::mutex mutex;
    std::map<std::string, SharpnessResult> byPath;
    {
        SharpnessScorer::Options options;
        options.Threads = settings.Jobs > 0 ? settings.Jobs : int(std::max(1u, std::thread::hardware_concurrency()));
        options.Cache = cache ? &*cache : nullptr;
        // Results arrive from the jobs' threads, so the map is written under the lock. They are
        // keyed by path, so a file named twice keeps one result, which both of its places read.
        SharpnessScorer scorer(options, [&](const SharpnessResult& r) {
            std::lock_guard lock(mutex);
            byPath[r.Path] = r;
        });
        scorer.Add(files);
        scorer.WaitIdle();
    }
    Measured m;
    std::vector<CaptureInfo> captures;
    for (const std::string& file : files) {
        // operator[] gives a default SharpnessResult to a file the scorer never reported. Path is
        // then set so that the printed line still names the file.
        m.Results.push_back(byPath[file]);
        m.Results.back().Path = file;
        m.Scores.push_back(m.Results.back().Score);
        captures.push_back(ReadCaptureInfo(file));
    }
    // Captures are in operand order, the same order as Scores, so the places line up with the
    // files by index.
    const std::vector<Burst> bursts = FindBursts(captures, settings.Gap);
    m.Places = BurstPlaces(bursts, m.Scores);
    return m;
}

std::string ScoreText(double score)
{
    char text[32];
    // Two decimals: a score of 23.4149 prints as "23.41".
    std::snprintf(text, sizeof text, "%.2f", score);
    return text;
}

// "FILE: 23.41, burst 2 of 5 - sharpest, frame 3 of 8"; "FILE: 12.07" in
// no burst; "FILE: no score: REASON".
std::string Line(const SharpnessResult& r, const std::optional<BurstPlace>& place)
{
    std::string line = r.Path + ": ";
    // With no score the line ends with the reason and carries no burst part.
    if (!r.Score)
        return line + "no score: " + r.Error.English();
    line += ScoreText(*r.Score);
    if (place) {
        line += ", " + BurstCaption(*place).English() + ", frame " + std::to_string(place->Position) + " of " +
                std::to_string(place->Frames);
    }
    return line;
}

nlohmann::ordered_json Object(const SharpnessResult& r, const std::optional<BurstPlace>& place)
{
    nlohmann::ordered_json object;
    object["file"] = JsonText(r.Path);
    object["readable"] = r.Score.has_value();
    object["score"] = r.Score ? nlohmann::ordered_json(*r.Score) : nlohmann::ordered_json();
    if (!r.Score)
        object["error"] = JsonText(r.Error.English());
    if (place) {
        object["burst"] = place->Burst;
        object["bursts"] = place->Bursts;
        object["position"] = place->Position;
        object["frames"] = place->Frames;
        // A Rank of 0 or less gives "rank": null and "sharpest": false. Only Rank 1 counts as
        // sharpest.
        object["rank"] = place->Rank > 0 ? nlohmann::ordered_json(place->Rank) : nlohmann::ordered_json();
        object["sharpest"] = place->Rank == 1;
        object["caption"] = JsonText(BurstCaption(*place).English());
    } else {
        // Outside a burst only "burst": null is written, and the other burst keys are absent.
        object["burst"] = nullptr;
    }
    return object;
}

int RunSharpness(const CliArguments& args)
{
    Settings settings;
    // Options are read in the order given. For a repeated --gap or --jobs the last value wins, but
    // any invalid value ends the run with usage at once. --json is read through Has below.
    for (const CliArguments::Given& option : args.Options) {
        if (option.Name == "gap") {
            if (!ParseGap(option.Value, settings.Gap))
                return Usage("--gap needs a number of seconds from 0 to 3600");
        } else if (option.Name == "jobs") {
            const char* end = option.Value.data() + option.Value.size();
            const auto [ptr, ec] = std::from_chars(option.Value.data(), end, settings.Jobs);
            // The value is parsed straight into settings.Jobs. "4x" fails because ptr stops before
            // end, and "0" and "300" fail the range check.
            if (ec != std::errc() || ptr != end || settings.Jobs < 1 || settings.Jobs > 256)
                return Usage("--jobs needs a whole number from 1 to 256");
        } else if (option.Name == "no-cache") {
            settings.Cache = false;
        }
    }
    if (args.Operands.empty())
        return Usage("no FILE given");
    // Every file is measured before anything is printed, so output follows operand order whichever
    // thread finished first.
    const Measured m = MeasureAll(args.Operands, settings);
    // Both callbacks index the results by this running count, not by the path passed in. This
    // matches only while each callback is called once per operand, in operand order.
    std::size_t next = 0;
    if (args.Has("json")) {
        return PrintFilesAsJson(kSharpnessCommand, args.Operands, [&](const std::string&, bool& readable) {
            const std::size_t i = next++;
            readable = m.Results[i].Score.has_value();
            return Object(m.Results[i], m.Places[i]);
        });
    }
    return ForEachFile(args.Operands, "", [&](const std::string&) {
        const std::size_t i = next++;
        PrintLines(Line(m.Results[i], m.Places[i]));
        // A file without a score makes the run fail (exit 1) while the following files are still
        // printed.
        return m.Results[i].Score ? FileRead::Done : FileRead::Unreadable;
    });
}

constexpr char kHelp[] = "How sharp each picture is, and where it stands in its burst.\n"
                         "\n"
                         "Prints a line per file: its sharpness score (higher is sharper; compare\n"
                         "the frames of one burst), and for a picture in a burst the burst's number\n"
                         "of all, its rank by sharpness (\"sharpest\", \"3rd of 8\") and its place in\n"
                         "capture order. A burst is consecutive pictures of one camera (make, model,\n"
                         "serial number) at most the gap apart by their capture times. Scores are\n"
                         "kept in $XDG_CACHE_HOME/sortiva/sharpness (~/.cache/sortiva/sharpness), so\n"
                         "a file measured before and unchanged since costs nothing. A file that\n"
                         "cannot be measured prints its reason and fails the run (exit 1).\n"
                         "\n"
                         "  --json          one JSON array instead, an object per file: \"file\",\n"
                         "                  \"readable\", \"score\", and \"burst\" (null in none),\n"
                         "                  \"bursts\", \"position\", \"frames\", \"rank\", \"sharpest\",\n"
                         "                  \"caption\"\n"
                         "  --gap SECONDS   the largest gap within a burst (default 1)\n"
                         "  --jobs N        measure N pictures at a time (default: one per core)\n"
                         "  --no-cache      measure every picture, neither reading nor writing the cache";

// --gap and --jobs take a value, as --gap=1.5 or --gap 1.5; --json and --no-cache take none.
constexpr CliOption kOptions[] = {{"json", CliOption::Takes::Nothing, ""},
                                  {"gap", CliOption::Takes::Value, "SECONDS"},
                                  {"jobs", CliOption::Takes::Value, "N"},
                                  {"no-cache", CliOption::Takes::Nothing, ""}};

}  // namespace

const CliCommand kSharpnessCommand{"sharpness", "sharpness [--json] [--gap SECONDS] [--jobs N] [--no-cache] FILE...",
                                   kOptions, RunSharpness, kHelp};
