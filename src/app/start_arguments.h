// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include <QString>

// What sortiva's command line asks for: `sortiva [OPTION]... [FILE|FOLDER]...`.
struct StartArguments {
    enum class Action {
        Run,      // start the windows with Names
        Help,     // print Text to standard output, exit 0
        Version,  // the same
        Error,    // print Text to standard error, exit 2
    };
    Action What = Action::Run;
    // The files and folders to add to the list, as given: the bytes of the
    // command line, never decoded.
    std::vector<std::string> Names;
    QString Text;
};

// Reads the arguments (the first is the program's name) with
// QCommandLineParser. Options are -h/--help and -v/--version; "--" ends the
// options, so a file whose name starts with "-" can follow it. The help and
// the error are in the language of the translations installed.
StartArguments ParseStartArguments(const std::vector<std::string>& arguments);

// The arguments of main() as they are.
std::vector<std::string> ArgumentList(int argc, char** argv);
