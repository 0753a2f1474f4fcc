// The index file formats the table layer knows, one row each: what the
// index search looks for, which table driver attaches a file, how its orders
// are named and which reader takes its bytes apart. Everything that depends
// on the format asks this table rather than its kind's name.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace korvide::table {

struct IndexReadResult;

// Turns an opened index file into its orders; base_name is the file's name
// without directory and extension, upper case.
using IndexReader = IndexReadResult (*)(platform::File& file, std::string_view base_name);

// Where an order's name comes from.
enum class OrderNames {
  Stored,          // each order has its own stored name (the tags of a tag directory)
  AfterFile,       // the one order is named after its file
  StoredElseFile,  // the stored name when there is one, else the file's
};

struct IndexFormat {
  std::string_view kind;  // "CDX": the document's index_kind, and the name ending the search takes
  std::string_view extension;  // ".CDX", upper case
  std::string_view driver;     // the table driver that attaches it, which also names its failures
  bool many_orders = false;    // a tag directory of orders, or one order
  OrderNames names = OrderNames::Stored;
  // The table's own file of this format (TABLE.CDX) is attached by name,
  // whatever the search finds: the structural index.
  bool attached_by_name = false;
  // Key expressions are reported as the compact-index driver writes them
  // (letters raised, blanks folded), not as stored.
  bool normalised_keys = false;
  // Order names are reported with their letters raised, not as stored.
  bool raised_names = false;
  IndexReader read = nullptr;  // also for a file of another extension the driver attaches
};

// Every format, in the order the index search prefers them.
std::span<const IndexFormat> index_formats();

// The row of a kind ("CDX"); none for a kind no row has.
const IndexFormat* index_format(std::string_view kind);

// The name of a format's order from the name stored for it (empty when the
// file keeps none) and the file's base name.
struct OrderName {
  std::string name;
  bool after_file = false;  // the name is the file's, not a stored text
};
OrderName order_name(const IndexFormat& format, std::string_view stored,
                     std::string_view base_name);

// What a table driver ("DBFCDX" or "DBFNTX") does when an index file is
// added by a name: which extension a name without one gets, which name is
// tried when that file will not open, and how many files it takes.
struct DriverRules {
  std::string_view id;
  std::string_view default_extension;  // ".IDX" or ".NTX"
  // Tried when the file with the default extension cannot be opened; empty
  // when the driver tries no second name.
  std::string_view second_extension;
  std::size_t file_limit = 0;  // 0: no limit
};

// No value for an unknown driver identifier.
const DriverRules* driver_rules(std::string_view id);

// The readers the rows name, one file each. base_name is the file's name
// without directory and extension.

// A compound CDX (tags in creation order, that is by ascending tag-header
// offset) or a compact single index (one order named after base_name).
IndexReadResult read_compact_index(platform::File& file, std::string_view base_name);

// An NTX file: one order, named by the tag name in its header or else by
// base_name.
IndexReadResult read_ntx(platform::File& file, std::string_view base_name);

// A single index of 512-byte pages (NDX): one order named after base_name.
// The format has no signature, so every file it is asked to read is taken
// for one and any header that fails its checks is Damaged.
IndexReadResult read_ndx(platform::File& file, std::string_view base_name);

// A multiple index (MDX): one order per tag, in tag-table order, which is
// the order of their creation.
IndexReadResult read_mdx(platform::File& file, std::string_view base_name);

}  // namespace korvide::table
