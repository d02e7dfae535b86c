// The phases and step kinds of a firmware update, as announced to a progress observer.
#pragma once

namespace GenApi_3_2 {

enum EFirmwareUpdateProgressStepType {
    ProgressStepType_CheckPreconditions = 0, // the update's conditions are compared with the device
    ProgressStepType_AcquireUpdateData = 1,  // everything the update needs is made available
    ProgressStepType_FeatureWrite = 2,
    ProgressStepType_FeatureExecute = 3,
    ProgressStepType_FeatureAssert = 4,
    ProgressStepType_FileUpload = 5,
    ProgressStepType_DeviceReset = 6,
    ProgressStepType_Invalid = 7
};

} // namespace GenApi_3_2

namespace GenApi = GenApi_3_2;
