#pragma once
// A program that a test starts, with settings of its own over the test's environment and
// what it prints (both streams) going to a file. It is ended, if it still runs, when it goes:
// SIGTERM, and SIGKILL when that does not end it within a few seconds.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class ChildProcess {
public:
    // `settings` are "NAME=value" lines that replace or add to the environment.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& settings,
                 const std::string& output);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Its exit status once it has ended (128 and the signal when a signal ended it), -1 while
    // it still runs after `limit`.
    int Wait(std::chrono::milliseconds limit);
    bool Running();
    std::string Printed() const;

private:
    std::string output_;
    pid_t pid_ = -1;
    int status_ = -1;
};

// Runs a program to its end, at most for `limit`: its exit status (-1 when it had to be ended)
// and what it printed.
struct Finished {
    int status;
    std::string printed;
};
Finished RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& settings,
                  const std::string& output, std::chrono::milliseconds limit);
