// Runs a piece of test code in a forked child with its standard output and error captured, so
// that each case starts from a process whose logging has not been used yet.
#pragma once

#include <functional>
#include <string>

struct ChildResult {
    bool passed = false; // the body returned true and the child exited normally
    std::string out;     // what the child wrote to standard output
    std::string err;     // what the child wrote to standard error
};

// The parent must not have used the logging before calling this. `scratchDir` holds the
// capture files.
ChildResult RunInChild(const std::string& scratchDir, const std::function<bool()>& body);
