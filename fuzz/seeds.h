// Seed inputs of every fuzz target: fixtures built in code, and the real
// tables and indexes of ../shared/realworld/ read from there (they are not
// copied into the project). The seed tool writes them out for libFuzzer;
// the replay test runs the targets over them directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvide::fuzz {

struct Seed {
  std::string name;  // a file name: what the seed is
  std::string bytes;
};

// An unknown target has no seeds.
std::vector<Seed> seeds_for(std::string_view target);

}  // namespace korvide::fuzz
