/*
 * Entry point that returns RunZemflash's exit status.
 */
#include "driver.h"

int main(int argc, char** argv) {
    return RunZemflash(argc, argv);
}
