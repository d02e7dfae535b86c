/*
 * Saves and restores the persistent parts of a camera's Identity as one JSON file per key under
 * dir_, and hands out lock-file paths next to those files. When the directory is empty, load and
 * lockPath do nothing and save reports success.
 */
#include "StateStore.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace ZemSim {

using nlohmann::json;

std::string StateStore::path(const std::string& key, const char* suffix) const {
    // Device IDs may hold any character; keep file names to a safe set.
    std::string name;
    // Each character other than letters, digits, '-' and '_' becomes '_', so "a b/c" gives
    // "a_b_c".
    for (char c : key)
        name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return dir_ + "/" + name + suffix;
}

std::string StateStore::lockPath(const std::string& key) const {
    if (!enabled())
        return {};
    std::error_code ignored;
    // Errors are dropped here; a directory that cannot be made only shows up when the returned
    // path is used.
    std::filesystem::create_directories(dir_, ignored);
    return path(key, ".lock");
}

void StateStore::load(const std::string& key, Identity* id) const {
    if (!enabled())
        return;
    std::ifstream in(path(key));
    // A camera with no saved file keeps what it already holds.
    if (!in)
        return;
    try {
        const auto j = json::parse(in);
        id->deviceVersion = j.at("deviceVersion").get<std::string>();
        id->firmwareVersion = j.at("firmwareVersion").get<std::string>();
        id->userId = j.at("userId").get<std::string>();
        const auto v = j.at("descriptionVersion").get<std::vector<uint16_t>>();
        // A descriptionVersion with any other number of parts is ignored.
        if (v.size() == 3)
            id->descriptionVersion = {v[0], v[1], v[2]};
    } catch (const std::exception&) {
        // A damaged state file is ignored: the camera starts as the scenario says.
    }
}

bool StateStore::save(const std::string& key, const Identity& id) const {
    if (!enabled())
        return true;
    std::error_code ignored; // a directory that cannot be made shows when writing
    std::filesystem::create_directories(dir_, ignored);
    const json j = {
        {"deviceVersion", id.deviceVersion},
        {"firmwareVersion", id.firmwareVersion},
        {"userId", id.userId},
        {"descriptionVersion",
         {id.descriptionVersion[0], id.descriptionVersion[1], id.descriptionVersion[2]}},
    };
    const std::string target = path(key);
    // The process ID keeps processes saving the same camera from sharing a temporary file. rename
    // then replaces the target in one step, so readers see either the old file or the new one,
    // never a partial file.
    const std::string temp = target + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::trunc);
        out << j.dump(2) << "\n";
        // Flushing before the check makes write errors show up in the stream state while the
        // temporary file can still be removed.
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace ZemSim
