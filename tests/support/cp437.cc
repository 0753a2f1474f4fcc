/*
 * Converts listing text between UTF-8 and code page 437 through one shared table, and asks a
 * Python script for independent answers to compare with. to_cp437 and from_cp437 search kFrame in
 * opposite directions, so a pair added there serves both. The reference functions go through
 * run_reference, which turns a non-zero exit code into an exception. The table mode answers in hex
 * text, which from_hex decodes.
 */
#include "support/cp437.h"

#include <array>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "support/paths.h"
#include "support/run_binary.h"

namespace korvide::testing {

namespace {

struct FrameChar {
  std::string_view utf8;
  char cp437;
};

// The length must equal the number of rows: with fewer rows the rest would be empty entries, and
// an empty utf8 matches anywhere without moving i, so to_cp437 would never end.
constexpr std::array<FrameChar, 13> kFrame{{
    {"\u2554", '\xC9'},  // ╔
    {"\u2557", '\xBB'},  // ╗
    {"\u255A", '\xC8'},  // ╚
    {"\u255D", '\xBC'},  // ╝
    {"\u2550", '\xCD'},  // ═
    {"\u2551", '\xBA'},  // ║
    {"\u2500", '\xC4'},  // ─
    {"\u2502", '\xB3'},  // │
    {"\u255F", '\xC7'},  // ╟
    {"\u2562", '\xB6'},  // ╢
    {"\u252C", '\xC2'},  // ┬
    {"\u2534", '\xC1'},  // ┴
    {"\u2567", '\xCF'},  // ╧
}};

}  // namespace

std::string to_cp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      out += utf8[i++];
      continue;
    }
    bool found = false;
    for (const FrameChar& c : kFrame) {
      // substr stops at the end of the text, so a sequence cut short compares unequal. ╔ is three
      // bytes, E2 95 94: one C9 goes out and i moves by 3.
      if (utf8.substr(i, c.utf8.size()) == c.utf8) {
        out += c.cp437;
        i += c.utf8.size();
        found = true;
        break;
      }
    }
    if (!found) {
      throw std::invalid_argument("not a frame character at byte " + std::to_string(i) +
                                  " of: " + std::string(utf8));
    }
  }
  return out;
}

std::string from_cp437(std::string_view bytes) {
  std::string out;
  for (char b : bytes) {
    const auto byte = static_cast<unsigned char>(b);
    bool found = false;
    for (const FrameChar& c : kFrame) {
      if (c.cp437 == b) {
        out += c.utf8;
        found = true;
        break;
      }
    }
    if (found) continue;
    // The test needs the unsigned value, as a plain char from 0x80 up may be negative. A tab comes
    // out as <09>.
    if (byte >= 0x80 || (byte < 0x20 && b != '\r' && b != '\n')) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", byte);
      out += hex;
    } else {
      out += b;
    }
  }
  return out;
}

namespace {

std::string run_reference(const std::string& mode, std::string_view input) {
  BinaryRequest request;
  request.program = "/usr/bin/python3";
  request.args = {source_dir() + "/tests/support/cp437_reference.py", mode};
  request.input = std::string(input);
  const BinaryRun run = run_binary(request);
  if (run.exit_code != 0) {
    throw std::runtime_error("cp437_reference.py " + mode + " failed (" +
                             std::to_string(run.exit_code) + "): " + run.err);
  }
  return run.out;
}

std::string from_hex(const std::string& hex) {
  std::string bytes;
  // Takes two digits at a time, so "e29594" gives three bytes; a lone last digit is ignored.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

}  // namespace

std::string reference_text_form(std::string_view listing) {
  return run_reference("text-form", listing);
}

std::string reference_plain_form(std::string_view listing) {
  return run_reference("plain-form", listing);
}

std::vector<ReferenceChar> reference_cp437_table() {
  std::istringstream lines(run_reference("table", ""));
  std::vector<ReferenceChar> table;
  std::string byte, character, picture;
  while (lines >> byte >> character >> picture) {
    // The table's size is the byte expected next, so a gap or a repeat throws here.
    if (std::stoi(byte, nullptr, 16) != static_cast<int>(table.size())) {
      throw std::runtime_error("cp437_reference.py table: out of order at " + byte);
    }
    table.push_back({from_hex(character), from_hex(picture)});
  }
  if (table.size() != 256) throw std::runtime_error("cp437_reference.py table: not 256 bytes");
  return table;
}

}  // namespace korvide::testing
