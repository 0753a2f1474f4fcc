/*
 * Holds the table that pairs each target's name with its entry function, and the way a broken
 * property ends the process.
 */
#include "fuzz/targets.h"

#include <cstdio>
#include <cstdlib>

namespace korvide::fuzz {

std::span<const Target> targets() {
  static constexpr Target kTargets[] = {
      {"dbf_header", fuzz_dbf_header},
      {"cdx", fuzz_cdx},
      {"idx", fuzz_idx},
      {"ntx", fuzz_ntx},
      {"ndx", fuzz_ndx},
      {"mdx", fuzz_mdx},
      {"dbc", fuzz_dbc},
      {"sql", fuzz_sql},
      {"run", fuzz_run},
      {"run_json", fuzz_run_json},
  };
  return kTargets;
}

void fuzz_failure(std::string_view what) {
  // The precision bounds the print, since a string_view need not end in a NUL.
  std::fprintf(stderr, "fuzz property broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace korvide::fuzz
