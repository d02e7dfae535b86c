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

// `text` from an update file or a device, made safe to print: control characters (C0, DEL and
// the C1 range, which could move the cursor, end lines or start escape sequences on a
// terminal) and bytes that are not UTF-8 are shown as \xHH (\u00HH for C1); the rest is kept.
std::string Visible(const std::string& text);
