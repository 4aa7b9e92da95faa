// SPDX-License-Identifier: GPL-3.0-or-later
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "options.h"
#include "sortiva_version.h"
#include "terminal_text.h"

namespace {

// Every command, in the order --help and the usage list them.
constexpr const CliCommand* kCommands[] = {&kCopyCommand, &kInfoCommand, &kReportCommand, &kSharpnessCommand,
                                           &kThumbnailCommand};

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
    std::puts("usage: sortiva-cli COMMAND [OPTION]... ARGUMENT...\n"
              "       sortiva-cli COMMAND --help\n"
              "       sortiva-cli --help | --version\n\n"
              "commands:");
    for (const CliCommand* c : kCommands)
        std::printf("  %-10s %s\n", c->Name, Summary(*c).c_str());
    std::puts("\nOptions go before the file names: --name=VALUE or --name VALUE; `--` ends\n"
              "them. -h, --help and -V, --version work with every command.\n"
              "\n"
              "Exit status: 0 success, 1 the job failed, 2 bad arguments.\n"
              "`man sortiva-cli` describes every command and option.");
    return 0;
}

int PrintCommandHelp(const CliCommand& c)
{
    std::printf("usage: sortiva-cli %s\n\n%s\n", c.Usage, c.Help);
    return 0;
}

int PrintVersion()
{
    std::printf("sortiva-cli %s\n", SORTIVA_VERSION);
    return 0;
}

}  // namespace

int CliUsage()
{
    PrintUsageLines(stderr);
    std::fputs("`sortiva-cli --help` says more.\n", stderr);
    return 2;
}

int CommandUsage(const CliCommand& command, const std::string& why)
{
    std::fprintf(stderr, "sortiva-cli %s: %s\nusage: sortiva-cli %s\n`sortiva-cli %s --help` says more.\n",
                 command.Name, TerminalSafe(why).c_str(), command.Usage, command.Name);
    return 2;
}

namespace {

int Dispatch(int argc, char** argv)
{
    CliArguments top;
    try {
        top = ParseCliArguments(std::vector<std::string>(argv + 1, argv + argc), {});
    } catch (const CliArgumentError& e) {
        PrintCliError(e.Message);
        return CliUsage();
    }
    if (top.Help)
        return PrintHelp();
    if (top.Version)
        return PrintVersion();
    if (top.Operands.empty())
        return CliUsage();
    const std::string& name = top.Operands.front();
    for (const CliCommand* c : kCommands) {
        if (name != c->Name)
            continue;
        CliArguments args;
        try {
            args =
                ParseCliArguments(std::vector<std::string>(top.Operands.begin() + 1, top.Operands.end()), c->Options);
        } catch (const CliArgumentError& e) {
            return CommandUsage(*c, e.Message);
        }
        if (args.Help)
            return PrintCommandHelp(*c);
        if (args.Version)
            return PrintVersion();
        return c->Run(args);
    }
    PrintCliError("unknown command \"" + name + "\"");
    return CliUsage();
}

}  // namespace

int main(int argc, char** argv)
{
    // Numbers and dates follow the user's locale, as in the windows.
    std::setlocale(LC_ALL, "");
    // A write error anywhere fails the run, also when the command's own work
    // succeeded. A closed pipe ends the program by SIGPIPE (status 141 in the
    // shell, quietly, as other tools end) unless the caller ignores that
    // signal; then it is a write error like a full disk.
    const int code = Dispatch(argc, argv);
    if (!FlushStandardOutput())
        return code == 0 ? 1 : code;
    return code;
}
