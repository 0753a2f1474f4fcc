// Builds level-7 tables: the 68-byte fixed part (version, date, record
// count, header and record lengths, the production-index flag at 28, the
// language driver's name at 32-63), 48-byte descriptors (name 0-31, type
// 32, width 33, decimals 34, an autoincrement's next value as u32 LE at
// 42), the terminator, then blank records and the end mark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvide::testing {

struct Level7Field {
  std::string name;  // up to 31 bytes
  char type = 'C';
  std::uint8_t width = 10;
  std::uint8_t decimals = 0;
  std::uint32_t next = 0;  // written at 42 for a '+' field
};

class Level7Builder {
 public:
  Level7Builder& field(Level7Field field);
  Level7Builder& memo(bool with_memo = true);  // version 0x8C, else 0x04
  Level7Builder& production_index(bool flag = true);
  Level7Builder& language_driver(std::string name);
  Level7Builder& records(std::uint32_t count);

  std::string build() const;

 private:
  std::vector<Level7Field> fields_;
  bool memo_ = false;
  bool production_ = false;
  std::string driver_ = "DB437US0";
  std::uint32_t records_ = 0;
};

}  // namespace korvide::testing
