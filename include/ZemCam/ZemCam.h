// The camera library's public interface.
#pragma once

#include "ZemCam/Lib.h"
#include "ZemCam/Types.h"
#include "ZemCam/XMLCache.h"
