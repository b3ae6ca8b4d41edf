/*
 * Starts a program with fork and execvpe, its environment being the given settings plus every
 * inherited variable they do not name, and its stdout and stderr both written to one truncated
 * file. Running reaps the child without blocking and keeps its status once it has ended, so Wait
 * and the destructor both poll through it; after reaping, pid_ is -1 and the status stays.
 * RunToEnd waits up to its limit, and its child's destructor then ends a program still running.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "support/TempDir.h"

namespace {

std::string NameOf(const std::string& setting) { return setting.substr(0, setting.find('=')); }

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& settings,
                           const std::string& output)
    : output_(output) {
    // Made before the fork: the child of a program with threads may only exec.
    std::vector<std::string> environment = settings;
    for (char** entry = environ; *entry; ++entry) {
        bool replaced = false;
        // Settings are matched by the name before '=', so "DISPLAY=:5" drops an inherited
        // "DISPLAY=:0".
        for (const std::string& setting : settings) replaced = replaced || NameOf(setting) == NameOf(*entry);
        if (!replaced) environment.emplace_back(*entry);
    }
    std::vector<char*> args, env;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // env holds pointers into the strings of `environment`, which live on through the exec.
    for (std::string& setting : environment) env.push_back(setting.data());
    env.push_back(nullptr);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) throw std::runtime_error("cannot write " + output);
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that crashes leaves nothing running
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        // The copies made by dup2 do not carry O_CLOEXEC, so the file stays as both streams while
        // `out` itself closes on exec; exit status 127 tells that the exec failed.
        execvpe(args[0], args.data(), env.data());
        _exit(127);
    }
    close(out);
    if (pid_ < 0) throw std::runtime_error("cannot start " + argv.front());
}

ChildProcess::~ChildProcess() {
    if (!Running()) return;
    kill(pid_, SIGTERM);
    if (Wait(std::chrono::seconds(5)) == -1) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

int ChildProcess::Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (Running()) {
        if (std::chrono::steady_clock::now() >= end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

bool ChildProcess::Running() {
    int status = 0;
    if (pid_ < 0 || waitpid(pid_, &status, WNOHANG) != pid_) return pid_ >= 0;
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

std::string ChildProcess::Printed() const { return ReadFile(output_); }

Finished RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& settings,
                  const std::string& output, std::chrono::milliseconds limit) {
    ChildProcess child(argv, settings, output);
    const int status = child.Wait(limit);
    return {status, child.Printed()};
}
