// SPDX-License-Identifier: GPL-3.0-or-later
// Fork, exec, wait: the program runs exactly as a shell would start it.
#include "run_cli.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace clitest {

// Runs the command-line program in a child process and turns its wait status and log into an
// Outcome. spawn returns the child's pid without waiting; the caller hands that pid and the same
// log path to finish or finishWithin, once, because a successful wait reaps the child. The address
// space limit is set after the fork, so it binds the child and the program it becomes, not the
// tests. Exit status 126 marks a limit that could not be set, 127 a failed exec.
pid_t spawn(const std::vector<std::string>& args, const std::string& log, std::uint64_t addressSpaceLimit) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::FILE* out = std::fopen(log.c_str(), "w");
        ::dup2(::fileno(out), 1);
        ::dup2(::fileno(out), 2);
        if (addressSpaceLimit != 0) {
            const rlimit limit {addressSpaceLimit, addressSpaceLimit};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        }
        std::vector<char*> argv {const_cast<char*>(SONOGLYPH_CLI)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(SONOGLYPH_CLI, argv.data());
        ::_exit(127);
    }
    return pid;
}

namespace {

Outcome outcomeOf(int status, const std::string& log) {
    Outcome run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

}  // namespace

Outcome finish(pid_t pid, const std::string& log) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return outcomeOf(status, log);
}

Outcome finishWithin(pid_t pid, const std::string& log, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // WNOHANG gives 0 while the child runs. Once it gives the pid, the child is reaped and status
    // filled, so the log is read directly without a second wait.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            Outcome hung = finish(pid, log);
            hung.output += "\nstill running after " + std::to_string(limit.count()) + " s";
            return hung;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return outcomeOf(status, log);
}

}  // namespace clitest
