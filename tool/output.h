// Where the program prints: every message, listing and prompt goes to g_OutStream.
#pragma once

#include <ostream>
#include <string>

// Standard output, or null in silent mode (then nothing is printed).
extern std::ostream* g_OutStream;
// True when standard input is a terminal.
extern bool g_IsInteractive;

// Prints `text` as one line on g_OutStream, ends it and flushes; nothing when null.
void PrintLine(const std::string& text);

// Prints `text` without ending the line, and flushes; nothing when null.
void PrintText(const std::string& text);
