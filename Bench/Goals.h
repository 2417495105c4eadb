#pragma once
// The goals of `make bench`, beside the peers (see Goals.cpp).
#include <string>

// Runs every goal with its data in `folder`; 0 when every result agrees with the peers.
int goalsMain(int argc, char** argv, const std::string& folder);
// One measurement of ours, printed on standard output: "size" (a tree's allocated bytes),
// "cleaning" (the caches of a home) or "dups" (the duplicate sets of a home).
// Runs a command (argv[3] on) and writes its peak memory in KiB into the file argv[2].
int peakMain(int argc, char** argv);
int measureMain(const std::string& kind, const std::string& path);
