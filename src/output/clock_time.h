// The 12-hour form of a 24-hour clock time "hh:mm", as the page top shows
// the table file's time: "13:45" gives " 1:45 pm".
#pragma once

#include <string>

namespace korvide::output {

std::string TIMEASAMPM(std::string CTIME);

}  // namespace korvide::output
