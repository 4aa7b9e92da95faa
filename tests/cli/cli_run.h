// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/temp_folder.h"
#include "../common/test_paths.h"

// What a run of sortiva-cli left: its exit code (-1 where it did not exit
// normally) and what it wrote to standard output and standard error.
struct CliResult {
    int Exit = -1;
    std::string Out, Err;
};

// Runs sortiva-cli with the arguments through the shell, each argument
// single-quoted (test-made paths, none holding a quote); its standard output
// and error go to files in folder and are read back. shell goes before the
// command as it stands: variables (`LC_ALL=C `) or a change of folder
// (`cd DIR && `).
inline CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& folder,
                        const std::string& shell = "")
{
    std::string command = shell + "'" + CliProgram() + "'";
    for (const std::string& a : args)
        command += " '" + a + "'";
    command += " >'" + (folder / "out").string() + "' 2>'" + (folder / "err").string() + "'";
    const int status = std::system(command.c_str());
    CliResult r;
    r.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.Out = ReadAll(folder / "out");
    r.Err = ReadAll(folder / "err");
    return r;
}
