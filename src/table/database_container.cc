/*
 * Finds one table's record in the container its header links to and gathers its long name, field
 * names, primary key and candidate tags. read_container opens the container and its memo and hands
 * them to a Container, whose read_objects must run first because it fills the object list that the
 * later steps search. Property lists are then fetched from the memo one object at a time, as the
 * search needs them. Trouble comes back as a status with a text.
 */
#include "table/database_container.h"

#include <algorithm>
#include <map>

#include "table/byte_cursor.h"
#include "table/dbf_header.h"
#include "table/names.h"

namespace korvide::table {

namespace {

constexpr std::size_t kBackLinkBytes = 263;
constexpr std::uint8_t kDeleted = '*';
constexpr std::uint64_t kMemoBlockSizeOffset = 6;
constexpr std::size_t kMemoBlockHeader = 8;
// A property list is a few short entries; anything longer is no property
// list, and is not read into memory.
constexpr std::uint32_t kLongestProperties = 64 * 1024;
// The entry length, a 16-bit word and the id come before each value: 4 + 2 + 1 = 7 bytes.
constexpr std::size_t kPropertyEntryHead = 7;

constexpr std::uint8_t kTablePath = 0x01;
constexpr std::uint8_t kPrimaryKey = 0x14;
constexpr std::uint8_t kCandidate = 0x11;

bool dos_error_missing(int error) { return error == 2 || error == 3; }

std::string trimmed(std::span<const std::uint8_t> bytes) {
  std::string text(bytes.begin(), bytes.end());
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

std::string up_to_nul(std::span<const std::uint8_t> bytes) {
  const auto* end = std::find(bytes.data(), bytes.data() + bytes.size(), std::uint8_t{0});
  return {bytes.data(), end};
}

// One record of the container: the columns read here.
struct Object {
  std::uint32_t id = 0;
  std::uint32_t parent = 0;
  std::string type;
  std::string name;
  // 0 means the object has no property list; otherwise this counts memo blocks, not bytes.
  std::uint32_t property_block = 0;
};

struct Column {
  std::size_t offset = 0;
  std::size_t width = 0;
};

using Properties = std::map<std::uint8_t, std::vector<std::uint8_t>>;

// Travels inside an optional whose empty state means success, so a test that comes out true has
// found a failure.
struct Damage {
  std::string problem;
};

class Container {
 public:
  Container(platform::File& table, platform::File* memo) : table_(table) {
    if (memo != nullptr) memo_.emplace(*memo);
  }

  // Reads every live record; a Damage names what broke.
  std::optional<Damage> read_objects() {
    const std::vector<std::uint8_t> head = table_.head(head_bytes());
    const TableKind* kind = recognise_kind(head, table_.size());
    const std::optional<DbfHeader> header = kind ? parse_dbf_header(head, *kind) : std::nullopt;
    if (!header && head.size() < kVersion3Geometry.header_bytes)
      return Damage{"the container's header is cut short"};
    // kind is looked at only when a header was parsed, which needs a kind; turning this test round
    // would dereference a null kind.
    if (!header || kind->types != TypeSet::Visual)
      return Damage{"the container is not a Visual FoxPro table"};
    const std::size_t fixed_part = kind->geometry.header_bytes;
    const std::optional<std::vector<std::uint8_t>> area = table_.read(0, header->header_length);
    if (!area || header->header_length < fixed_part)
      return Damage{"the container's header is cut short"};
    const DescriptorScan scan = scan_descriptors(std::span(*area).subspan(fixed_part),
                                                 descriptor_slots(*header, *kind), *kind);
    std::map<std::string, Column> columns;
    std::size_t offset = 1;  // after the deletion mark
    for (const FieldRow& field : scan.fields) {
      // Fields lie in descriptor order without gaps: widths 4, 4 and 10 give offsets 1, 5 and 9,
      // and offset ends at 19. If a name occurs twice, the last column wins.
      columns[field.name] = Column{offset, field.width};
      offset += field.width;
    }
    // Each column ends at or before offset, so this one test keeps the column reads in the record
    // loop inside the row. It also keeps a zero length from reaching the division below.
    if (offset > header->record_length || header->record_length == 0)
      return Damage{"the container's records are shorter than its fields"};
    // The loop takes four bytes from each number column, so a narrower one is treated as if it
    // were absent.
    const auto column = [&columns](const char* name, std::size_t least) -> std::optional<Column> {
      const auto found = columns.find(name);
      if (found == columns.end() || found->second.width < least) return std::nullopt;
      return found->second;
    };
    const auto id = column("OBJECTID", 4);
    const auto parent = column("PARENTID", 4);
    const auto type = column("OBJECTTYPE", 1);
    const auto name = column("OBJECTNAME", 1);
    const auto property = column("PROPERTY", 4);
    if (!id || !parent || !type || !name || !property)
      return Damage{"the container lacks the columns of a database container"};
    const std::uint64_t size = table_.size();
    // Counted from the file's size, not from the header's stored count. The division drops a
    // partial tail: 1000 bytes with a header of 296 and records of 100 give 7 records, with 4
    // bytes left over.
    const std::uint64_t records =
        size > header->header_length ? (size - header->header_length) / header->record_length : 0;
    for (std::uint64_t record = 0; record < records; ++record) {
      const std::optional<std::vector<std::uint8_t>> bytes = table_.read(
          header->header_length + record * header->record_length, header->record_length);
      if (!bytes) return Damage{"a record of the container cannot be read"};
      if ((*bytes)[0] == kDeleted) continue;
      const std::span<const std::uint8_t> row(*bytes);
      ByteCursor at_id(row, id->offset);
      ByteCursor at_parent(row, parent->offset);
      ByteCursor at_property(row, property->offset);
      Object object;
      object.id = at_id.u32le();
      object.parent = at_parent.u32le();
      object.type = trimmed(row.subspan(type->offset, type->width));
      object.name = trimmed(row.subspan(name->offset, name->width));
      object.property_block = at_property.u32le();
      objects_.push_back(std::move(object));
    }
    return std::nullopt;
  }

  const std::vector<Object>& objects() const { return objects_; }

  // The properties of an object; a Damage when its memo cannot be read.
  std::optional<Damage> properties(const Object& object, Properties& out) {
    // Cleared before any return, so the caller can reuse one map and an object without a property
    // list does not show the previous object's entries.
    out.clear();
    if (object.property_block == 0) return std::nullopt;
    if (!memo_) return Damage{"the container's memo file is missing"};
    const std::optional<std::vector<std::uint8_t>> head = memo_->read(0, 8);
    if (!head) return Damage{"the container's memo file is cut short"};
    const auto block_size = static_cast<std::uint16_t>(((*head)[kMemoBlockSizeOffset] << 8) |
                                                       (*head)[kMemoBlockSizeOffset + 1]);
    if (block_size == 0) return Damage{"the container's memo file has no block size"};
    // Widened before multiplying, since a 32-bit block number times the block size can pass 32
    // bits. Block 10 with a block size of 64 starts at byte 640.
    const std::uint64_t at = std::uint64_t{object.property_block} * block_size;
    const std::optional<std::vector<std::uint8_t>> block = memo_->read(at, kMemoBlockHeader);
    if (!block) return Damage{"a property list lies beyond the container's memo file"};
    ByteCursor block_head(*block);
    block_head.u32be();  // the block's type
    const std::uint32_t length = block_head.u32be();
    if (length > kLongestProperties) return Damage{"a property list is too long"};
    const std::optional<std::vector<std::uint8_t>> bytes =
        memo_->read(at + kMemoBlockHeader, length);
    if (!bytes) return Damage{"a property list lies beyond the container's memo file"};
    ByteCursor entries(*bytes);
    while (entries.remaining() > 0) {
      const std::uint32_t entry_length = entries.u32le();
      entries.u16le();
      const std::uint8_t id = entries.u8();
      // The length counts the entry's own head, so a length of 12 leaves a value of 5 bytes. A
      // length below 7 would make the unsigned subtraction below wrap round to a huge size.
      if (!entries.ok() || entry_length < kPropertyEntryHead)
        return Damage{"a property list is damaged"};
      const std::span<const std::uint8_t> value = entries.bytes(entry_length - kPropertyEntryHead);
      if (!entries.ok()) return Damage{"a property list is damaged"};
      out[id].assign(value.begin(), value.end());
    }
    return std::nullopt;
  }

 private:
  FileBytes table_;
  std::optional<FileBytes> memo_;  // none when the container has no memo file
  std::vector<Object> objects_;
};

ContainerRead damaged(ContainerRead read, std::string problem) {
  read.status = ContainerStatus::Damaged;
  read.problem = std::move(problem);
  return read;
}

}  // namespace

std::optional<std::string> back_link(std::span<const std::uint8_t> area) {
  if (area.size() < kBackLinkBytes) return std::nullopt;
  std::string link = up_to_nul(area.first(kBackLinkBytes));
  if (link.empty()) return std::nullopt;
  return link;
}

ContainerRead read_container(platform::FileSystem& files, std::string_view table_file,
                             std::string_view link) {
  ContainerRead read;
  read.file = std::string(directory_part(table_file)) + std::string(link);
  platform::OpenResult dbc = files.open_shared(read.file);
  if (!dbc.file) {
    if (dos_error_missing(dbc.dos_error)) {
      read.status = ContainerStatus::Missing;
      read.problem = "it is missing";
      return read;
    }
    return damaged(std::move(read),
                   "it cannot be opened (DOS error " + std::to_string(dbc.dos_error) + ")");
  }
  if (!dbc.file->is_regular()) return damaged(std::move(read), "it is not a file");
  // A memo that does not open is no failure yet: the container gets a null pointer and reports
  // damage only when an object points into the memo.
  platform::OpenResult dct = files.open_shared(with_extension(read.file, ".DCT"));
  Container container(*dbc.file, dct.file.get());
  if (const std::optional<Damage> damage = container.read_objects())
    return damaged(std::move(read), damage->problem);

  const std::string wanted = upper_ascii(std::string(file_part(table_file)));
  Properties properties;
  // Points into the container's own list, which does not change after read_objects, so the address
  // stays valid for the second pass.
  const Object* table = nullptr;
  for (const Object& object : container.objects()) {
    if (object.type != "Table") continue;
    // A bad property list in a Table record met before the match ends the whole search, even
    // though it belongs to another table.
    if (const std::optional<Damage> damage = container.properties(object, properties))
      return damaged(std::move(read), damage->problem);
    const auto path = properties.find(kTablePath);
    if (path == properties.end()) continue;
    // Only the file names are compared, with ASCII case ignored, so a stored "cust.dbf" matches
    // "CUST.DBF". The first match wins.
    if (upper_ascii(std::string(file_part(up_to_nul(path->second)))) != wanted) continue;
    table = &object;
    ContainerTable facts;
    facts.long_name = object.name;
    if (const auto key = properties.find(kPrimaryKey); key != properties.end())
      facts.primary_key = up_to_nul(key->second);
    read.table = std::move(facts);
    break;
  }
  if (table == nullptr) {
    read.status = ContainerStatus::NotListed;
    read.problem = "it does not list the table";
    return read;
  }
  for (const Object& object : container.objects()) {
    if (object.parent != table->id || &object == table) continue;
    if (object.type == "Field") {
      read.table->field_names.push_back(object.name);
    } else if (object.type == "Index") {
      // Damage here returns with read.table already set and perhaps half filled, so callers must
      // go by the status, not by whether a table is present.
      if (const std::optional<Damage> damage = container.properties(object, properties))
        return damaged(std::move(read), damage->problem);
      const auto candidate = properties.find(kCandidate);
      if (candidate != properties.end() && !candidate->second.empty() &&
          candidate->second.front() == 1)
        read.table->candidates.push_back(object.name);
    }
  }
  read.status = ContainerStatus::Read;
  return read;
}

}  // namespace korvide::table
