// Device locations ("<deviceNo>" or "<interfaceNo>:<deviceNo>") and their printed forms.
#pragma once

#include <string>

// Parses a location; a bare number means interface 0. False (outputs unchanged) when
// the text is not a location.
bool ParseLocation(const char* text, int* interfaceNo, int* deviceNo);

// "[Dev 1:2]"
std::string GetLocationStr(int interfaceNo, int deviceNo);

// "[Index 3]"
std::string GetIndexStr(int index);
