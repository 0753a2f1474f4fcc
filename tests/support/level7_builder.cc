/*
 * Lays out a whole table as one string: a block of NUL bytes for the header is filled in place at
 * fixed offsets, then the records and the end mark are appended. The replacements are as long as
 * what they replace, so no offset behind them moves.
 */
#include "support/level7_builder.h"

#include <stdexcept>

#include "support/byte_fields.h"

namespace korvide::testing {

Level7Builder& Level7Builder::field(Level7Field field) {
  fields_.push_back(std::move(field));
  return *this;
}
Level7Builder& Level7Builder::memo(bool with_memo) {
  memo_ = with_memo;
  return *this;
}
Level7Builder& Level7Builder::production_index(bool flag) {
  production_ = flag;
  return *this;
}
Level7Builder& Level7Builder::language_driver(std::string name) {
  driver_ = std::move(name);
  return *this;
}
Level7Builder& Level7Builder::records(std::uint32_t count) {
  records_ = count;
  return *this;
}

std::string Level7Builder::build() const {
  constexpr std::size_t kFixed = 68;
  constexpr std::size_t kDescriptor = 48;
  if (driver_.size() > 32) throw std::invalid_argument("language driver name");
  // Two fields of width 10 give a header of 68 + 2 * 48 + 1 = 165 bytes and a record of 1 + 10 +
  // 10 = 21, the extra byte being the deletion flag; with 3 records the file is 165 + 63 + 1 = 229
  // bytes.
  const std::size_t header = kFixed + kDescriptor * fields_.size() + 1;
  std::size_t record = 1;
  for (const Level7Field& f : fields_) record += f.width;
  std::string file(header, '\0');
  put_u8(file, 0, memo_ ? 0x8C : 0x04);
  file.replace(1, 3, "\x7a\x0c\x19");
  put_u32le(file, 4, records_);
  put_u16le(file, 8, static_cast<std::uint16_t>(header));
  put_u16le(file, 10, static_cast<std::uint16_t>(record));
  put_u8(file, 28, production_ ? 1 : 0);
  file.replace(32, driver_.size(), driver_);
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const Level7Field& f = fields_[i];
    // At 31 bytes the name still leaves a NUL before the type at offset 32.
    if (f.name.size() > 31) throw std::invalid_argument("level-7 name " + f.name);
    const std::size_t at = kFixed + i * kDescriptor;
    file.replace(at, f.name.size(), f.name);
    put_u8(file, at + 32, static_cast<std::uint8_t>(f.type));
    put_u8(file, at + 33, f.width);
    put_u8(file, at + 34, f.decimals);
    if (f.type == '+') put_u32le(file, at + 42, f.next);
  }
  put_u8(file, header - 1, 0x0D);
  file.append(static_cast<std::size_t>(records_) * record, ' ');
  file.push_back('\x1A');
  return file;
}

}  // namespace korvide::testing
