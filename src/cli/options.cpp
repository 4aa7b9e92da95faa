// SPDX-License-Identifier: GPL-3.0-or-later
#include "options.h"

#include <getopt.h>

#include <algorithm>

bool CliArguments::Has(std::string_view name) const
{
    return std::any_of(Options.begin(), Options.end(), [name](const Given& g) { return g.Name == name; });
}

const std::string* CliArguments::Value(std::string_view name) const
{
    for (auto it = Options.rbegin(); it != Options.rend(); ++it) {
        if (it->Name == name && it->HasValue)
            return &it->Value;
    }
    return nullptr;
}

namespace {

// getopt_long's code for the command's option i; above every byte, so it
// never meets a short option's letter.
constexpr int kFirstLongCode = 256;

std::string Quoted(std::string_view option)
{
    return "option '" + std::string(option) + "'";
}

// The option as written, without a value given with '='.
std::string_view WrittenName(std::string_view arg)
{
    return arg.substr(0, arg.find('='));
}

// getopt_long accepts a unique abbreviation and reports an ambiguous one as
// it does an unknown one; the message tells them apart.
std::string UnknownLongOption(std::string_view written, std::span<const CliOption> options)
{
    const std::string_view prefix = written.substr(2);
    std::string matches;
    for (const std::string_view name : {std::string_view("help"), std::string_view("version")}) {
        if (name.starts_with(prefix))
            matches += (matches.empty() ? "--" : ", --") + std::string(name);
    }
    for (const CliOption& o : options) {
        if (std::string_view(o.Name).starts_with(prefix))
            matches += (matches.empty() ? "--" : ", --") + std::string(o.Name);
    }
    if (matches.find(',') != std::string::npos)
        return Quoted(written) + " is ambiguous (" + matches + ")";
    return "unknown " + Quoted(written);
}

}  // namespace

CliArguments ParseCliArguments(const std::vector<std::string>& args, std::span<const CliOption> options)
{
    std::vector<option> table;
    table.push_back({"help", no_argument, nullptr, 'h'});
    table.push_back({"version", no_argument, nullptr, 'V'});
    for (std::size_t i = 0; i < options.size(); ++i) {
        const int has = options[i].Value == CliOption::Takes::Nothing ? no_argument
                        : options[i].Value == CliOption::Takes::Value ? required_argument
                                                                      : optional_argument;
        table.push_back({options[i].Name, has, nullptr, kFirstLongCode + static_cast<int>(i)});
    }
    table.push_back({nullptr, 0, nullptr, 0});

    // getopt_long wants a C argument vector with a program name first.
    std::vector<std::string> copies;
    copies.reserve(args.size() + 1);
    copies.emplace_back("sortiva-cli");
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : copies)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(copies.size());

    auto nameOf = [&](int code) -> std::string {
        if (code == 'h')
            return "--help";
        if (code == 'V')
            return "--version";
        return std::string("--") + options[static_cast<std::size_t>(code - kFirstLongCode)].Name;
    };

    // '+': stop at the first operand instead of moving the options found
    // after it to the front; ':': report a missing value apart from an
    // unknown option and print nothing (the messages below name the option
    // and are made terminal-safe by the caller).
    CliArguments result;
    optind = 0;  // glibc starts afresh, also when an earlier parse stopped early
    opterr = 0;
    for (;;) {
        const int code = getopt_long(argc, argv.data(), "+:hV", table.data(), nullptr);
        if (code == -1)
            break;
        if (code == 'h') {
            result.Help = true;
        } else if (code == 'V') {
            result.Version = true;
        } else if (code >= kFirstLongCode) {
            CliArguments::Given given{options[static_cast<std::size_t>(code - kFirstLongCode)].Name, false, {}};
            if (optarg) {
                given.HasValue = true;
                given.Value = optarg;
            }
            result.Options.push_back(std::move(given));
        } else if (code == ':') {
            std::string message = Quoted(nameOf(optopt)) + " needs a value";
            if (optopt >= kFirstLongCode)
                message +=
                    std::string(" (") + options[static_cast<std::size_t>(optopt - kFirstLongCode)].ValueName + ")";
            throw CliArgumentError{message};
        } else {
            // '?': optopt is the letter of an unknown short option, the code
            // of a long option given a value it does not take, or 0 for an
            // unknown or ambiguous long option (then just read).
            if (optopt >= kFirstLongCode || ((optopt == 'h' || optopt == 'V') && optind > 0 &&
                                             std::string_view(argv[optind - 1]).starts_with("--")))
                throw CliArgumentError{Quoted(nameOf(optopt)) + " takes no value"};
            if (optopt != 0)
                throw CliArgumentError{"unknown " + Quoted(std::string("-") + static_cast<char>(optopt))};
            throw CliArgumentError{UnknownLongOption(WrittenName(argv[optind - 1]), options)};
        }
    }
    result.Operands.assign(copies.begin() + optind, copies.end());
    return result;
}
