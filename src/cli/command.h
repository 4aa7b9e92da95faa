// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <vector>

#include "options.h"

// A sortiva-cli command: its name, its usage line, the options it takes
// (besides --help and --version, which every command has), what runs it, and
// its help: a one-line summary, then (after a blank line) what it does and its
// options, as `sortiva-cli COMMAND --help` prints them.
// Run gets the options and operands read from the arguments after the
// command's name and returns the exit code: 0 success, 1 the job failed,
// 2 bad arguments (after printing the usage with CommandUsage).
struct CliCommand {
    const char* Name;
    const char* Usage;
    std::span<const CliOption> Options;
    int (*Run)(const CliArguments& args);
    const char* Help;
};

// The commands, each defined beside its Run; main.cpp lists them.
extern const CliCommand kCopyCommand;
extern const CliCommand kInfoCommand;
extern const CliCommand kReportCommand;
extern const CliCommand kSharpnessCommand;
extern const CliCommand kThumbnailCommand;

// Prints the usage of every command to standard error and returns 2.
int CliUsage();

// Prints "sortiva-cli COMMAND: WHY" and the command's usage to standard
// error and returns 2.
int CommandUsage(const CliCommand& command, const std::string& why);
