// The 12-hour form of a 24-hour clock time "hh:mm".
#pragma once

#include <string>

namespace korvide::text {

std::string TIMEASAMPM(std::string CTIME);

}  // namespace korvide::text
