// The fuzz targets' bodies: plain functions over one input, linked both by
// the libFuzzer programs (fuzz/CMakeLists.txt) and by the replay test, which
// runs every seed and every saved regression input through them. A body
// returns normally for any input; an input that breaks one of the checked
// properties ends the process through fuzz_failure().
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvide::fuzz {

// The bytes are a DBF table file: header and field descriptors.
int fuzz_dbf_header(const std::uint8_t* data, std::size_t size);
// The bytes are a compound CDX file.
int fuzz_cdx(const std::uint8_t* data, std::size_t size);
// The bytes are a compact single index; the same reader as for CDX, other
// seeds and one more property (one order named after the file).
int fuzz_idx(const std::uint8_t* data, std::size_t size);
// The bytes are an NTX file.
int fuzz_ntx(const std::uint8_t* data, std::size_t size);
// The bytes are an NDX file.
int fuzz_ndx(const std::uint8_t* data, std::size_t size);
// The bytes are an MDX file.
int fuzz_mdx(const std::uint8_t* data, std::size_t size);
// The bytes are a table's file name and a database container (the .DBC and
// its .DCT), in the layout encode_container_input writes.
int fuzz_dbc(const std::uint8_t* data, std::size_t size);
std::string encode_container_input(const std::string& table, const std::string& dbc,
                                   const std::string& dct);
// The bytes are an order's key and, after a NUL, its FOR condition: the
// schema script of a table with that order.
int fuzz_sql(const std::uint8_t* data, std::size_t size);
// A whole run on the in-memory platform; the input holds the table file, an
// index file beside it and the scenario (see run_input.h).
int fuzz_run(const std::uint8_t* data, std::size_t size);
// The same run with /j: the structure as a JSON document in the list file.
int fuzz_run_json(const std::uint8_t* data, std::size_t size);

// How far the whole-run target's inputs got, counted over the process, so
// that the replay test can tell that the seeds reach every deeper check.
struct RunCounts {
  std::size_t framed_listings = 0;     // complete listings checked page by page
  std::size_t documents = 0;           // complete JSON documents parsed
  std::size_t loose_listings = 0;      // listings whose copied texts move the print head
  std::size_t no_listing = 0;          // runs ended by a message or a failure report
  std::size_t quit_while_listing = 0;  // compared with the run that goes on with Default
  std::size_t full_disk_quit = 0;      // compared with the undisturbed run after Quit
  std::size_t full_disk_retry = 0;     // compared with it after a Retry
};
RunCounts& run_counts();

struct Target {
  std::string_view name;  // also the directory of its regression inputs
  int (*entry)(const std::uint8_t*, std::size_t);
};

std::span<const Target> targets();

// Writes "fuzz property broken: <what>" to standard error and aborts, so
// that libFuzzer keeps the input as a crash.
[[noreturn]] void fuzz_failure(std::string_view what);

inline void require(bool holds, std::string_view what) {
  if (!holds) fuzz_failure(what);
}

}  // namespace korvide::fuzz
