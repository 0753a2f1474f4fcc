/*
 * Keeps one in-memory file store across runs, so a later listing finds the list file left by the
 * one before.
 */
#include "memory_listing.h"

#include <stdexcept>
#include <vector>

#include "run/program.h"
#include "support/paths.h"

namespace korvide::bench {

MemoryListing::MemoryListing(const std::string& sample_dir) {
  platform_.files.put("CUSTOMER.DBF", testing::read_host_file(sample_dir + "/CUSTOMER.DBF"));
  platform_.files.put("CUSTOMER.CDX", testing::read_host_file(sample_dir + "/CUSTOMER.CDX"));
  for (int i = 0; i < 2; ++i) {
    if (run() != 0) throw std::runtime_error("the sample listing does not end with 0");
  }
  if (listing().empty()) throw std::runtime_error("the sample listing wrote nothing");
}

int MemoryListing::run() {
  // Static, so the argument list is built once and later runs don't pay for it.
  static const std::vector<std::string> words = {"CUSTOMER"};
  const int code = run::run_program(words, platform_.platform());
  // The files are not cleared here: the next run needs them.
  platform_.calls.clear_events();
  platform_.console.bytes.clear();
  platform_.printer.bytes.clear();
  return code;
}

std::string MemoryListing::listing() const {
  // A missing list file gives an empty string, which the constructor rejects.
  return platform_.files.contents("CUSTOMER.STR").value_or(std::string());
}

}  // namespace korvide::bench
