// SPDX-License-Identifier: GPL-3.0-or-later
#include "start_arguments.h"

#include <cstddef>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include "app_info.h"

namespace {

// Written out rather than QCommandLineParser::helpText(), which needs the
// application object that --help must not wait for (it needs a display).
// In the user's language where a translation is installed (main() installs
// it for these answers without a display).
constexpr char kHelp[] =
    QT_TRANSLATE_NOOP("StartArguments", "Usage: sortiva [OPTION]... [FILE|FOLDER]...\n"
                                        "Number photographs from 1 to 6 and copy them into numbered folders.\n"
                                        "\n"
                                        "Each FILE is added to the picture list as \"Open\" adds a chosen file; a\n"
                                        "FOLDER adds the JPEG files directly inside it (*.jpg, *.jpeg in any letter\n"
                                        "case), not those of its subfolders. Names that add nothing are listed in\n"
                                        "one box. Pictures and folders can also be dropped on the list or the strip.\n"
                                        "\n"
                                        "Options:\n"
                                        "  -h, --help     show this help and exit\n"
                                        "  -v, --version  show the version and exit\n"
                                        "  --             end of the options: a name starting with \"-\" may follow\n"
                                        "\n"
                                        "`man sortiva` says more; sortiva-cli does the same work without windows.\n");

}  // namespace

StartArguments ParseStartArguments(const std::vector<std::string>& arguments)
{
    // The parser reads text: the options are found in the decoded
    // arguments, the names taken from the bytes.
    QStringList decoded;
    for (const std::string& argument : arguments) {
        decoded.append(QFile::decodeName(QByteArray::fromStdString(argument)));
    }
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("names"), QString(), QStringLiteral("[FILE|FOLDER]..."));

    StartArguments start;
    if (!parser.parse(decoded)) {
        start.What = StartArguments::Action::Error;
        start.Text = QCoreApplication::translate("StartArguments", "sortiva: %1\nTry 'sortiva --help'.\n")
                         .arg(parser.errorText());
    } else if (parser.isSet(help)) {
        start.What = StartArguments::Action::Help;
        start.Text = QCoreApplication::translate("StartArguments", kHelp);
    } else if (parser.isSet(version)) {
        start.What = StartArguments::Action::Version;
        start.Text = QStringLiteral("sortiva %1\n").arg(QLatin1String(kProductVersion));
    } else {
        // Running, no option was given: every argument after the program's
        // name is a name but the "--" that ends the options.
        bool ended = false;
        for (std::size_t i = 1; i < arguments.size(); ++i) {
            if (!ended && arguments[i] == "--") {
                ended = true;
                continue;
            }
            start.Names.push_back(arguments[i]);
        }
    }
    return start;
}

std::vector<std::string> ArgumentList(int argc, char** argv)
{
    return {argv, argv + argc};
}
