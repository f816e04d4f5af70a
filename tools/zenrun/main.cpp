/*
 * Passes the arguments after the program name to zenrun::run.
 */
#include <iostream>
#include <string>
#include <vector>

#include "zenrun_cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return zenrun::run(args, std::cout, std::cerr);
}
