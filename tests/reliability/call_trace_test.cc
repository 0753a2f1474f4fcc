// The call trace that Quit writes points at the calls: each line is the
// line in that procedure from which the next one was called, and the
// innermost one the line that raised the failure. The lines expected are
// looked up in the program's sources, so that the test holds however the
// code around them moves.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "reliability/fixtures.h"
#include "support/paths.h"

namespace korvide::testing::reliability {
namespace {

// A line of the trace: the procedure, and where its line is found: the
// first line holding `text` in the function of src/`file` whose definition
// begins with `function` (the `nth` such line).
struct Frame {
  const char* procedure;
  const char* file;
  const char* function;
  const char* text;
  int nth = 1;
};

// The number of that line; 0, with a failure, when there is none.
unsigned source_line(const Frame& frame) {
  std::istringstream source(read_host_file(source_dir() + "/src/" + frame.file));
  std::string line;
  unsigned number = 0;
  bool inside = false;
  int seen = 0;
  while (std::getline(source, line)) {
    ++number;
    if (!inside) {
      inside = line.starts_with(frame.function);
      continue;
    }
    if (line == "}") break;  // the end of the function
    if (line.find(frame.text) != std::string::npos && ++seen == frame.nth) return number;
  }
  ADD_FAILURE() << "no line holding '" << frame.text << "' in " << frame.function << " of "
                << frame.file;
  return 0;
}

std::string expected_trace(const std::vector<Frame>& frames) {
  std::string text;
  for (const Frame& frame : frames) {
    text += "\r\nCalled from " + std::string(frame.procedure) + "(" +
            std::to_string(source_line(frame)) + ")";
  }
  return text;
}

// The trace at the end of what the console shows.
std::string trace_of(const std::string& console) {
  const std::size_t at = console.find("\r\nCalled from ");
  return at == std::string::npos ? "<no trace in: " + console + ">" : console.substr(at);
}

const Frame kMainOpens{"MAIN", "run/main_run.cc", "void MAIN(", "table::OPENFILE("};
const Frame kMainLists{"MAIN", "run/main_run.cc", "void MAIN(", "report::LIST_DBF("};
const Frame kOpensTheTable{"OPENFILE", "table/openfile.cc", "bool OPENFILE(",
                           "table.TABLE_OPEN(plan.driver"};
const Frame kAttaches{"OPENFILE", "table/openfile.cc", "bool OPENFILE(", "table.ORDER_ADD(name)"};
const Frame kTableOpen{"TABLE_OPEN", "table/work_area.cc", "void WorkArea::TABLE_OPEN(", ""};
const Frame kListDbf{"LIST_DBF", "report/list_dbf.cc", "void LIST_DBF(", ""};

Frame at(Frame frame, const char* text, int nth = 1) {
  frame.text = text;
  frame.nth = nth;
  return frame;
}

// The listing of an undisturbed run, for the offsets at which a full disk
// stops the list file.
std::size_t offset_in_listing(const WorldSetup& setup, const std::string& text) {
  const std::string listing = undisturbed_listing(setup);
  const std::size_t at = listing.find(text);
  EXPECT_NE(at, std::string::npos) << text;
  return at;
}

TEST(CallTrace, EachLineIsTheCallInThatProcedure) {
  struct Case {
    const char* what;
    WorldSetup setup;
    std::function<void(ProgramWorld&)> disturb;
    std::vector<Frame> trace;
    std::vector<std::string> words = {"CUST"};
    std::vector<const char*> answers = {"Q"};
  };
  // The table cannot be opened and Default goes on without it: the next
  // question of the work area is the one answered with Quit.
  const auto table_refused = [](ProgramWorld& w) {
    w.calls().fail({Call::Open, "CUST.DBF", 1, 0, 5});
  };
  const auto table_only = [](MemoryFileSystem& files) { customers().put(files, "CUST"); };
  const Frame order_key_unused{"ORDER_KEY", "table/work_area.cc",
                               "std::string WorkArea::ORDER_KEY(", "s.not_in_use();"};
  const Frame index_count{"INDEX_COUN", "report/index_section.cc", "long INDEX_COUN(",
                          "r.table.ORDER_KEY("};
  const std::size_t summary_at = offset_in_listing(cdx_world, "# of Records");
  const std::size_t field_at = offset_in_listing(cdx_world, "NAME");
  const std::size_t key_at = offset_in_listing(cdx_world, "Upper(Name)");
  const Case cases[] = {
      {"the table cannot be opened",
       cdx_world,
       [](ProgramWorld& w) {
         w.calls().fail({Call::Open, "CUST.DBF", 1, 0, 5});
       },
       {at(kTableOpen, "s.open_reporting(file_name"), kOpensTheTable, kMainOpens}},
      {"the memo file will not open",
       memo_world,
       [](ProgramWorld& w) {
         w.calls().fail({Call::Open, "CUST.FPT", 1, 0, 5});
       },
       {at(kTableOpen, "s.open_reporting(memo_name"), kOpensTheTable, kMainOpens}},
      {"the table's header is damaged",
       [](MemoryFileSystem& files) {
         cdx_world(files);
         std::string table = *files.contents("CUST.DBF");
         table[0] = 0x00;  // the version byte: no kind of table
         files.put("CUST.DBF", table);
       },
       {},
       {at(kTableOpen, "failures::table_corrupt("), kOpensTheTable, kMainOpens}},
      {"the structural index is no index",
       [](MemoryFileSystem& files) {
         customers().put(files, "CUST");
         files.put("CUST.CDX", std::string(1024, 'x'));
       },
       {},
       {at(kTableOpen, "s.attach_structural(file_name);"), kOpensTheTable, kMainOpens}},
      {"an index file cannot be opened",
       ntx_world,
       [](ProgramWorld& w) {
         w.calls().fail({Call::Open, "CUST.NTX", 1, 0, 5});
       },
       {{"ORDER_ADD", "table/work_area.cc", "bool WorkArea::ORDER_ADD(", "s.add(name)"},
        kAttaches,
        kMainOpens}},
      {"the list file cannot be created",
       cdx_world,
       [](ProgramWorld& w) {
         w.calls().fail({Call::Create, "CUST.STR", 1, 0, 5});
       },
       {at(kMainOpens, "list.LIST_FILE_OPEN(")}},
      {"the disk is full at the page top",
       cdx_world,
       [](ProgramWorld& w) { w.calls().limit_writes("CUST.STR", 0); },
       {{"TOP_PAGE", "report/page_frame.cc", "void TOP_PAGE(", "r.out.SAY_AT(current_row(r), 0,"},
        at(kListDbf, "TOP_PAGE(r);"),
        kMainLists}},
      {"the disk is full in the summary line",
       cdx_world,
       [summary_at](ProgramWorld& w) { w.calls().limit_writes("CUST.STR", summary_at); },
       {at(kListDbf, "summary_line(r, CTEXT);"), kMainLists}},
      {"the disk is full in a field row",
       cdx_world,
       [field_at](ProgramWorld& w) { w.calls().limit_writes("CUST.STR", field_at); },
       {{"PRINT_FIEL", "report/field_rows.cc", "void PRINT_FIEL(", "field_cells(r, fields, X, 0"},
        at(kListDbf, "PRINT_FIEL(r);"),
        kMainLists}},
      {"the disk is full in the index section",
       cdx_world,
       [key_at](ProgramWorld& w) { w.calls().limit_writes("CUST.STR", key_at); },
       {{"PRINT_INDE", "report/index_section.cc", "void PRINT_INDE(",
         "framed_row(r.table.ORDER_NAME()"},
        at(kListDbf, "PRINT_INDE(r);"),
        kMainLists}},
      {"no table is open when the structural index is attached",
       cdx_world,
       table_refused,
       {{"ORDER_ADD", "table/work_area.cc", "bool WorkArea::ORDER_ADD(", "s.not_in_use();"},
        at(kAttaches, "table.ORDER_ADD(plan.by_name"),
        kMainOpens},
       {"CUST"},
       {"D", "Q"}},
      {"no table is open when the listing counts the orders",
       table_only,
       table_refused,
       {order_key_unused, index_count, at(kListDbf, "INDEX_COUN(r);"), kMainLists},
       {"CUST"},
       {"D", "Q"}},
      {"no table is open when the document counts the orders",
       table_only,
       table_refused,
       {order_key_unused,
        index_count,
        {"STRUCTURE_DOCUMENT", "report/json_document.cc", "std::string STRUCTURE_DOCUMENT(",
         "orders_member(r, facts, "},
        {"LIST_JSON", "report/json_document.cc", "void LIST_JSON(", "STRUCTURE_DOCUMENT(r)"},
        at(kMainLists, "report::LIST_JSON(")},
       {"CUST", "--json"},
       {"D", "Q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramWorld w;
    c.setup(w.files());
    if (c.disturb) c.disturb(w);
    for (const char* answer : c.answers) w.answer(answer);
    EXPECT_EQ(w.run(c.words), 1);
    EXPECT_EQ(trace_of(w.console()), expected_trace(c.trace) + kRunEndsTheLine) << w.console();
  }
}

}  // namespace
}  // namespace korvide::testing::reliability
