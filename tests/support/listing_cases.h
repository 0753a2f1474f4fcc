// The listings the report tests expect, one table of cases: the table each
// is made from and its pages as readable UTF-8 rows. Both the in-memory run
// of the report and the run of the built program go through these.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/expected_listing.h"
#include "support/report_fixture.h"

namespace korvide::testing {

// One report to check: `what` names the case, `table` is the input, and `pages` are the printed
// pages in order, compared as text. The pages are written from the layout's rules and not taken
// from the report, so a change of the layout has to be made here as well. Rows are counted from 0:
// the bottom border of a full page is row 58 and its page number row 59.
struct ListingCase {
  const char* what;
  TableFixture table;
  std::vector<ExpectedPage> pages;
};

namespace cases {

using namespace rows;

// A generated table under the alias BIG, dated 1 October 1996 at 00:30.
inline TableFixture big(int fields, int orders) {
  // The date and time are left to the fixture's own defaults. The expected date rows below spell
  // them out, so the two must stay in step.
  return {"BIG", generated_table(fields), generated_tags(orders)};
}

// ---- expected rows of the generated tables (report_fixture.h) ----

inline const std::string kTitleBig =
    "╔══════════════════════════════════ BIG.DBF ═══════════════════════════════════╗";
// Half past midnight shows as 12:30 am, not 0:30. Other tables that keep the fixture's default
// date use this row too.
inline const std::string kDateBig =
    "║ Tuesday, October 1, 1996                                            12:30 am ║";
// "(Continued)" stands in the middle of the 78 columns between the borders, with 33 columns before
// it and 34 after it.
inline const std::string kDateBigContinued =
    "║ Tuesday, October 1, 1996        (Continued)                         12:30 am ║";

// Rows 0 to 2 of a page. Page 1 has the plain date row, later pages the one marked as continued.
inline std::vector<std::string> top_big(int page) {
  return {kTitleBig, page == 1 ? kDateBig : kDateBigContinued, kEmpty};
}

// Columns 1 to 38 of a field row: number, name, type name, width, decimals.
inline std::string field_cells(int i) {
  // The cells come from the generator's own description of field i, so the expected rows follow
  // its names, types and widths without a second list here.
  const GeneratedField f = generated_field(i);
  // The last branch takes whatever is not N, C or D, so a new letter in the generator would show
  // as "Logical" until it gets a branch of its own.
  const char* type = f.type == 'N'   ? "Number"
                     : f.type == 'C' ? "Character"
                     : f.type == 'D' ? "Date"
                                     : "Logical";
  // Three blanks and the closing NUL: the cell keeps its width for fields that show no decimals. A
  // number with none still shows "0".
  char decimals[4] = "   ";
  if (f.type == 'N') std::snprintf(decimals, sizeof decimals, "%3d", f.decimals);
  char cells[64];
  // The parts add up to the 38 columns: 1 + 3 + 2 for the number, 10 + 1 for the name, 10 for the
  // type, 5 + 1 for the width, 3 + 2 for the decimals. A name of more than 10 characters would
  // push the rest to the right.
  std::snprintf(cells, sizeof cells, " %3d  %-10s %-10s%5d %3s  ", i, f.name.c_str(), type, f.width,
                decimals);
  return cells;
}

// `rows` field rows from field `first` on, of a table of `total` fields.
inline std::vector<std::string> field_rows(int total, int first, int rows, bool two_cols) {
  // The right column goes on where the left one ends, so the field beside x is x + rows. With 61
  // fields in 31 rows, field 1 stands beside 32 and field 30 beside 61; field 31 would need 62, so
  // its right half stays blank.
  std::vector<std::string> out;
  for (int x = first; x < first + rows; ++x) {
    std::string row = "║" + field_cells(x);
    if (two_cols) {
      // The divider and its blank take 2 columns, and 38 + 2 + 38 fills the 78 between the
      // borders. The blank half has to be written out, or the right border would move in.
      row += "│ " + (x + rows <= total ? field_cells(x + rows) : std::string(38, ' '));
    } else {
      // Without a second column the other 40 columns are blank, which brings the row to the same
      // 78.
      row += std::string(40, ' ');
    }
    out.push_back(row + "║");
  }
  return out;
}

// The index section of the generated tags, in the form of its page.
inline std::vector<std::string> index_section(int orders, bool two_cols) {
  // The two-column heading differs because it has to close the divider of the field rows above it.
  // The order rows below have no divider in either form.
  std::vector<std::string> out = two_cols ? kIndexHeadTwo : kIndexHeadOne;
  for (int i = 1; i <= orders; ++i) {
    char row[128];
    // The tag starts at column 3 and the key at column 17, under their headings. For order 1 the
    // text is 25 characters long, so 53 blanks follow.
    std::snprintf(row, sizeof row, "   TAG%02d         Field_%02d", i, i);
    // The padding is worked out on the text before the borders are added: a border character takes
    // three bytes in UTF-8, so the size of the finished row would not be its number of columns.
    std::string text = row;
    out.push_back("║" + text + std::string(78 - text.size(), ' ') + "║");
  }
  // A blank row closes the section, which makes it orders + 4 rows long: three of heading, the
  // orders and this one.
  out.push_back(kEmpty);
  return out;
}

// ---- the table of layouts ----

inline ExpectedPage first_page(const std::string& summary, bool two_cols) {
  // The summary is row 3 and the column heading takes rows 4 to 6, so the fields start at row 7
  // and 51 rows are left down to row 57. The caller has to fill those and add the bottom border
  // and the page number.
  ExpectedPage page;
  page.rows(top_big(1)).row(summary).rows(two_cols ? kHeadTwo : kHeadOne);
  return page;
}

// A later page has no summary row, so its fields start at row 6, one higher than on page 1, and 52
// rows are left down to row 57. Hence field 99 alone is followed by 51 blank rows.
inline ExpectedPage next_page(int number, bool two_cols) {
  ExpectedPage page;
  page.rows(top_big(number)).rows(two_cols ? kHeadTwo : kHeadOne);
  return page;
}

// The first page of a table of 99 or more fields: fields 1 to 98, "More...".
inline ExpectedPage more_page(int total, const std::string& summary) {
  // Fields 1 to 49 stand on the left and 50 to 98 on the right, in rows 7 to 55. A blank row and
  // the "More..." row then fill 56 and 57. The total matters little here: from 98 on, the right
  // column has no gap.
  return first_page(summary, true)
      .rows(field_rows(total, 1, 49, true))
      .row(kEmptyTwo)
      .row(kMoreTwo)
      .row(kBottomTwo)
      .row(page_number(1));
}

// The page for orders that do not fit below the fields. It has no column heading, so the index
// section starts right at row 3.
inline ExpectedPage index_page(int number, int orders) {
  ExpectedPage page;
  page.rows(top_big(number)).rows(index_section(orders, false));
  // Rows 3 to 57 are 55 rows. With 43 orders the section takes 47 and 8 blank rows follow; with 51
  // it takes 55 and none do. With 52 the result is -1: no filler is added, and the border and page
  // number slip to rows 59 and 60.
  const int filler = 55 - (orders + 4);
  if (filler > 0) page.row(kEmpty, filler);
  return page.row(kBottomOne).row(page_number(number));
}

// The cases sit on both sides of each limit of the layout: 30 and 31 fields (one column or two),
// 60 and 61 (columns longer than 30 rows), 98 and 99 (a second page), 128 and 129 (two columns on
// that page), 42 and 43 orders (an index page of their own), 51 and 52 (that page full or
// overrun).
inline std::vector<ListingCase> layout_cases() {
  // The header size is 32 bytes, 32 more for each field and 1 for the terminator: 33 without
  // fields, 193 with five. The record size is 1 for the deletion flag plus the field widths, so a
  // table without fields still shows 1.
  const std::string s0 =
      "║ # of Records 7                Header Size 33                   Record Size 1 ║";
  const std::string s5 =
      "║ # of Records 7                Header Size 193                 Record Size 21 ║";
  const std::string s30 =
      "║ # of Records 7                Header Size 993                Record Size 188 ║";
  // 32 + 31 * 32 + 1 = 1,025 is the first header size here with a comma. The record size ends at
  // the right edge, so longer numbers take their room from the blanks before it.
  const std::string s31 =
      "║ # of Records 7                Header Size 1,025              Record Size 196 ║";
  const std::string s60 =
      "║ # of Records 7                Header Size 1,953              Record Size 391 ║";
  const std::string s61 =
      "║ # of Records 7                Header Size 1,985              Record Size 393 ║";
  const std::string s98 =
      "║ # of Records 7                Header Size 3,169              Record Size 642 ║";
  const std::string s99 =
      "║ # of Records 7                Header Size 3,201              Record Size 650 ║";
  const std::string s120 =
      "║ # of Records 7                Header Size 3,873              Record Size 781 ║";
  const std::string s128 =
      "║ # of Records 7                Header Size 4,129              Record Size 817 ║";
  const std::string s129 =
      "║ # of Records 7                Header Size 4,161              Record Size 827 ║";

  // Five fields leave NLINE at 12 after the field rows.
  auto five = [&] { return first_page(s5, false).rows(field_rows(5, 1, 5, false)); };

  // Blank rows fill what fields and orders leave, and the index section sits at the foot of the
  // page. With 60 fields and 2 orders, the fields take rows 7 to 36 and the section's 6 rows are
  // 52 to 57, so 15 blank rows stand between. On page 2 of the 120-field case, 22 fields take rows
  // 6 to 27 and the section's 7 rows start at 51, which leaves 23. In the last three cases page 1
  // has no index section, so 46 blank rows follow its five fields.
  return {
      {"no fields: heading only, rows 7 to 57 empty",
       big(0, 0),
       {first_page(s0, false).row(kEmpty, 51).row(kBottomOne).row(page_number(1))}},
      {"30 fields: one column, rows 7 to 36",
       big(30, 0),
       {first_page(s30, false)
            .rows(field_rows(30, 1, 30, false))
            .row(kEmpty, 21)
            .row(kBottomOne)
            .row(page_number(1))}},
      {"31 fields: two columns of 30, field 31 alone on the right; filler keeps the divider",
       big(31, 0),
       {first_page(s31, true)
            .rows(field_rows(31, 1, 30, true))
            .row(kEmptyTwo, 21)
            .row(kBottomTwo)
            .row(page_number(1))}},
      {"60 fields and 2 orders: the index separator closes the divider",
       big(60, 2),
       {first_page(s60, true)
            .rows(field_rows(60, 1, 30, true))
            .row(kEmptyTwo, 15)
            .rows(index_section(2, true))
            .row(kBottomOne)
            .row(page_number(1))}},
      {"61 fields: odd count rounded up, 31 rows, the left column one longer",
       big(61, 0),
       {first_page(s61, true)
            .rows(field_rows(61, 1, 31, true))
            .row(kEmptyTwo, 20)
            .row(kBottomTwo)
            .row(page_number(1))}},
      {"98 fields: one page of two columns of 49",
       big(98, 0),
       {first_page(s98, true)
            .rows(field_rows(98, 1, 49, true))
            .row(kEmptyTwo, 2)
            .row(kBottomTwo)
            .row(page_number(1))}},
      {"99 fields: More..., then field 99 alone on page 2",
       big(99, 0),
       {more_page(99, s99), next_page(2, false)
                                .rows(field_rows(99, 99, 1, false))
                                .row(kEmpty, 51)
                                .row(kBottomOne)
                                .row(page_number(2))}},
      {"120 fields and 3 orders: index section at the foot of page 2",
       big(120, 3),
       {more_page(120, s120), next_page(2, false)
                                  .rows(field_rows(120, 99, 22, false))
                                  .row(kEmpty, 23)
                                  .rows(index_section(3, false))
                                  .row(kBottomOne)
                                  .row(page_number(2))}},
      {"128 fields: page 2 holds the last 30 in one column",
       big(128, 0),
       {more_page(128, s128), next_page(2, false)
                                  .rows(field_rows(128, 99, 30, false))
                                  .row(kEmpty, 22)
                                  .row(kBottomOne)
                                  .row(page_number(2))}},
      {"129 fields: page 2 in two columns, field 129 alone on the right",
       big(129, 0),
       {more_page(129, s129), next_page(2, true)
                                  .rows(field_rows(129, 99, 30, true))
                                  .row(kEmptyTwo, 22)
                                  .row(kBottomTwo)
                                  .row(page_number(2))}},
      {"42 orders fit exactly: rows 12 to 57, no filler",
       big(5, 42),
       {five().rows(index_section(42, false)).row(kBottomOne).row(page_number(1))}},
      {"43 orders go to an index page",
       big(5, 43),
       {five().row(kEmpty, 46).row(kBottomOne).row(page_number(1)), index_page(2, 43)}},
      {"51 orders fill the index page to row 57",
       big(5, 51),
       {five().row(kEmpty, 46).row(kBottomOne).row(page_number(1)), index_page(2, 51)}},
      {"52 orders run the index page past row 59",
       big(5, 52),
       {five().row(kEmpty, 46).row(kBottomOne).row(page_number(1)), index_page(2, 52)}},
  };
}

// ---- the worked example ----

inline TableFixture customer() {
  // The empty braces leave the table blank for the calls below; the tags, the date and the time,
  // 14:05:32, follow. The seconds do not show in the listing.
  TableFixture t{
      "CUSTOMER", {}, {{"CUSTNO", "CUSTNO"}, {"NAME", "UPPER(NAME)"}}, {1996, 3, 15}, "14:05:32"};
  // Five fields would make a header of 193 bytes. Setting 194 shows that the listing prints the
  // length stored in the file and does not work it out from the fields. The record size is 1 + 6 +
  // 30 + 10 + 8 + 1 = 56.
  t.dbf.field("CUSTNO", 'C', 6)
      .field("NAME", 'C', 30)
      .field("BALANCE", 'N', 10, 2)
      .field("SINCE", 'D', 8)
      .field("ACTIVE", 'L', 1)
      .header_length(194)
      .records(1234);
  return t;
}

// Written out nearly in full, borders and all, so that a wrong shared row constant would show up
// against it. The fields end at row 11 and the index section takes rows 52 to 57. Keys are shown
// in mixed case, UPPER(NAME) as Upper(Name), while the tags stay as they are.
inline ExpectedPage worked_example_page() {
  ExpectedPage page;
  page.row("╔════════════════════════════════ CUSTOMER.DBF ════════════════════════════════╗")
      .row("║ Friday, March 15, 1996                                               2:05 pm ║")
      .row("║                                                                              ║")
      .row("║ # of Records 1,234            Header Size 194                 Record Size 56 ║")
      .row("╟──────────────────────────────────────────────────────────────────────────────╢")
      .row("║   #  Name       Type      Width Dec                                          ║")
      .row("║ ───  ────       ────      ───── ───                                          ║")
      .row("║   1  CUSTNO     Character     6                                              ║")
      .row("║   2  NAME       Character    30                                              ║")
      .row("║   3  BALANCE    Number       10   2                                          ║")
      .row("║   4  SINCE      Date          8                                              ║")
      .row("║   5  ACTIVE     Logical       1                                              ║")
      .row("║                                                                              ║")
      .row(kEmpty, 38)  // rows 13 to 50
      .row("║                                                                              ║")
      .row("╟── INDEXES ───────────────────────────────────────────────────────────────────╢")
      .row("║   Tag Name      Index Key                                                    ║")
      .row("║   ────────      ─────────                                                    ║")
      .row("║   CUSTNO        Custno                                                       ║")
      .row("║   NAME          Upper(Name)                                                  ║")
      .row("║                                                                              ║")
      .row("╚══════════════════════════════════════════════════════════════════════════════╝")
      .row("                                     Page 1");
  return page;
}

// ---- cells ----

// Type names and the decimals cell, widths beyond their picture, a record
// size that overflows its picture, a key longer than its cell, and the count
// of orders stopping at the first blank key.
inline TableFixture cells_table() {
  // The third key is made of a blank, a tab and line ends, which together still count as blank.
  // The order after it has a good key and yet must not be listed: this tells stopping at the blank
  // key from merely leaving it out.
  TableFixture t{"CELLS",
                 {},
                 {{"LONG", "UPPER(LAST_NAME)+UPPER(FIRST_NAME)+DTOS(HIRED)+STR(SALARY,10,2)+CITY"},
                  {"CITY", "CITY"},
                  {"BLANK", " \t\r\n"},
                  {"AFTER", "ZIP"}}};
  // The widths are chosen for a five-character cell: 1000 just fits as 1,000, while 10000 would
  // need six. The record, 1 + 5 + 8 + 10 + 1000 + 10000 = 11024 bytes, is too long for its own
  // cell in the same way.
  t.dbf.field("AMOUNT", 'N', 5, 0)
      .field("FLOAT", 'F', 8, 3)
      .field("NOTES", 'M', 10)
      .field("WIDE", 'C', 1000)
      .field("HUGE", 'C', 10000)
      .records(2);
  return t;
}

// Numbers too wide for their cell show as asterisks. "F" shows the type as NIL and no decimals,
// though 3 are stored. The long key is cut after 58 characters, three blanks short of the border;
// in it a letter after "(" or "_" is a capital, but one after "+" is not. With two orders listed,
// the section starts at row 52.
inline ExpectedPage cells_page() {
  ExpectedPage page;
  page.row("╔═════════════════════════════════ CELLS.DBF ══════════════════════════════════╗")
      .row(kDateBig)
      .row(kEmpty)
      .row("║ # of Records 2                Header Size 193              Record Size ***** ║")
      .rows(kHeadOne)
      .row("║   1  AMOUNT     Number        5   0                                          ║")
      .row("║   2  FLOAT      NIL           8                                              ║")
      .row("║   3  NOTES      Memo         10                                              ║")
      .row("║   4  WIDE       Character 1,000                                              ║")
      .row("║   5  HUGE       Character *****                                              ║")
      .row(kEmpty, 40)  // rows 12 to 51
      .rows(kIndexHeadOne)
      .row("║   LONG          Upper(Last_Name)+upper(First_Name)+dtos(Hired)+str(Salary,   ║")
      .row("║   CITY          City                                                         ║")
      .row(kEmpty)
      .row(kBottomOne)
      .row(page_number(1));
  return page;
}

// ---- table kinds ----

// A Visual FoxPro table with every letter that kind brings: "B" is a double
// there, and a memo field shows its descriptor's width of 4; decimals only
// for "N", whatever the others store.
inline TableFixture visual_table() {
  TableFixture t{"KINDS", {}, {}};
  // The version byte decides how the letters are read, so it is what sets this table apart from
  // dbase_letters_table(). RATIO and PRICE store decimals that must not show; RATE stores 2 that
  // must.
  t.dbf.version(0x30)
      .field("ID", 'I', 4)
      .field("RATIO", 'B', 8, 2)
      .field("PRICE", 'Y', 8, 4)
      .field("STAMP", 'T', 8)
      .field("OLE", 'G', 4)
      .field("PHOTO", 'P', 4)
      .field("NAME", 'V', 40)
      .field("RAW", 'Q', 20)
      .field("BLOB", 'W', 4)
      .field("NOTES", 'M', 4)
      .field("RATE", 'N', 10, 2)
      .field("_NullFlags", '0', 1)
      .records(2);
  return t;
}

// The header is 32 + 12 * 32 + 1 = 417 bytes and the widths add up to 115, with the deletion flag
// 116. The last field's name, stored in mixed case, is expected in capitals and fills its 10
// columns, so a single blank parts it from the type.
inline ExpectedPage visual_page() {
  ExpectedPage page;
  page.row("╔═════════════════════════════════ KINDS.DBF ══════════════════════════════════╗")
      .row(kDateBig)
      .row(kEmpty)
      .row("║ # of Records 2                Header Size 417                Record Size 116 ║")
      .rows(kHeadOne)
      .row("║   1  ID         Integer       4                                              ║")
      .row("║   2  RATIO      Double        8                                              ║")
      .row("║   3  PRICE      Currency      8                                              ║")
      .row("║   4  STAMP      DateTime      8                                              ║")
      .row("║   5  OLE        General       4                                              ║")
      .row("║   6  PHOTO      Picture       4                                              ║")
      .row("║   7  NAME       Varchar      40                                              ║")
      .row("║   8  RAW        Varbinary    20                                              ║")
      .row("║   9  BLOB       Blob          4                                              ║")
      .row("║  10  NOTES      Memo          4                                              ║")
      .row("║  11  RATE       Number       10   2                                          ║")
      .row("║  12  _NULLFLAGS NullFlags     1                                              ║")
      .row(kEmpty, 39)  // rows 19 to 57
      .row(kBottomOne)
      .row(page_number(1));
  return page;
}

// The same letters in a dBASE III table: "B" is binary data there, and "F"
// still has no name.
inline TableFixture dbase_letters_table() {
  // No version is set, so the builder's default stands; the letters G and P are shared with
  // visual_table() and must read the same under both.
  TableFixture t{"DB4", {}, {}};
  t.dbf.field("RAW", 'B', 10)
      .field("OLE", 'G', 10)
      .field("PHOTO", 'P', 10)
      .field("RATE", 'F', 20, 4);
  t.dbf.records(1);
  return t;
}

// "B" reads Binary here where the other kind gives Double. RATE stores 4 decimals, but they stay
// hidden because "F" is not "N". The sizes are 32 + 4 * 32 + 1 = 161 and 1 + 10 + 10 + 10 + 20 =
// 51.
inline ExpectedPage dbase_letters_page() {
  ExpectedPage page;
  page.row("╔══════════════════════════════════ DB4.DBF ═══════════════════════════════════╗")
      .row(kDateBig)
      .row(kEmpty)
      .row("║ # of Records 1                Header Size 161                 Record Size 51 ║")
      .rows(kHeadOne)
      .row("║   1  RAW        Binary       10                                              ║")
      .row("║   2  OLE        General      10                                              ║")
      .row("║   3  PHOTO      Picture      10                                              ║")
      .row("║   4  RATE       NIL          20                                              ║")
      .row(kEmpty, 47)  // rows 11 to 57
      .row(kBottomOne)
      .row(page_number(1));
  return page;
}

}  // namespace cases

// Every case, the worked example first.
inline std::vector<ListingCase> all_listing_cases() {
  std::vector<ListingCase> all = {
      {"the worked example", cases::customer(), {cases::worked_example_page()}},
      {"cells", cases::cells_table(), {cases::cells_page()}},
      {"the letters of a Visual FoxPro table", cases::visual_table(), {cases::visual_page()}},
      {"the same letters in a dBASE III table",
       cases::dbase_letters_table(),
       {cases::dbase_letters_page()}},
  };
  // The list returned by layout_cases() lives until the loop ends and belongs to nobody else, so
  // its cases can be moved out instead of copied with all their pages.
  for (ListingCase& c : cases::layout_cases()) all.push_back(std::move(c));
  return all;
}

}  // namespace korvide::testing
