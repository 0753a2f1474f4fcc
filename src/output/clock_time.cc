#include "output/clock_time.h"

#include "output/value_format.h"

namespace korvide::output {

std::string TIMEASAMPM(std::string CTIME) {
  // A blank hour is a file without a time: it stays as it is.
  if (CTIME.size() >= 2 && CTIME[0] == ' ' && CTIME[1] == ' ') return CTIME;

  const double h = LEADING_NUMBER(CTIME);
  CTIME = number_text(h, 2) + (CTIME.size() > 2 ? CTIME.substr(2) : std::string{});
  if (h < 12) {
    if (h == 0) CTIME.replace(0, 2, "12");
    CTIME += " am";
  } else if (h == 12) {
    CTIME += " pm";
  } else {
    CTIME.replace(0, 2, number_text(h - 12, 2));
    CTIME += " pm";
  }
  return CTIME;
}

}  // namespace korvide::output
