#pragma once
// The goals of `make bench`, beside the peers (see Goals.cpp).
#include <string>

// Runs every goal with its data in `folder`; 0 when every result agrees with the peers.
int goalsMain(int argc, char** argv, const std::string& folder);
