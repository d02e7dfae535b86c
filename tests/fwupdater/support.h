// Shared by the update tests: the scenario of the camera they update on the simulated
// producer, update files for that camera, a recording update callback and the log as text.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZemCam/ZemCam.h"
#include "log_capture.h"
#include "sim_rig.h"
#include "tempdir.h"

namespace fwu_test {

// The camera every test updates: a ZC-2040M from Zemtec running 1.0.0.
constexpr const char* kModel = "ZC-2040M";
constexpr const char* kOldVersion = "1.0.0";

// A scenario of one interface with that camera at index 0 and a second camera at index 1;
// `extra` holds further members of the first camera's JSON object.
std::string Scenario(int resetDowntimeMs = 40, const std::string& extra = "");

// The camera's own description with every occurrence of each `from` text replaced by its `to`
// text, written to `dir`, as the scenario member that serves it; "" when `from` is missing.
std::string DescriptionWith(const zemtest::TempDir& dir,
                            const std::vector<std::pair<std::string, std::string>>& replacements);

// What goes into an update file for the camera.
struct UpdatePlan {
    std::string version = "1.1.0";   // the image's DeviceVersion and the record's Version
    std::string model = kModel;      // the image's model and the condition on it
    std::string assertVersion = "";  // FeatureAssert pattern's version; "" = `version`
    bool upload = true;              // a FileUpload step
    bool brokenImage = false;        // an image the camera refuses at Close
    std::size_t payloadSize = 20000; // image payload bytes
    bool reset = true;               // a DeviceReset step
    int resetDurationMs = 700;       // its ExpectedDurationMs
    int discoveryDelayMs = 120;      // its DeviceDiscoveryDelayMs
    std::string uploadDescription = "Transfer the image";
};

// The Control.xml text of one procedure "p<n>" and its update.
std::string ProcedureXml(const UpdatePlan& plan, int n);
std::string UpdateXml(const UpdatePlan& plan, int n, const std::string& extraEntries = "");
// A whole Control.xml from procedure and update texts.
std::string ControlXml(const std::string& procedures, const std::string& updates);
// The firmware image the plan uploads.
std::string Image(const UpdatePlan& plan);

// A folder of update files for one test.
class Files {
public:
    // Writes an update file with the given Control.xml and the images of `plans` (as
    // images/p<n>.bin) and returns its path.
    std::string Write(const std::string& name, const std::string& controlXml,
                      const std::vector<UpdatePlan>& plans) const;
    // An update file with one update of `plan`.
    std::string One(const std::string& name, const UpdatePlan& plan = UpdatePlan()) const;
    std::string Path(const std::string& name) const { return m_dir.File(name); }

private:
    zemtest::TempDir m_dir;
};

// One report of an update, with its time since the recorder was made.
struct Report {
    ZemCam::FWUpdateCallbackType type;
    std::string text;
    int value;
    std::chrono::steady_clock::duration at;
};

// Reports as (text, value).
using Entries = std::vector<std::pair<std::string, int>>;

class Recorder {
public:
    Recorder() : m_start(std::chrono::steady_clock::now()) {}
    static void Callback(ZemCam::FWUpdateCallbackType type, const char* text, int value,
                         void* userData);
    std::vector<Report> reports;
    // The reports of `type`, as (text, value).
    Entries Of(ZemCam::FWUpdateCallbackType type) const;
    // Index of the first report with `text`, or -1.
    int Find(const std::string& text) const;
    long MsBetween(int from, int to) const;

private:
    std::chrono::steady_clock::time_point m_start;
};

using zemtest::DeviceTree;
using zemtest::LogCapture;
using zemtest::SimProducer;

} // namespace fwu_test
