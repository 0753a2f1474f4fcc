// The in-memory worlds written onto the host, and the built program run on
// them, for the cases whose faults only the real system has.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "reliability/fixtures.h"
#include "support/run_binary.h"

namespace korvide::testing::reliability {

constexpr std::time_t kFileTime = 826898732;  // 1996-03-15 14:05:32 UTC, the memory files' time

// Writes the files of a memory world into `dir` with the memory files' time.
inline void put_on_host(const WorldSetup& setup, const std::string& dir) {
  MemoryFileSystem files;
  setup(files);
  for (const std::string& path : files.paths()) {
    const std::string host = dir + "/" + path;
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host, std::ios::binary) << *files.contents(path);
    const timespec times[2] = {{kFileTime, 0}, {kFileTime, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), times, 0), 0) << host;
  }
}

inline BinaryRequest korvide_request(const std::string& dir, std::vector<std::string> args,
                                     std::string input = "") {
  BinaryRequest request;
  request.args = std::move(args);
  request.working_dir = dir;
  request.input = std::move(input);
  request.extra_env = {"TZ=UTC0"};
  return request;
}

}  // namespace korvide::testing::reliability
