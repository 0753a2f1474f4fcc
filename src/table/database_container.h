// The database container (DBC) a Visual FoxPro table may belong to, and
// what it tells of the table that the table's own header cannot: its long
// name, its fields' long names, its primary key and its candidate keys.
//
// The table names its container in the 263 bytes after the descriptor
// terminator (NUL-padded, relative to the table's folder; all NUL for a free
// table). The container is an ordinary Visual FoxPro table whose records are
// objects:
//   OBJECTID I, PARENTID I, OBJECTTYPE C ("Table", "Field", "Index", ...),
//   OBJECTNAME C (the long name, blank-padded), PROPERTY M (block number
//   into the .DCT memo, which has the FPT layout: block size u16 BE at 6,
//   each block a u32 BE type, a u32 BE length and the bytes).
// A PROPERTY memo is a run of entries: u32 LE entry length (these 4 bytes
// included), u16 LE (1), u8 property id, the value (texts NUL-ended).
// Property ids read here: Table 0x01 file path, Table 0x14 primary-key tag,
// Index 0x11 candidate (one byte, 1). A table's Field records follow one
// another in field order; deleted records are left out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace korvide::table {

// The container's name as the table stores it (`area`: the header bytes
// after the descriptor terminator); none for a free table or a header too
// short to hold the link.
std::optional<std::string> back_link(std::span<const std::uint8_t> area);

// What the container says of one table.
struct ContainerTable {
  std::string long_name;                   // OBJECTNAME, trailing blanks removed
  std::vector<std::string> field_names;    // the long names, in field order
  std::optional<std::string> primary_key;  // the primary-key tag's name as stored
  std::vector<std::string> candidates;     // tag names whose candidate property is set
};

enum class ContainerStatus {
  Read,       // `table` holds the table's facts
  Missing,    // no file of the linked name beside the table
  Damaged,    // the container or its memo cannot be read as one
  NotListed,  // read, but no live Table record names the table's file
};

struct ContainerRead {
  ContainerStatus status = ContainerStatus::Missing;
  std::string file;  // the container's name as opened: the table's directory and the link
  std::optional<ContainerTable> table;
  std::string problem;  // why it was not read, for the notice
};

// Reads the container `link` names for the table opened as `table_file`.
// Opens the container and its memo as inputs only and never writes.
ContainerRead read_container(platform::FileSystem& files, std::string_view table_file,
                             std::string_view link);

}  // namespace korvide::table
