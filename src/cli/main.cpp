#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "sortiva_version.h"
#include "terminal_text.h"

namespace {

// Every command, in the order --help and the usage list them.
constexpr const CliCommand* kCommands[] = {&CopyCommand, &InfoCommand, &ReportCommand, &ThumbnailCommand};

void PrintUsageLines(std::FILE* out)
{
    std::fputs("usage:\n", out);
    for (const CliCommand* c : kCommands)
        std::fprintf(out, "  sortiva-cli %s\n", c->Usage);
}

// The first line of a command's help.
std::string Summary(const CliCommand& c)
{
    const std::string help = c.Help;
    return help.substr(0, help.find('\n'));
}

int PrintHelp()
{
    std::puts("sortiva-cli: Sortiva's work without windows: the camera data and full\n"
              "reports of photographs, their embedded thumbnails, and the numbered copy.\n");
    std::puts("usage: sortiva-cli COMMAND ARGUMENT...\n"
              "       sortiva-cli COMMAND --help\n"
              "       sortiva-cli --help | --version\n\n"
              "commands:");
    for (const CliCommand* c : kCommands)
        std::printf("  %-10s %s\n", c->Name, Summary(*c).c_str());
    std::puts("\nExit status: 0 success, 1 the job failed, 2 bad arguments.\n"
              "`man sortiva-cli` describes every command and option.");
    return 0;
}

int PrintCommandHelp(const CliCommand& c)
{
    std::printf("usage: sortiva-cli %s\n\n%s\n", c.Usage, c.Help);
    return 0;
}

}  // namespace

int CliUsage()
{
    PrintUsageLines(stderr);
    std::fputs("`sortiva-cli --help` says more.\n", stderr);
    return 2;
}

int main(int argc, char** argv)
{
    // Numbers and dates follow the user's locale, as in the windows.
    std::setlocale(LC_ALL, "");
    if (argc < 2)
        return CliUsage();
    const std::string name = argv[1];
    if (name == "--help" || name == "-h")
        return PrintHelp();
    if (name == "--version") {
        std::printf("sortiva-cli %s\n", SORTIVA_VERSION);
        return 0;
    }
    for (const CliCommand* c : kCommands) {
        if (name != c->Name)
            continue;
        const std::vector<std::string> args(argv + 2, argv + argc);
        if (std::find(args.begin(), args.end(), "--help") != args.end())
            return PrintCommandHelp(*c);
        return c->Run(args);
    }
    PrintCliError("unknown command \"" + name + "\"");
    return CliUsage();
}
