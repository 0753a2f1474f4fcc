/*
 * Checks finished output by its bytes alone, ending at the first mismatch through require().
 * check_listing() tests both ends of a listing and, when strict, cuts it into pages for
 * check_page(), which tests borders, sides and the page-number row. check_text_form() walks the
 * text form and the listing in step, one character against one byte; the listing may run ahead
 * only over CRs and over blanks before a form feed.
 */
#include "fuzz/listing_check.h"

#include <map>
#include <vector>

#include "fuzz/targets.h"
#include "text/cp437.h"

namespace korvide::fuzz {
namespace {

constexpr char kTopLeft = '\xC9', kTopRight = '\xBB';
constexpr char kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kSide = '\xBA', kTeeLeft = '\xC7', kTeeRight = '\xB6';
constexpr std::size_t kWidth = 80;

// Gives one part more than there are separators, so text without one comes back whole and empty
// text gives one empty part. `by` must not be empty, or the search would never advance.
std::vector<std::string> split(const std::string& text, const std::string& by) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(by, from)) != std::string::npos; from = at + by.size()) {
    parts.push_back(text.substr(from, at - from));
  }
  parts.push_back(text.substr(from));
  return parts;
}

bool page_number_row(const std::string& row) {
  const std::size_t start = row.find_first_not_of(' ');
  if (start == std::string::npos || row.compare(start, 5, "Page ") != 0) return false;
  std::size_t end = start + 5;
  while (end < row.size() && ((row[end] >= '0' && row[end] <= '9') || row[end] == ',')) ++end;
  // At least one digit or comma must follow "Page ", and then only blanks: "  Page 12 " passes,
  // "Page 12x" does not.
  return end > start + 5 && row.find_first_not_of(' ', end) == std::string::npos;
}

void check_page(const std::string& page) {
  const std::vector<std::string> rows = split(page, "\r\n");
  require(rows.size() >= 3, "a page of fewer than three rows");
  const std::string& top = rows.front();
  require(top.size() == kWidth && top.front() == kTopLeft && top.back() == kTopRight,
          "a page that does not begin with its top border");
  // The three-row minimum keeps this index in range and distinct from the top border.
  const std::string& bottom = rows[rows.size() - 2];
  require(bottom.size() == kWidth && bottom.front() == kBottomLeft && bottom.back() == kBottomRight,
          "a page without its bottom border before the page number");
  require(page_number_row(rows.back()), "a page that does not end with its page-number row");
  // Stops before the bottom border and the page number; with exactly three rows the body is
  // skipped.
  for (std::size_t i = 1; i + 2 < rows.size(); ++i) {
    const std::string& row = rows[i];
    require(row.size() == kWidth, "a framed row that is not 80 columns wide");
    require((row.front() == kSide && row.back() == kSide) ||
                (row.front() == kTeeLeft && row.back() == kTeeRight),
            "a row between the borders without its frame");
  }
}

}  // namespace

void check_listing(const std::string& listing, bool strict) {
  require(!listing.empty() && listing.front() == kTopLeft,
          "the listing does not begin with a top border");
  require(listing.back() == '\f', "the listing does not end with its form feed");
  if (!strict) return;
  // The closing form feed is dropped first, as no CR follows it: "A", FF, CR, "B", FF gives the
  // pages "A" and "B".
  const std::vector<std::string> pages = split(listing.substr(0, listing.size() - 1), "\f\r");
  for (const std::string& page : pages) {
    require(page.find('\f') == std::string::npos,
            "a form feed other than the page ejects and the last byte");
    check_page(page);
  }
}

void check_text_form(const std::string& design, const std::string& text) {
  // The bytes each character can stand for: its own byte, and the control
  // byte whose picture it is (a blank is also the picture of 0x00).
  static const std::map<std::string, std::string, std::less<>> kBytesOf = [] {
    std::map<std::string, std::string, std::less<>> bytes_of;
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<std::uint8_t>(b);
      // Appends, since one character may stand for several bytes.
      bytes_of[std::string(text::cp437_char(byte))] += static_cast<char>(b);
      if (text::cp437_picture(byte) != text::cp437_char(byte)) {
        bytes_of[std::string(text::cp437_picture(byte))] += static_cast<char>(b);
      }
    }
    return bytes_of;
  }();
  std::size_t at = 0;  // in `design`
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    require(lead >= 0x20 || lead == '\n' || lead == '\f', "a control byte in the text form");
    require(lead != 0x7F, "a control byte in the text form");
    // Every form feed starts a line: the blanks that led up to it are left
    // out, and a line end stands before it where the listing's line had none.
    require(lead != '\f' || i == 0 || text[i - 1] == '\n' || text[i - 1] == '\f',
            "a form feed in the text form that does not start a line");
    if (lead == '\n' || lead == '\f') {
      // Looks past blanks in the design without consuming them yet; `at` moves only if a form feed
      // follows them.
      std::size_t after = at;
      while (after < design.size() && design[after] == ' ') ++after;
      const bool form_feed_next = lead == '\f' || (i + 1 < text.size() && text[i + 1] == '\f');
      if (form_feed_next && after < design.size() && design[after] == '\f') {
        at = after;
        // This LF was put in before the form feed and has no byte in the design. For design "ab",
        // two blanks, FF and text "ab", LF, FF, `at` goes from 2 to 4 here, and the next round
        // matches the FF.
        if (lead == '\n') {
          ++i;
          continue;
        }
      }
    }
    const auto found = kBytesOf.find(std::string_view(text).substr(i, length));
    require(found != kBytesOf.end(), "the text form holds a character of no code page 437 byte");
    // CRs in the design are skipped unless this character can itself stand for CR, in which case
    // the CR must be matched.
    const std::string& bytes = found->second;
    while (at < design.size() && design[at] == '\r' && bytes.find('\r') == std::string::npos) ++at;
    require(at < design.size() && bytes.find(design[at]) != std::string::npos,
            "the text form is not the listing's bytes as characters");
    ++at;
    i += length;
  }
  while (at < design.size() && design[at] == '\r') ++at;
  // Only CRs may remain unmatched at the end.
  require(at == design.size(), "the text form ends before the listing");
}

}  // namespace korvide::fuzz
