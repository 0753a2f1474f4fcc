// Numbers at a place in the bytes of a file a test builds or damages: the
// one set of pokes and peeks every builder of tables and index files uses.
// Each throws std::out_of_range when the field does not lie inside the
// bytes, so a fixture cannot grow by accident.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvide::testing {

void put_u8(std::string& bytes, std::size_t offset, std::uint8_t value);
void put_u16le(std::string& bytes, std::size_t offset, std::uint16_t value);
void put_u32le(std::string& bytes, std::size_t offset, std::uint32_t value);
void put_u32be(std::string& bytes, std::size_t offset, std::uint32_t value);
std::uint16_t get_u16le(const std::string& bytes, std::size_t offset);
std::uint32_t get_u32le(const std::string& bytes, std::size_t offset);
std::uint32_t get_u32be(const std::string& bytes, std::size_t offset);

}  // namespace korvide::testing
