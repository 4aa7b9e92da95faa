// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What sortiva's command line asks for: `sortiva [OPTION]... [FILE|FOLDER]...`.
struct StartArguments {
    enum class Action {
        Run,      // start the windows with Names
        Help,     // print Text to standard output, exit 0
        Version,  // the same
        Error,    // print Text to standard error, exit 2
    };
    Action What = Action::Run;
    // The files and folders to add to the list, as given.
    QStringList Names;
    QString Text;
};

// Reads the arguments (the first is the program's name) with
// QCommandLineParser. Options are -h/--help and -v/--version; "--" ends the
// options, so a file whose name starts with "-" can follow it. The help and
// the error are in the language of the translations installed.
StartArguments ParseStartArguments(const QStringList& arguments);

// The arguments of main() as text, the way file names are decoded.
QStringList ArgumentList(int argc, char** argv);
