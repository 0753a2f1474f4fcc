#include "output/value_format.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "base/calendar.h"

namespace korvide::output {
namespace {

// Right-aligns a signed digit text in `width`, or fills it with asterisks when
// it does not fit: a cut number would be read as a different number.
std::string fit(bool negative, std::string_view digits, int width) {
  if (width <= 0) return {};
  const std::size_t size = digits.size() + (negative ? 1 : 0);
  const auto w = static_cast<std::size_t>(width);
  if (size > w) return std::string(w, '*');
  std::string text(w - size, ' ');
  if (negative) text += '-';
  return text.append(digits);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_empty(const platform::Date& date) { return date == platform::Date{}; }

}  // namespace

std::string number_text(double value, int width, int decimals) {
  if (!std::isfinite(value)) return REPEAT_CHAR('*', width);
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  // std::round takes halves away from zero, as the listing wants.
  const double scaled = std::round(value * std::pow(10.0, decimals));
  std::array<char, 400> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%.0f", std::fabs(scaled));
  std::string digits = buffer.data();
  if (decimals > 0) {
    const auto d = static_cast<std::size_t>(decimals);
    if (digits.size() <= d) digits.insert(0, d + 1 - digits.size(), '0');
    digits.insert(digits.size() - d, ".");
  }
  return fit(scaled < 0, digits, width);
}

std::string NUM_TEXT(long long value, int width) {
  // Whole numbers go the exact way: a double cannot hold every long long.
  const bool negative = value < 0;
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                          : static_cast<unsigned long long>(value);
  // Written from the right; 20 digits hold any unsigned long long.
  std::array<char, 20> digits{};
  std::size_t first = digits.size();
  do {
    digits[--first] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  return fit(negative, std::string_view(digits.data() + first, digits.size() - first), width);
}

std::string FMT_PICT(long long value, std::string_view picture) {
  bool left_align = false;
  std::string_view tmpl = picture;
  if (!picture.empty() && picture.front() == '@') {
    const std::size_t blank = picture.find(' ');
    const std::string_view functions =
        picture.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
    for (char f : functions) {
      if (f == 'B' || f == 'b') left_align = true;
    }
    tmpl = blank == std::string_view::npos ? std::string_view{} : picture.substr(blank + 1);
  }

  int placeholders = 0;
  for (char c : tmpl) placeholders += c == '9';
  const std::string t = NUM_TEXT(value, placeholders);

  std::string result;
  result.reserve(tmpl.size());
  std::size_t next = 0;
  for (char c : tmpl) {
    if (c == '9') {
      if (next < t.size()) result += t[next++];
      continue;
    }
    if (next >= t.size()) {
      result += c;  // a literal after the last digit stands as written
      continue;
    }
    if (c != ',') {
      result += c;
    } else if (result.empty()) {
      result += ' ';
    } else if (is_digit(result.back())) {
      result += ',';
    } else if (result.back() == '-') {
      // The sign moves onto the comma so that it stays against the first digit.
      const std::size_t sign = result.size() - 1;
      result[sign] = sign >= 1 ? result[sign - 1] : ' ';
      result += '-';
    } else {
      result += result.back();
    }
  }

  if (left_align) {
    const std::size_t first = result.find_first_not_of(' ');
    if (first != std::string::npos && first > 0) {
      result = result.substr(first) + std::string(first, ' ');
    }
  }
  return result;
}

double LEADING_NUMBER(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double value = 0;
  while (i < text.size() && is_digit(text[i])) value = value * 10 + (text[i++] - '0');
  if (i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1])) {
    double scale = 1;
    for (++i; i < text.size() && is_digit(text[i]); ++i) {
      scale /= 10;
      value += (text[i] - '0') * scale;
    }
  }
  return negative ? -value : value;
}

std::string TRIM_LEFT(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  return std::string(text.substr(i));
}

std::string TRIM_RIGHT(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

std::string CENTER_PAD(std::string_view text, int width, char fill) {
  if (width <= 0) return {};
  const auto n = static_cast<std::size_t>(width);
  if (text.size() >= n) return std::string(text.substr(0, n));
  std::string result(n, fill);
  result.replace((n - text.size()) / 2, text.size(), text);
  return result;
}

std::string REPEAT_CHAR(char c, int count) {
  return count > 0 ? std::string(static_cast<std::size_t>(count), c) : std::string{};
}

std::string DAY_NAME(const platform::Date& date) {
  if (is_empty(date)) return {};
  return std::string(base::day_name(date.year, date.month, date.day));
}

std::string MONTH_NAME(const platform::Date& date) {
  if (is_empty(date)) return {};
  return std::string(base::month_name(date.month));
}

}  // namespace korvide::output
