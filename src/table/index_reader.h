// The seam between the table layer and the index file formats: a reader
// turns an opened index file into its list of orders. Readers look only at
// headers and tag-directory nodes, never at key pages, and treat every
// offset and count in the file as untrusted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace korvide::table {

struct IndexOrder {
  std::string
      name;  // order name as listed: upper case where the format says so, at most 10 characters
  std::string key;  // key expression text exactly as stored (up to its NUL)
  friend bool operator==(const IndexOrder&, const IndexOrder&) = default;
};

struct IndexReadResult {
  bool readable = false;           // false: not an index of this kind, or damaged
  bool compound = false;           // a CDX with a tag directory
  std::vector<IndexOrder> orders;  // in order-number order
  std::string problem;             // why it is not readable, for tests and diagnostics
};

// A compound CDX (tags in creation order, that is by ascending tag-header
// offset) or a compact single index (one order named after base_name).
// base_name is the file's name without directory and extension.
IndexReadResult read_compact_index(platform::File& file, std::string_view base_name);

// An NTX file: one order, named by the tag name in its header or else by
// base_name.
IndexReadResult read_ntx(platform::File& file, std::string_view base_name);

}  // namespace korvide::table
