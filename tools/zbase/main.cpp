/*
 * Passes the arguments after the program name to zbase_run, with the standard streams.
 */
#include <iostream>

#include "zbase_cli.h"

int main(int argc, char** argv) { return zbase_run(argc - 1, argv + 1, std::cout, std::cerr); }
