// How the drivers report an order's stored name and key: the compact-index
// driver raises the letters of its tag names, and of a stored CDX or IDX key
// expression outside quoted parts, folds runs of blanks into one blank and
// writes an alias period before a letter as "->".
#pragma once

#include <string>
#include <string_view>

#include "table/index_format.h"
#include "table/index_reader.h"
#include "text/code_pages.h"

namespace korvide::table {

// Quoted parts (from ' or " up to the next mark of the same kind, or to the
// end when it is missing) are kept as stored. A period followed by a letter
// becomes "->" unless it begins .AND., .OR., .NOT., .T. or .F. (any case).
std::string normalise_compact_key(std::string_view stored);

struct ReportedOrder {
  std::string name;
  std::string key;
};

// The name and key of an order its reader read in a file of `format`, as
// the driver reports them, with letters raised only where `page` reads
// ASCII characters (text/ascii_change.h). By code page 437 they are the
// listing's, byte for byte.
ReportedOrder reported_order(const IndexOrder& read, const IndexFormat& format,
                             text::CodePage page);

}  // namespace korvide::table
