// Description text → node store: every node created, every reference linked and checked,
// formulas compiled. Raises a GenericException naming the node and the problem.
#pragma once

#include "Store.h"

#include <cstddef>

namespace GenApi_3_2 {
namespace detail {

// Loads plain XML text. The buffer is parsed in place and modified. With suppressStrings,
// tool tips and descriptions are not kept (they are only for people).
void LoadDescription(char* xml, std::size_t size, Store& store, bool suppressStrings = false);

} // namespace detail
} // namespace GenApi_3_2
