// The program's entry point: chooses one operation from the command line and runs it.
#pragma once

// Returns the exit status (0 or 1).
int RunZemflash(int argc, char** argv);
