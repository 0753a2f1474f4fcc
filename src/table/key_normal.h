// How the compact-index driver reports a stored CDX or IDX key expression:
// outside quoted parts letters are raised, runs of blanks become one blank,
// and an alias period before a letter is written "->".
#pragma once

#include <string>
#include <string_view>

namespace korvide::table {

// Quoted parts (from ' or " up to the next mark of the same kind, or to the
// end when it is missing) are kept as stored. A period followed by a letter
// becomes "->" unless it begins .AND., .OR., .NOT., .T. or .F. (any case).
std::string normalise_compact_key(std::string_view stored);

}  // namespace korvide::table
