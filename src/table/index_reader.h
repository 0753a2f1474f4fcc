// The seam between the table layer and the index file formats: a reader
// turns an opened index file into its list of orders. Readers look only at
// headers and tag-directory nodes, never at key pages, and treat every
// offset and count in the file as untrusted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "table/index_format.h"

namespace korvide::table {

// What a format says of the values its keys hold; formats that keep no such
// byte leave it Unknown.
enum class KeyType { Unknown, Character, Numeric, Date };

struct IndexOrder {
  IndexOrder() = default;
  IndexOrder(std::string order_name, std::string key_text,
             std::optional<std::string> condition = std::nullopt, bool is_unique = false,
             bool is_descending = false)
      : name(std::move(order_name)),
        key(std::move(key_text)),
        for_expression(std::move(condition)),
        unique(is_unique),
        descending(is_descending) {}

  std::string name;  // order name as stored (or the file's), at most 10 characters
  std::string key;   // key expression text exactly as stored (up to its NUL)
  // The FOR condition as stored; none when the order holds every record.
  std::optional<std::string> for_expression;
  bool unique = false;        // one entry per key value
  bool descending = false;    // read from the highest key down
  bool candidate = false;     // a candidate key (a compact index's options bit 0x04)
  bool nullable_key = false;  // the key takes NULL (options bit 0x02)
  KeyType key_type = KeyType::Unknown;
  friend bool operator==(const IndexOrder&, const IndexOrder&) = default;
};

enum class IndexReadStatus {
  Read,           // the orders are in `orders`
  NotThisFormat,  // the bytes that name the format name another (or none)
  Damaged,        // of this format, but a header, the tag directory or a text is broken
};

struct IndexReadResult {
  IndexReadStatus status = IndexReadStatus::Damaged;
  const IndexFormat* format = nullptr;  // the format read; none unless Read
  std::vector<IndexOrder> orders;       // in order-number order; empty unless Read
  // The orders are named after the file, not by a text stored in it.
  bool named_after_file = false;
  std::string problem;  // why it was not read, for tests and diagnostics
  bool readable() const { return status == IndexReadStatus::Read; }
};

// A file a reader will not take, and why.
IndexReadResult refused(IndexReadStatus status, std::string problem);

// The orders a reader found in a file of `kind` (a row of the format table).
IndexReadResult read_as(std::string_view kind, std::vector<IndexOrder> orders,
                        bool named_after_file);

}  // namespace korvide::table
