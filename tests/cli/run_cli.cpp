// SPDX-License-Identifier: GPL-3.0-or-later
// Fork, exec, wait: the program runs exactly as a shell would start it.
#include "run_cli.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace clitest {

pid_t spawn(const std::vector<std::string>& args, const std::string& log) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::FILE* out = std::fopen(log.c_str(), "w");
        ::dup2(::fileno(out), 1);
        ::dup2(::fileno(out), 2);
        std::vector<char*> argv {const_cast<char*>(SONOGLYPH_CLI)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(SONOGLYPH_CLI, argv.data());
        ::_exit(127);
    }
    return pid;
}

Outcome finish(pid_t pid, const std::string& log) {
    Outcome run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

}  // namespace clitest
