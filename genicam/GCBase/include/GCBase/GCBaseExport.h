// What libGCBase exports. The library is built with hidden visibility, so only the
// declarations marked GCBASE_API (with their type information and virtual tables) are
// visible to its users; everything else stays inside the library.
#pragma once

#define GCBASE_API __attribute__((visibility("default")))
