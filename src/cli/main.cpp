#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"

namespace {

std::vector<CliCommand>& Commands()
{
    static std::vector<CliCommand> commands;
    return commands;
}

} // namespace

bool RegisterCliCommand(const CliCommand& command)
{
    Commands().push_back(command);
    return true;
}

int CliUsage()
{
    std::fputs("usage:\n", stderr);
    for (const CliCommand& c : Commands())
        std::fprintf(stderr, "  sortiva-cli %s\n", c.Usage);
    return 2;
}

int main(int argc, char** argv)
{
    // Numbers and dates follow the user's locale, as in the windows.
    std::setlocale(LC_ALL, "");
    if (argc < 2)
        return CliUsage();
    const std::string name = argv[1];
    for (const CliCommand& c : Commands()) {
        if (name == c.Name)
            return c.Run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "sortiva-cli: unknown command \"%s\"\n", name.c_str());
    return CliUsage();
}
