// The program's operations and the transport and device selection they use.
#pragma once

#include <vector>

namespace ZemCam {
class Transport;
class Device;
} // namespace ZemCam

// Loads the producer named by `ctiFile` (or ZEMCAM_CTI) and reads its interface list.
// Prints the reason and returns false when that fails.
bool OpenTransport(const char* ctiFile);
ZemCam::Transport* GetTransport();
ZemCam::Device* OpenDevice(int interfaceNo, int deviceNo);
ZemCam::Device* OpenFirstDevice();
std::vector<ZemCam::Device*> OpenAllDevices();

// --device-list
void ShowDeviceTree(ZemCam::Transport* transport);
// --file-info
void ShowFileAndTest(const std::vector<const char*>& files,
                     const std::vector<ZemCam::Device*>& devices, bool allInfo, bool matchOnly,
                     bool ignoreVersion);
// --update; true on success.
bool ExecUpdate(ZemCam::Device* device, const char* file, int index, bool ignoreVersion,
                bool noPrompt);
