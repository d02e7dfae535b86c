// Everything a caller of the node-map engine needs.
#pragma once

#include "GenApi/INodeMap.h"
#include "GenApi/NodeMapFactory.h"
#include "GenApi/NodeMapRef.h"
#include "GenApi/Pointer.h"
#include "GenApi/Types.h"

#include <GCBase/Exception.h>
