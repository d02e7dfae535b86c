#include "output.h"

#include <iostream>

std::ostream* g_OutStream = &std::cout;
bool g_IsInteractive = false;

void PrintLine(const std::string& text) {
    if (g_OutStream) {
        *g_OutStream << text << '\n';
        g_OutStream->flush();
    }
}

void PrintText(const std::string& text) {
    if (g_OutStream) {
        *g_OutStream << text;
        g_OutStream->flush();
    }
}
