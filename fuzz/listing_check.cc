#include "fuzz/listing_check.h"

#include <vector>

#include "fuzz/targets.h"

namespace korvide::fuzz {
namespace {

constexpr char kTopLeft = '\xC9', kTopRight = '\xBB';
constexpr char kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kSide = '\xBA', kTeeLeft = '\xC7', kTeeRight = '\xB6';
constexpr std::size_t kWidth = 80;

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
  return end > start + 5 && row.find_first_not_of(' ', end) == std::string::npos;
}

void check_page(const std::string& page) {
  const std::vector<std::string> rows = split(page, "\r\n");
  require(rows.size() >= 3, "a page of fewer than three rows");
  const std::string& top = rows.front();
  require(top.size() == kWidth && top.front() == kTopLeft && top.back() == kTopRight,
          "a page that does not begin with its top border");
  const std::string& bottom = rows[rows.size() - 2];
  require(bottom.size() == kWidth && bottom.front() == kBottomLeft && bottom.back() == kBottomRight,
          "a page without its bottom border before the page number");
  require(page_number_row(rows.back()), "a page that does not end with its page-number row");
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
  const std::vector<std::string> pages = split(listing.substr(0, listing.size() - 1), "\f\r");
  for (const std::string& page : pages) {
    require(page.find('\f') == std::string::npos,
            "a form feed other than the page ejects and the last byte");
    check_page(page);
  }
}

}  // namespace korvide::fuzz
