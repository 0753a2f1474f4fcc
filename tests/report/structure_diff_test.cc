// The comparison of two structures as a unit: shapes made by hand, so that
// each case shows exactly what was changed and what must be told of it.
#include "report/structure_diff.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "report/structure_diff_json.h"
#include "report/structure_diff_text.h"
#include "text/utf8_text.h"

namespace korvide::report {
namespace {

// Builds table shapes by hand, edits a copy and checks what compare_structures tells of the pair,
// through a short summary string, the text of diff_text or the parsed line of diff_json_line. The
// builders give both sides the same figures and number fields and orders by position, so a
// difference comes from the edit alone. Changes are expected in a fixed order: table figures, then
// fields, then orders, with removals ahead of the rest within fields and orders. The last tests
// cover tables on one side, reading shapes from a JSON document, and output of unusual characters.
FieldShape field(const std::string& name, const std::string& type = "C", long long width = 10,
                 long long decimals = 0) {
  FieldShape f;
  f.name = name;
  f.type = type;
  // diff_text prints this name and not the type letter, so a test that changes type by hand has to
  // change type_name with it. Types other than C, N and D get an empty name.
  f.type_name = type == "C" ? "Character" : type == "N" ? "Number" : type == "D" ? "Date" : "";
  f.width = width;
  f.decimals = decimals;
  return f;
}

// The default file shares its base name with the default CUST.DBF, so the order belongs to the
// table's own index and is printed without a file in brackets.
OrderShape order(const std::string& name, const std::string& key,
                 const std::string& file = "CUST.CDX") {
  OrderShape o;
  o.name = name;
  o.key = key;
  o.key_text = key;
  o.file = file;
  o.type = "regular";
  o.index_kind = "CDX";
  return o;
}

TableShape table(std::vector<FieldShape> fields, std::vector<OrderShape> orders = {},
                 const std::string& file = "CUST.DBF") {
  TableShape t;
  t.file = file;
  t.kind = "dBASE III, no memo";
  t.code_page = 3;
  // The dBASE layout: 32 bytes, 32 more for each field and one end mark, so two fields give 97 and
  // three give 129. Sides with different field counts therefore also differ in this figure. It
  // must be computed before fields is moved from below.
  t.header_size = 32 + 32 * static_cast<long long>(fields.size()) + 1;
  // Fixed whatever the fields are, so a changed width does not bring a record size change along.
  t.record_size = 41;
  t.records = 12;
  t.last_update = "2024-01-02";
  long long number = 0;
  // Numbers start at 1 and are set once here; a field added to the finished shape needs its number
  // set by hand.
  for (FieldShape& f : fields) f.number = ++number;
  number = 0;
  for (OrderShape& o : orders) o.number = ++number;
  t.fields = std::move(fields);
  t.orders = std::move(orders);
  return t;
}

// One Character field of width 10 for each letter, so "ABC" makes three fields that differ in name
// alone.
std::vector<FieldShape> named(const std::string& names) {
  std::vector<FieldShape> fields;
  for (char c : names) fields.push_back(field(std::string(1, c)));
  return fields;
}

// "+A ~B >C": each change's mark and name, in the order told.
std::string summary(const PairDiff& diff) {
  std::string out;
  for (const Change& change : diff.changes) {
    if (!out.empty()) out += ' ';
    // The enum's value is the index into the marks, so its order must stay added, removed,
    // changed, moved.
    out += "+-~>"[static_cast<int>(change.change)];
    out += change.name;
  }
  return out;
}

// Field changes, with the table's figures kept alike on both sides.
std::string field_summary(const std::string& old_names, const std::string& new_names) {
  TableShape o = table(named(old_names));
  TableShape n = table(named(new_names));
  // Without this, ABCD against AXBCD would be 161 against 193 bytes, and a ~header_size would join
  // the field changes.
  n.header_size = o.header_size;
  return summary(compare_structures(o, n));
}

TEST(StructureDiff, AFieldMovesOnlyWhenItsPlaceAmongTheCommonFieldsChanged) {
  struct Case {
    const char* old_names;
    const char* new_names;
    const char* told;
  };
  // In the last row A, B, C and E are common and now stand as C A B E. A B E is the longest run
  // still in order, so C alone moved. ACBD has two runs of equal length, A B D and A C D; the row
  // fixes the choice to keeping B and telling C.
  const Case cases[] = {
      {"ABCD", "ABCD", ""},
      // An insertion or a removal shifts every later field: no move.
      {"ABCD", "AXBCD", "+X"},
      {"ABCD", "ACD", "-B"},
      {"ABCD", "XABC", "-D +X"},
      // The longest run in the same order stays; the others moved.
      {"ABCD", "DABC", ">D"},
      {"ABCD", "BCDA", ">A"},
      {"ABCD", "ACBD", ">C"},
      {"ABCDE", "AEBCD", ">E"},
      // A move beside an insertion and a removal.
      {"ABCDE", "XCABE", "-D +X >C"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(field_summary(c.old_names, c.new_names), c.told)
        << c.old_names << " -> " << c.new_names;
  }
}

TEST(StructureDiff, FieldsMeetByNameInAnyCaseAndEveryStoredFigureIsCompared) {
  TableShape o = table({field("ID", "N", 8), field("F_NAME", "C", 15), field("Age", "N", 2),
                        field("SINCE", "D", 8), field("NOTE", "C", 10)});
  // A full copy, numbers included, so the five edits below are the whole difference. Four touch
  // stored figures or flags, and the change of case must not be told.
  TableShape n = o;
  n.fields[1].width = 20;    // widened
  n.fields[2].name = "AGE";  // the same field in another case
  n.fields[3].type = "C";    // retyped
  n.fields[3].type_name = "Character";
  n.fields[4].nullable = true;  // a flag set
  const PairDiff diff = compare_structures(o, n);
  EXPECT_EQ(summary(diff), "~F_NAME ~SINCE ~NOTE");
  const std::string text = diff_text(diff);
  // The line breaks on both sides of the searched text make it match a whole line. With the type
  // unchanged, the type name is given once and just the width is shown twice.
  EXPECT_NE(text.find("\n~ field 2 F_NAME Character 15 -> 20\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n~ field 4 SINCE Date 8 -> Character 8\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n~ field 5 NOTE Character 10 -> 10 nullable\n"), std::string::npos) << text;
}

TEST(StructureDiff, AFieldNamedTwiceIsMatchedOccurrenceByOccurrence) {
  TableShape o = table({field("POINT_ID"), field("X"), field("POINT_ID", "N", 5)});
  TableShape n = o;
  // Changes the second POINT_ID. Pairing both with the first one of that name would compare a
  // Character field with a Number field.
  n.fields[2].width = 6;
  const PairDiff diff = compare_structures(o, n);
  ASSERT_EQ(summary(diff), "~POINT_ID");
  // Number 3 shows that the change belongs to the later occurrence. The ASSERT above guards the
  // access to changes[0].
  EXPECT_EQ(std::get<FieldShape>(diff.changes[0].new_side).number, 3);
}

TEST(StructureDiff, TheTableFiguresAreChangesAndTheDataFiguresOnlyInformation) {
  TableShape o = table(named("AB"));
  TableShape n = o;
  // Records, last update and modified describe the data, so on their own they must leave the
  // change list empty.
  n.records = 99;
  n.last_update = "2025-05-06";
  n.modified = "2025-05-06T10:00:00";
  EXPECT_TRUE(compare_structures(o, n).changes.empty()) << "the data alone changed";

  n.kind = "dBASE III with memo";
  n.code_page = 1;
  n.record_size = 51;
  const PairDiff diff = compare_structures(o, n);
  EXPECT_EQ(summary(diff), "~kind ~code_page ~record_size");
  // diff was taken before this edit, so the text checked below has no line for the language
  // driver. The new change is told between code page and record size, not at the end.
  n.language_driver = "DBWINUS0";
  EXPECT_EQ(summary(compare_structures(o, n)), "~kind ~code_page ~language_driver ~record_size");
  EXPECT_EQ(diff_text(diff),
            "== CUST.DBF -> CUST.DBF\n"
            "~ table kind dBASE III, no memo -> dBASE III with memo\n"
            "~ table code page 3 -> 1\n"
            "~ table record size 41 -> 51\n"
            "  records 12 -> 99\n"
            "  last update 2024-01-02 -> 2025-05-06\n"
            "  modified none -> 2025-05-06T10:00:00\n");
}

TEST(StructureDiff, OrdersMeetByNameAndIndexFileAndTheTablesOwnIndexByItsExtension) {
  // CUST.CDX of CUST.DBF and CUST2.CDX of CUST2.DBF are each the table's
  // own; two IDX files of other names are not the same file.
  const TableShape o = table(named("A"), {order("NAME", "Upper(Name)"), order("CITY", "City"),
                                          order("ZIP", "Zip", "ZIP.IDX"), order("GONE", "Gone")});
  // "name" meets NAME despite its case. ZIP keeps name and key but sits in another IDX file, so it
  // is told as one removal and one addition.
  TableShape n = table(named("A"),
                       {order("name", "Upper(Name+City)", "CUST2.CDX"),
                        order("CITY", "City", "CUST2.CDX"), order("ZIP", "Zip", "ZIPS.IDX")},
                       "CUST2.DBF");
  n.orders[1].for_expression = "!Deleted()";
  const PairDiff diff = compare_structures(o, n);
  EXPECT_EQ(summary(diff), "-ZIP -GONE ~name ~CITY +ZIP");
  // An order in the table's own index shows no file, while ZIP names its file on both lines
  // because that is the difference.
  EXPECT_EQ(diff_text(diff),
            "== CUST.DBF -> CUST2.DBF\n"
            "- order ZIP [ZIP.IDX] Zip\n"
            "- order GONE Gone\n"
            "~ order name Upper(Name) -> Upper(Name+City)\n"
            "~ order CITY City -> City FOR !Deleted()\n"
            "+ order ZIP [ZIPS.IDX] Zip\n"
            "  records 12\n"
            "  last update 2024-01-02\n"
            "  modified none\n");
}

TEST(StructureDiff, AnOrdersFlagsAndTypeAreComparedButNotTheCaseOfItsTexts) {
  const TableShape o = table(named("A"), {order("K", "Upper(Name)")});
  TableShape same_but_case = o;
  // Only key is edited and key_text stays, yet neither the case nor the differing spelling between
  // the two may count as a change.
  same_but_case.orders[0].key = "UPPER(NAME)";
  same_but_case.orders[0].for_expression = std::nullopt;
  EXPECT_TRUE(compare_structures(o, same_but_case).changes.empty());

  // Each call edits a new copy of o, so the edits do not add up and each expectation stands for
  // one member.
  const auto changed = [&o](auto edit) {
    TableShape n = o;
    edit(n.orders[0]);
    return summary(compare_structures(o, n));
  };
  EXPECT_EQ(changed([](OrderShape& x) { x.unique = true; }), "~K");
  EXPECT_EQ(changed([](OrderShape& x) { x.descending = true; }), "~K");
  EXPECT_EQ(changed([](OrderShape& x) { x.type = "candidate"; }), "~K");
  EXPECT_EQ(changed([](OrderShape& x) { x.key_text = "Upper(Name2)"; }), "~K");
  EXPECT_EQ(changed([](OrderShape& x) { x.index_kind = "IDX"; }), "") << "the file is the same";
}

TEST(StructureDiff, TheJsonLineHoldsEveryChangeMemberByMember) {
  TableShape o = table({field("ID", "N", 8), field("F_NAME", "C", 15)}, {order("NAME", "Name")});
  TableShape n = o;
  n.file = "new/CUST.DBF";
  n.fields[1].width = 20;
  n.fields.push_back(field("EMAIL", "C", 40));
  // push_back comes after table() has numbered the fields, so the new one gets its place here; the
  // JSON must show it.
  n.fields.back().number = 3;
  n.orders.clear();
  // What three fields would give: 32 + 3 * 32 + 1. The old side has 97, so this is told as the
  // first of the four changes.
  n.header_size = 129;
  // Parsing the line back lets the members be checked one by one, and a malformed line throws and
  // fails the test.
  const nlohmann::json line = nlohmann::json::parse(diff_json_line(compare_structures(o, n)));
  EXPECT_EQ(line["korvide"], 1);
  const nlohmann::json& diff = line["diff"];
  EXPECT_EQ(diff["old"], "CUST.DBF");
  EXPECT_EQ(diff["new"], "new/CUST.DBF");
  const nlohmann::json& changes = diff["changes"];
  // Stops the test on a wrong count, as the checks below index up to changes[3].
  ASSERT_EQ(changes.size(), 4u) << changes.dump();

  EXPECT_EQ(changes[0]["what"], "table");
  EXPECT_EQ(changes[0]["change"], "changed");
  EXPECT_EQ(changes[0]["name"], "header_size");
  EXPECT_EQ(changes[0]["old"], 97);
  EXPECT_EQ(changes[0]["new"], 129);

  EXPECT_EQ(changes[1]["what"], "field");
  EXPECT_EQ(changes[1]["change"], "changed");
  EXPECT_EQ(changes[1]["name"], "F_NAME");
  EXPECT_EQ(changes[1]["old"]["width"], 15);
  EXPECT_EQ(changes[1]["new"]["width"], 20);
  EXPECT_EQ(changes[1]["new"]["type_name"], "Character");
  EXPECT_EQ(changes[1]["new"]["number"], 2);

  EXPECT_EQ(changes[2]["change"], "added");
  EXPECT_EQ(changes[2]["name"], "EMAIL");
  // The side on which a field or order does not exist is null, here the old one and for the
  // removed order the new one.
  EXPECT_TRUE(changes[2]["old"].is_null());
  EXPECT_EQ(changes[2]["new"]["width"], 40);
  EXPECT_EQ(changes[2]["new"]["number"], 3);

  EXPECT_EQ(changes[3]["what"], "order");
  EXPECT_EQ(changes[3]["change"], "removed");
  EXPECT_EQ(changes[3]["name"], "NAME");
  EXPECT_EQ(changes[3]["old"]["key_text"], "Name");
  EXPECT_EQ(changes[3]["old"]["file"], "CUST.CDX");
  EXPECT_TRUE(changes[3]["new"].is_null());

  // Both sides are given even when they are equal, unlike the text form, which shows an equal
  // figure once.
  EXPECT_EQ(diff["info"]["records"], (nlohmann::json{{"old", 12}, {"new", 12}}));
  EXPECT_EQ(diff["info"]["last_update"]["new"], "2024-01-02");
  EXPECT_TRUE(diff["info"]["modified"]["old"].is_null());
}

TEST(StructureDiff, ATableOnOneSideIsOneChangeWithoutFigures) {
  const nlohmann::json line =
      nlohmann::json::parse(diff_json_line(table_only_in_new("SUB/X.DBF", "new/SUB/X.DBF")));
  EXPECT_TRUE(line["diff"]["old"].is_null());
  EXPECT_EQ(line["diff"]["changes"][0], (nlohmann::json{{"what", "table"},
                                                        {"change", "added"},
                                                        {"name", "SUB/X.DBF"},
                                                        {"old", nullptr},
                                                        {"new", "new/SUB/X.DBF"}}));
  // With one table there is nothing to set side by side, so info is an empty object and not a set
  // of nulls.
  EXPECT_EQ(line["diff"]["info"], nlohmann::json::object());
  // The text form shows the path, not the shorter name given as the first argument.
  EXPECT_EQ(diff_text(table_only_in_old("X.DBF", "old/X.DBF")), "- table old/X.DBF\n");
}

TEST(StructureDiff, ShapesAreReadFromTheStructureDocument) {
  // The raw strings need the delimiter j, since the JSON itself contains a parenthesis followed by
  // a quote, as in UPPER(X), which would end a plain raw string.
  const TableShape shape = shape_of_document(
      R"j({"korvide":1,"table":{"file":"d/T.DBF","kind":"Visual FoxPro","code_page":3,)j"
      R"j("header_size":296,"record_size":22,"records":2,"last_update":null},)j"
      R"j("fields":[{"number":1,"name":"LONGNAMEOF","long_name":"longnameofafield","type":"I",)j"
      R"j("type_name":"Integer","width":4,"decimals":0,"nullable":true,"binary":false,)j"
      R"j("system":false,"autoincrement":{"next":7,"step":1}}],)j"
      R"j("orders":[{"number":1,"name":"K","key":"UPPER(X)","key_text":"Upper(X)","for":null,)j"
      R"j("type":"candidate","unique":false,"descending":true,"file":"d/T.CDX","index_kind":"CDX"}]})j");
  EXPECT_EQ(shape.file, "d/T.DBF");
  EXPECT_EQ(shape.header_size, 296);
  EXPECT_FALSE(shape.last_update.has_value());
  ASSERT_EQ(shape.fields.size(), 1u);
  EXPECT_EQ(shape.fields[0].name, "longnameofafield") << "the long name is the field's name";
  EXPECT_TRUE(shape.fields[0].nullable);
  // The document holds an object here; the shape keeps a flag that it was present, and its step.
  EXPECT_TRUE(shape.fields[0].autoincrement);
  EXPECT_EQ(shape.fields[0].autoincrement_step, 1);
  ASSERT_EQ(shape.orders.size(), 1u);
  EXPECT_EQ(shape.orders[0].key_text, "Upper(X)");
  EXPECT_EQ(shape.orders[0].type, "candidate");
  EXPECT_TRUE(shape.orders[0].descending);
  // Valid JSON without a table and text that is no JSON must fail in the same way. The JSON
  // library's own exceptions do not derive from std::invalid_argument, so they cannot simply pass
  // through.
  EXPECT_THROW(shape_of_document("{\"korvide\":1}"), std::invalid_argument);
  EXPECT_THROW(shape_of_document("not json"), std::invalid_argument);
}

TEST(StructureDiff, NamesCannotDriveTheTerminalAndTheAsciiFormShowsEachCharacterOnce) {
  TableShape o = table({field("A")});
  TableShape n = table({field("A"), field("N\x1B[2J\xC3\xA9")});
  n.header_size = o.header_size;
  const std::string text = diff_text(compare_structures(o, n));
  // The escape character becomes one question mark, which leaves "[2J" as harmless plain text,
  // while the accented letter stays as UTF-8.
  EXPECT_NE(text.find("+ field 2 N?[2J\xC3\xA9 Character 10\n"), std::string::npos) << text;
  // Characters of two, three and four bytes give one question mark each, and so does the stray
  // byte 0x80. The expected text is split because two question marks followed by "!" form a
  // trigraph in older C++ standards.
  EXPECT_EQ(text::ascii_with_questions("N\xC3\xA9\xE2\x95\x94\xF0\x9F\x98\x80!\x80x"),
            "N???"
            "!?x");
}

}  // namespace
}  // namespace korvide::report
