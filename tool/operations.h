// The program's operations and the transport and device selection they use.
#pragma once

#include <string>
#include <vector>

namespace ZemCam {
class Transport;
class Interface;
class Device;
} // namespace ZemCam

// Time allowed for the producer to read its interface and device lists, in milliseconds.
constexpr int kListTimeoutMs = 5000;

// Loads the producer named by `ctiFile` (or ZEMCAM_CTI) and reads its interface list.
// Prints the reason and returns false when that fails.
bool OpenTransport(const char* ctiFile);
// The open transport, or null.
ZemCam::Transport* GetTransport();
// The interface count read when the transport was opened.
int GetNumInterfaces();
// The opened interface of that number, or null; each interface is tried once per run.
ZemCam::Interface* GetInterface(int interfaceNo);
// A newly opened device (the caller deletes it), or null. `forUpdate` first takes the
// device's update guard, held until ReleaseSelection; a device whose guard another process
// holds does not open.
ZemCam::Device* OpenDevice(int interfaceNo, int deviceNo, bool forUpdate = false);
// The first device of the tree that opens, or null.
ZemCam::Device* OpenFirstDevice(bool forUpdate = false);
// Every device of the tree that opens, in tree order.
std::vector<ZemCam::Device*> OpenAllDevices();
// "[Dev 1:2]" for an open device.
std::string GetLocationStr(ZemCam::Device* device);
// Frees the transport, its interfaces and every device handed out, when the run ends.
void ReleaseSelection();

// --device-list
void ShowDeviceTree(ZemCam::Transport* transport);
// --file-info
void ShowFileAndTest(const std::vector<const char*>& files,
                     const std::vector<ZemCam::Device*>& devices, bool allInfo, bool matchOnly,
                     bool ignoreVersion);
// --update; true on success.
bool ExecUpdate(ZemCam::Device* device, const char* file, int index, bool ignoreVersion,
                bool noPrompt);
