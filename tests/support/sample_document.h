// The structure document of the bundled sample table (examples/CUSTOMER), as
// the program must write it, for tests of the document in memory and of the
// built program.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace korvide::testing {

// `directory` is the directory part the table was named with ("" or
// "examples/"); `modified` the table file's time as the document shows it.
inline nlohmann::json sample_document(const std::string& directory, const std::string& modified) {
  nlohmann::json document = R"js({
    "korvide": 1,
    "table": {"alias": "CUSTOMER", "version": 3, "kind": "dBASE III, no memo", "memo": null,
              "memo_block_size": null, "memo_size": null,
              "memo_missing": null, "production_index": false, "language_driver": null,
              "last_update": "1996-03-15", "code_page": 0, "code_page_name": null,
              "code_page_label": null, "cpg": null, "code_page_source": "none", "records": 1234,
              "records_in_header": 1234, "header_size": 194, "record_size": 56,
              "database": null, "database_file": null, "long_name": null,
              "deleted_records": null},
    "fields": [
      {"number": 1, "name": "CUSTNO", "type": "C", "type_name": "Character", "width": 6, "decimals": 0},
      {"number": 2, "name": "NAME", "type": "C", "type_name": "Character", "width": 30, "decimals": 0},
      {"number": 3, "name": "BALANCE", "type": "N", "type_name": "Number", "width": 10, "decimals": 2},
      {"number": 4, "name": "SINCE", "type": "D", "type_name": "Date", "width": 8, "decimals": 0},
      {"number": 5, "name": "ACTIVE", "type": "L", "type_name": "Logical", "width": 1, "decimals": 0}],
    "orders": [
      {"number": 1, "name": "CUSTNO", "key": "CUSTNO", "key_text": "Custno",
       "key_stored": "CUSTNO", "for": null, "type": "regular", "nullable_key": false,
       "unique": false, "descending": false, "index_kind": "CDX", "key_type": null,
       "sql": "CREATE INDEX customer_custno ON customer (custno);", "sql_note": null},
      {"number": 2, "name": "NAME", "key": "UPPER(NAME)", "key_text": "Upper(Name)",
       "key_stored": "UPPER(NAME)", "for": null, "type": "regular", "nullable_key": false,
       "unique": false, "descending": false, "index_kind": "CDX", "key_type": null,
       "sql": "CREATE INDEX customer_name ON customer (upper(name));", "sql_note": null}],
    "warnings": []
  })js"_json;
  document["table"]["file"] = directory + "CUSTOMER.DBF";
  document["table"]["modified"] = modified;
  for (nlohmann::json& order : document["orders"]) order["file"] = directory + "CUSTOMER.CDX";
  // A dBASE III table's fields have no flags, and a free table no long names.
  for (nlohmann::json& field : document["fields"]) {
    field["long_name"] = nullptr;
    field["nullable"] = field["binary"] = field["system"] = false;
    field["autoincrement"] = nullptr;
  }
  return document;
}

}  // namespace korvide::testing
