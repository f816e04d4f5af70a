/*
 * Passes the arguments after the program name to zenc_run, with the standard streams.
 */
#include <iostream>

#include "zenc_cli.h"

int main(int argc, char** argv) { return zenc_run(argc - 1, argv + 1, std::cout, std::cerr); }
