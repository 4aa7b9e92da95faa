// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The command line of sortiva-cli as GNU tools read it, through getopt_long:
// `--name=value` and `--name value`, a unique abbreviation of a long name,
// `-h`/`--help` and `-V`/`--version` for every command, and `--` to end the
// options. Options are read only before the first other argument: from there
// on every argument is an operand, so a file named `--help` after a file name
// is a file.

// One option a command takes besides --help and --version.
struct CliOption {
    enum class Takes { Nothing, Value, OptionalValue };
    const char* Name;       // the long name without "--"
    Takes Value;            // an optional value is given only as --name=VALUE
    const char* ValueName;  // what the usage calls the value ("DIR", "N")
};

// The options found, in the order given, and the operands after them.
class CliArguments {
public:
    struct Given {
        std::string_view Name;
        bool HasValue = false;
        std::string Value;
    };

    bool Help = false;
    bool Version = false;
    std::vector<Given> Options;
    std::vector<std::string> Operands;

    bool Has(std::string_view name) const;
    // The value of the last --name given with one, or nullptr.
    const std::string* Value(std::string_view name) const;
};

// What went wrong reading a command line, as a sentence that names the
// option ("option '--target' needs a value (DIR)").
struct CliArgumentError {
    std::string Message;
};

// Reads args (the arguments after the command's name) against options.
// Throws CliArgumentError for an unknown or ambiguous option, a missing value
// and a value given to an option that takes none.
CliArguments ParseCliArguments(const std::vector<std::string>& args, std::span<const CliOption> options);
