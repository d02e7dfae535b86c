// Camera state kept across processes in the directory named by ZEMSIM_STATE: the
// firmware a camera runs (its version texts and description version) and its user ID,
// one JSON file per camera, written atomically (temporary file, then rename).
#pragma once

#include "CameraRegisters.h"

#include <string>

namespace ZemSim {

class StateStore {
public:
    // An empty directory disables the store: nothing is loaded or saved.
    explicit StateStore(std::string directory) : dir_(std::move(directory)) {}

    bool enabled() const { return !dir_.empty(); }

    // Overwrites the persistent parts of `id` with the saved ones, if there are any.
    void load(const std::string& key, Identity* id) const;

    // Saves the persistent parts of `id`; false if the file could not be written.
    bool save(const std::string& key, const Identity& id) const;

    // The file whose lock marks the camera as open by some process; empty without a
    // directory. Creates the directory.
    std::string lockPath(const std::string& key) const;

private:
    std::string path(const std::string& key, const char* suffix = ".json") const;
    std::string dir_;
};

} // namespace ZemSim
