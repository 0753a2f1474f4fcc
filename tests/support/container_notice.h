// The notice a run gives for a Visual FoxPro table whose database container
// is not beside it, for tests that run real tables copied on their own.
#pragma once

#include <string>
#include <vector>

namespace korvide::testing {

// The container a Visual FoxPro table names after its descriptors (the 263
// bytes after the terminator), or empty for a free table or another kind.
std::string container_link(const std::string& table_bytes);

// The console bytes of the notice ("" when the table names no container or
// one of `names_beside`, matched without regard to case, is it), for the
// table file `table_file` named as it is found in its folder.
std::string missing_container_notice(const std::string& table_file, const std::string& table_bytes,
                                     const std::vector<std::string>& names_beside);

}  // namespace korvide::testing
