// Marks the declarations that make up the library's public interface. Everything else
// in the library is hidden.
#pragma once

#define ZEMCAM_API __attribute__((visibility("default")))
