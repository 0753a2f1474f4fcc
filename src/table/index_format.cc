#include "table/index_format.h"

#include <algorithm>

#include "table/index_name.h"
#include "table/index_reader.h"

namespace korvide::table {
namespace {

// The search takes the first kind of which it finds a file: the compound
// formats, then the single ones, the older NTX last.
constexpr IndexFormat kFormats[] = {
    {.kind = "CDX",
     .extension = ".CDX",
     .driver = "DBFCDX",
     .many_orders = true,
     .names = OrderNames::Stored,
     .attached_by_name = true,
     .normalised_keys = true,
     .raised_names = true,
     .read = read_compact_index},
    // A dBASE table's production index, attached by name like the
    // structural CDX (after it, when both are there).
    {.kind = "MDX",
     .extension = ".MDX",
     .driver = "DBFCDX",
     .many_orders = true,
     .names = OrderNames::Stored,
     .attached_by_name = true,
     .normalised_keys = false,
     .read = read_mdx},
    {.kind = "IDX",
     .extension = ".IDX",
     .driver = "DBFCDX",
     .many_orders = false,
     .names = OrderNames::AfterFile,
     .attached_by_name = false,
     .normalised_keys = true,
     .read = read_compact_index},
    {.kind = "NDX",
     .extension = ".NDX",
     .driver = "DBFCDX",
     .many_orders = false,
     .names = OrderNames::AfterFile,
     .attached_by_name = false,
     .normalised_keys = false,
     .read = read_ndx},
    {.kind = "NTX",
     .extension = ".NTX",
     .driver = "DBFNTX",
     .many_orders = false,
     .names = OrderNames::StoredElseFile,
     .attached_by_name = false,
     .normalised_keys = false,
     .read = read_ntx},
};

// The compact driver takes a name without extension as a single index,
// and tries the compound file of that name when it will not open.
constexpr DriverRules kDrivers[] = {
    {.id = "DBFCDX", .default_extension = ".IDX", .second_extension = ".CDX", .file_limit = 0},
    {.id = "DBFNTX", .default_extension = ".NTX", .second_extension = "", .file_limit = 16},
};

}  // namespace

std::span<const IndexFormat> index_formats() { return kFormats; }

const IndexFormat* index_format(std::string_view kind) {
  const auto* row = std::find_if(std::begin(kFormats), std::end(kFormats),
                                 [&](const IndexFormat& f) { return f.kind == kind; });
  return row == std::end(kFormats) ? nullptr : row;
}

OrderName order_name(const IndexFormat& format, std::string_view stored,
                     std::string_view base_name) {
  const std::string from_file = order_name_from_base(base_name);
  switch (format.names) {
    case OrderNames::Stored: return {cut_order_name(stored), false};
    case OrderNames::AfterFile: return {from_file, true};
    case OrderNames::StoredElseFile: break;
  }
  if (stored.empty()) return {from_file, true};
  // A stored name that is the file's own gives the same bytes either way,
  // and is shown as the file's name is.
  std::string name = cut_order_name(stored);
  const bool after_file = name == from_file;
  return {std::move(name), after_file};
}

IndexReadResult refused(IndexReadStatus status, std::string problem) {
  IndexReadResult result;
  result.status = status;
  result.problem = std::move(problem);
  return result;
}

IndexReadResult read_as(std::string_view kind, std::vector<IndexOrder> orders,
                        bool named_after_file) {
  IndexReadResult result;
  result.status = IndexReadStatus::Read;
  result.format = index_format(kind);
  result.orders = std::move(orders);
  result.named_after_file = named_after_file;
  return result;
}

const DriverRules* driver_rules(std::string_view id) {
  const auto* row = std::find_if(std::begin(kDrivers), std::end(kDrivers),
                                 [&](const DriverRules& d) { return d.id == id; });
  return row == std::end(kDrivers) ? nullptr : row;
}

}  // namespace korvide::table
