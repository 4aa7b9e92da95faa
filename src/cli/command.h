#pragma once

#include <string>
#include <vector>

// A sortiva-cli command: its name, its usage line, what runs it, and its
// help: a one-line summary, then (after a blank line) what it does and its
// options, as `sortiva-cli COMMAND --help` prints them.
// Run gets the arguments after the command name and returns the exit code:
// 0 success, 1 the job failed, 2 bad arguments (after printing the usage).
struct CliCommand {
    const char* Name;
    const char* Usage;
    int (*Run)(const std::vector<std::string>& args);
    const char* Help;
};

// The commands, each defined beside its Run; main.cpp lists them.
extern const CliCommand CopyCommand;
extern const CliCommand InfoCommand;
extern const CliCommand ReportCommand;
extern const CliCommand ThumbnailCommand;

// Prints the usage of every command to standard error and returns 2.
int CliUsage();
