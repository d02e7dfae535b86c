// Exclusive use of a camera across processes: an advisory lock on a file in the state
// directory, held while the camera is open. The system drops it when the process ends,
// so a crashed updater never leaves a camera locked.
#pragma once

#include <string>

namespace ZemSim {

class ProcessLock {
public:
    // An empty path makes every operation succeed without locking anything.
    explicit ProcessLock(std::string path) : path_(std::move(path)) {}
    ~ProcessLock() { release(); }
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // False if another process (or another producer in this one) holds the camera.
    bool acquire();
    void release();
    // Whether someone else holds it now.
    bool heldElsewhere() const;

private:
    std::string path_;
    int fd_ = -1;
};

} // namespace ZemSim
