// The camera library's public interface.
#pragma once

#include "ZemCam/Interface.h"
#include "ZemCam/Lib.h"
#include "ZemCam/Transport.h"
#include "ZemCam/Types.h"
#include "ZemCam/XMLCache.h"
