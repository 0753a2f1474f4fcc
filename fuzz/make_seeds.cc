// Writes the seed corpus of every fuzz target: make_seeds DIR gives
// DIR/<target>/<seed name>, replacing what an earlier run wrote there.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fuzz/seeds.h"
#include "fuzz/targets.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIRECTORY\n");
    return 2;
  }
  for (const korvide::fuzz::Target& target : korvide::fuzz::targets()) {
    const fs::path dir = fs::path(argv[1]) / target.name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto seeds = korvide::fuzz::seeds_for(target.name);
    for (const korvide::fuzz::Seed& seed : seeds) {
      std::ofstream out(dir / seed.name, std::ios::binary);
      out.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
      if (!out) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", (dir / seed.name).c_str());
        return 1;
      }
    }
    std::printf("%-10s %zu seeds\n", std::string(target.name).c_str(), seeds.size());
  }
  return 0;
}
