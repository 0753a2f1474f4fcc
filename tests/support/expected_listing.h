// Expected listings for the report tests, kept readable: pages are lists of
// UTF-8 rows, runs of identical rows are written once with a count, and the
// bytes the program must write are made from them in one place.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "support/cp437.h"

namespace korvide::testing {

class ExpectedPage {
 public:
  ExpectedPage& row(std::string_view utf8, int times = 1) {
    for (int i = 0; i < times; ++i) rows_.emplace_back(utf8);
    return *this;
  }
  ExpectedPage& rows(const std::vector<std::string>& utf8) {
    rows_.insert(rows_.end(), utf8.begin(), utf8.end());
    return *this;
  }
  const std::vector<std::string>& lines() const { return rows_; }

 private:
  std::vector<std::string> rows_;
};

// The list file the pages make: rows end with CR LF, a later page starts
// with FF CR right after the previous page-number row, and the file ends
// with a form feed in column 50 of the last page-number row.
inline std::string listing_bytes(const std::vector<ExpectedPage>& pages) {
  std::string out;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) out += "\f\r";
    const auto& rows = pages[p].lines();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i > 0) out += "\r\n";
      out += to_cp437(rows[i]);
    }
  }
  const std::size_t last_row = out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1;
  const std::size_t page_start = out.rfind("\f\r") == std::string::npos ? 0 : out.rfind("\f\r") + 2;
  const std::size_t row_start = last_row > page_start ? last_row : page_start;
  const std::size_t column = out.size() - row_start;
  if (column < 50) out.append(50 - column, ' ');
  return out + "\f";
}

// Where two list files first part, with both rows shown in UTF-8.
inline std::string first_difference(std::string_view expected, std::string_view actual) {
  std::size_t page = 1, row = 0, start = 0;
  for (std::size_t i = 0;; ++i) {
    const bool end_e = i >= expected.size(), end_a = i >= actual.size();
    if (end_e && end_a) return "no difference";
    if (end_e || end_a || expected[i] != actual[i]) {
      auto line = [&](std::string_view s) {
        const std::size_t stop = s.find("\r\n", start);
        return from_cp437(s.substr(start, stop == std::string_view::npos ? s.npos : stop - start));
      };
      return "first difference on page " + std::to_string(page) + ", row " + std::to_string(row) +
             ", column " + std::to_string(i - start) + " (expected " +
             std::to_string(expected.size()) + " bytes, got " + std::to_string(actual.size()) +
             ")\nexpected: " + line(expected) + "\nactual:   " + line(actual);
    }
    if (expected[i] == '\n') {
      ++row;
      start = i + 1;
    } else if (expected[i] == '\f' && i + 1 < expected.size() && expected[i + 1] == '\r') {
      ++page;
      row = 0;
      start = i + 2;
      ++i;
    }
  }
}

// The frame pieces every page is made of.
namespace rows {

inline const std::string kEmpty =
    "║                                                                              ║";
inline const std::string kEmptyTwo =
    "║                                      │                                       ║";
inline const std::vector<std::string> kHeadOne = {
    "╟──────────────────────────────────────────────────────────────────────────────╢",
    "║   #  Name       Type      Width Dec                                          ║",
    "║ ───  ────       ────      ───── ───                                          ║",
};
inline const std::vector<std::string> kHeadTwo = {
    "╟──────────────────────────────────────┬───────────────────────────────────────╢",
    "║   #  Name       Type      Width Dec  │    #  Name       Type      Width Dec  ║",
    "║ ───  ────       ────      ───── ───  │  ───  ────       ────      ───── ───  ║",
};
inline const std::string kBottomOne =
    "╚══════════════════════════════════════════════════════════════════════════════╝";
inline const std::string kBottomTwo =
    "╚══════════════════════════════════════╧═══════════════════════════════════════╝";
inline const std::string kMoreOne =
    "║                                                                   More...    ║";
inline const std::string kMoreTwo =
    "║                                      │                            More...    ║";
inline const std::vector<std::string> kIndexHeadOne = {
    "╟── INDEXES ───────────────────────────────────────────────────────────────────╢",
    "║   Tag Name      Index Key                                                    ║",
    "║   ────────      ─────────                                                    ║",
};
inline const std::vector<std::string> kIndexHeadTwo = {
    "╟── INDEXES ───────────────────────────┴───────────────────────────────────────╢",
    "║   Tag Name      Index Key                                                    ║",
    "║   ────────      ─────────                                                    ║",
};

inline std::string page_number(int page) {
  return std::string(37, ' ') + "Page " + std::to_string(page);
}

}  // namespace rows

// The rows of a listing's last page (UTF-8) that a terminal gets: all but
// the empty framed rows that only fill the page up to its length. Those are
// the empty rows right above its index section, and the empty rows right
// above its bottom border but the index section's own closing one; the page
// top (rows 0 to 2) is never touched.
inline std::vector<bool> kept_at_terminal(const std::vector<std::string>& rows) {
  const auto empty = [](const std::string& row) {
    return row == rows::kEmpty || row == rows::kEmptyTwo;
  };
  std::vector<bool> keep(rows.size(), true);
  // Drops the empty rows directly above `end`, down to `lowest`.
  const auto drop_above = [&](std::size_t end, std::size_t lowest) {
    for (std::size_t i = end; i > lowest && empty(rows[i - 1]); --i) keep[i - 1] = false;
  };
  std::size_t bottom = rows.size();
  std::size_t section = rows.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].starts_with("╚")) bottom = i;
    if (rows[i].starts_with("╟── INDEXES")) section = i;
  }
  std::size_t lowest = 3;
  if (section < bottom) {
    drop_above(section, lowest);
    lowest = section + 1;
    while (lowest < bottom && !empty(rows[lowest])) ++lowest;
    ++lowest;  // the section's closing empty row stays
  }
  drop_above(bottom, lowest);
  return keep;
}

// The pages as a terminal gets them: the last one shortened.
inline std::vector<ExpectedPage> last_page_at_terminal(std::vector<ExpectedPage> pages) {
  if (pages.empty()) return pages;
  const std::vector<std::string>& rows = pages.back().lines();
  const std::vector<bool> keep = kept_at_terminal(rows);
  ExpectedPage shortened;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (keep[i]) shortened.row(rows[i]);
  }
  pages.back() = shortened;
  return pages;
}

// The same for the bytes of a design's listing (pages split by FF CR, rows
// by CR LF).
inline std::string listing_at_terminal(const std::string& design) {
  const std::size_t eject = design.rfind("\f\r");
  const std::size_t start = eject == std::string::npos ? 0 : eject + 2;
  std::vector<std::string> rows;
  for (std::size_t at = start;;) {
    const std::size_t end = design.find("\r\n", at);
    rows.push_back(design.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  std::vector<std::string> shown;
  for (const std::string& row : rows) shown.push_back(from_cp437(row));
  const std::vector<bool> keep = kept_at_terminal(shown);
  std::string out = design.substr(0, start);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!keep[i]) continue;
    if (out.size() > start) out += "\r\n";
    out += rows[i];
  }
  return out;
}

}  // namespace korvide::testing
