/*
 * Runs the command line against the standard output and error streams.
 */
#include <iostream>

#include "cli/cli_dispatch.h"

int main(int argc, char** argv) { return cli::RunCli(argc, argv, std::cout, std::cerr); }
