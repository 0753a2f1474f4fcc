#include "support/real_tables.h"

#include <algorithm>
#include <cctype>

#include "support/paths.h"

namespace korvide::testing {
namespace {

namespace fs = std::filesystem;

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::vector<RealTable> real_tables() {
  std::vector<RealTable> tables;
  const fs::path root = realworld("");
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && upper(entry.path().extension().string()) == ".DBF") {
      tables.push_back({fs::relative(entry.path(), root).generic_string(), entry.path()});
    }
  }
  std::sort(tables.begin(), tables.end(),
            [](const RealTable& a, const RealTable& b) { return a.relative < b.relative; });
  return tables;
}

std::vector<std::string> copy_with_companions(const TempDir& dir, const fs::path& table) {
  const std::string base = upper(table.stem().string());
  std::vector<std::string> copied;
  for (const auto& entry : fs::directory_iterator(table.parent_path())) {
    if (entry.is_regular_file() && upper(entry.path().stem().string()) == base) {
      const std::string name = entry.path().filename().string();
      dir.write(name, read_host_file(entry.path().string()));
      copied.push_back(name);
    }
  }
  std::sort(copied.begin(), copied.end());
  return copied;
}

const std::map<std::string, std::string>& tables_not_read_yet() {
  // A missing memo file, dBASE II and level 7 become readable when the dBASE
  // family is read in full.
  static const std::map<std::string, std::string> kTables = {
      {"dbfread/tests/cases/no_memofile.dbf",
       "its memo file is missing: the structure is refused with the memo's open error, where it "
       "should be listed with a notice"},
      {"infused-dbf/spec/fixtures/dbase_02.dbf",
       "a dBASE II table (version 0x02, 16-byte descriptors in a fixed 521-byte header): refused "
       "as damaged"},
      {"infused-dbf/spec/fixtures/dbase_83_missing_memo.dbf",
       "its memo file is missing: the structure is refused with the memo's open error, where it "
       "should be listed with a notice"},
      {"infused-dbf/spec/fixtures/dbase_8c.dbf",
       "a level-7 table (byte 0 & 7 == 4: 68 header bytes, 48-byte descriptors): refused as "
       "damaged"},
      {"javadbf/src/test/resources/bug-102/bug102.dbf",
       "a level-7 table (byte 0 & 7 == 4: 68 header bytes, 48-byte descriptors): refused as "
       "damaged"},
      {"javadbf/src/test/resources/fixtures/dbase_7.dbf",
       "a level-7 table (byte 0 & 7 == 4: 68 header bytes, 48-byte descriptors): refused as "
       "damaged"},
      {"javadbf/src/test/resources/inventory.dbf",
       "a level-7 table (byte 0 & 7 == 4: 68 header bytes, 48-byte descriptors): refused as "
       "damaged"},
      {"javadbf/src/test/resources/test_delete.dbf",
       "a level-7 table (byte 0 & 7 == 4: 68 header bytes, 48-byte descriptors): refused as "
       "damaged"},
      {"php-xbase/tests/Resources/dBase/dBaseVII.dbf",
       "a level-7 table (byte 0 & 7 == 4: 68 header bytes, 48-byte descriptors): refused as "
       "damaged"},
      {"php-xbase/tests/Resources/dBase/dBaseVII_double.dbf",
       "a level-7 table (byte 0 & 7 == 4: 68 header bytes, 48-byte descriptors): refused as "
       "damaged"},
      {"php-xbase/tests/Resources/dBase/dBaseVII_int.dbf",
       "a level-7 table (byte 0 & 7 == 4: 68 header bytes, 48-byte descriptors): refused as "
       "damaged"},
      {"php-xbase/tests/Resources/dBase/dBaseVII_ts.dbf",
       "a level-7 table (byte 0 & 7 == 4: 68 header bytes, 48-byte descriptors): refused as "
       "damaged"},
  };
  return kTables;
}

const std::map<std::pair<std::string, std::string>, std::string>& reader_quirks() {
  static const std::map<std::pair<std::string, std::string>, std::string> kQuirks = {
      {{"javadbf/src/test/resources/bug_64_excel_dbf/wrong-exented-character-field.dbf",
        "python3-dbfread"},
       "takes a character field's decimals byte as the high byte of its width even where the "
       "record size says otherwise (FLUGHOEHE 520 in a 121-byte record)"},
      {{"javadbf/src/test/resources/gbk.dbf", "python3-dbfread"},
       "decodes the field names by the table's code page (GBK), where the stored bytes are shown "
       "as they are"},
  };
  return kQuirks;
}

}  // namespace korvide::testing
