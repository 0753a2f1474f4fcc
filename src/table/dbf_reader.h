// The DBF reader: what the table layer needs of an opened table file, read
// in two steps because the memo file is opened between them. It reads only
// the header and the field descriptors, never a record.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "table/dbf_header.h"
#include "table/field_row.h"
#include "table/table_kind.h"

namespace korvide::table {

struct TableHead {
  DbfHeader header;
  const TableKind& kind;
  // ".DBT" or ".FPT" for the memo file that belongs to the table; empty when
  // none does.
  std::string_view memo_extension;
  // The file's first bytes, as read to recognise its kind.
  std::vector<std::uint8_t> bytes;
};

// The kind the table's first bytes show and its header. No value when the
// table is damaged: no kind recognises it (a version byte no kind has, or a
// header shorter than the kind's fixed part).
std::optional<TableHead> read_table_head(platform::File& table);

// What the descriptors hold beyond the field rows, one entry per field.
struct DescriptorFacts {
  // What each descriptor's width bytes say before any kind's rule (a
  // character field's 16-bit width where the kind widens it, the width byte
  // for the others): the bytes the field takes in a record.
  std::vector<std::uint16_t> stored_widths;
  // The header as read, up to its length (less in a file cut short): the
  // fixed part, the descriptors and what follows them, for the readers of
  // the header's other facts. Empty when the first bytes were too few.
  std::vector<std::uint8_t> header;
};

// The field descriptor rows, in table order. No value when the table is
// damaged: a descriptor the header length promises is cut short, or a field
// has a type letter its kind does not have. `facts`, when given, receives
// what else the descriptors hold.
std::optional<std::vector<FieldRow>> read_fields(platform::File& table, const TableHead& head,
                                                 DescriptorFacts* facts = nullptr);

}  // namespace korvide::table
