// The listing of the bundled sample table, run on the in-memory platform, so
// that its cost can be measured apart from process start and system calls.
#pragma once

#include <string>

#include "support/memory_platform.h"

namespace korvide::bench {

class MemoryListing {
 public:
  // Reads CUSTOMER.DBF and CUSTOMER.CDX from `sample_dir` into memory and
  // lists them twice, so that a list file and its backup exist and every
  // further run takes the same path (backup erased, list file renamed).
  explicit MemoryListing(const std::string& sample_dir);
  // One run of `korvide CUSTOMER`; returns its exit code. What the run
  // recorded is dropped, so repeated runs use no growing memory.
  int run();
  // The list file the last run wrote.
  std::string listing() const;

 private:
  testing::MemoryPlatform platform_;
};

}  // namespace korvide::bench
