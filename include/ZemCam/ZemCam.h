// The camera library's public interface.
#pragma once

#include "ZemCam/Device.h"
#include "ZemCam/EnumEntry.h"
#include "ZemCam/FWUpdater.h"
#include "ZemCam/Feature.h"
#include "ZemCam/INode.h"
#include "ZemCam/Interface.h"
#include "ZemCam/Lib.h"
#include "ZemCam/Transport.h"
#include "ZemCam/Types.h"
#include "ZemCam/UpdateGuard.h"
#include "ZemCam/XMLCache.h"
