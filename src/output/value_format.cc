#include "output/value_format.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "base/calendar.h"

namespace korvide::output {
namespace {

// A signed digit text right-aligned in `width`, or asterisks over the whole
// width when it does not fit: a cut number would be read as a different
// number. Read a character at a time, so that a picture lays it over its
// 9s without a string made for it first (a wide table has thousands).
class Fitted {
 public:
  Fitted(bool negative, std::string_view digits, int width)
      : digits_(digits),
        negative_(negative),
        width_(width > 0 ? static_cast<std::size_t>(width) : 0) {
    const std::size_t size = digits.size() + (negative ? 1 : 0);
    stars_ = size > width_;
    pad_ = stars_ ? 0 : width_ - size;
  }
  std::size_t size() const { return width_; }
  char operator[](std::size_t k) const {
    if (stars_) return '*';
    if (k < pad_) return ' ';
    if (negative_ && k == pad_) return '-';
    return digits_[k - pad_ - (negative_ ? 1 : 0)];
  }
  std::string text() const {
    std::string out(width_, ' ');
    for (std::size_t k = 0; k < width_; ++k) out[k] = (*this)[k];
    return out;
  }

 private:
  std::string_view digits_;
  bool negative_;
  std::size_t width_;
  bool stars_ = false;
  std::size_t pad_ = 0;
};

// The digits of a whole number, the exact way: a double cannot hold every
// long long.
class WholeDigits {
 public:
  explicit WholeDigits(long long value) : negative_(value < 0) {
    unsigned long long magnitude = negative_ ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    do {
      digits_[--first_] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
  }
  Fitted fitted(int width) const {
    return {negative_, std::string_view(digits_.data() + first_, digits_.size() - first_), width};
  }

 private:
  bool negative_;
  // Written from the right; 20 digits hold any unsigned long long.
  std::array<char, 20> digits_{};
  std::size_t first_ = digits_.size();
};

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
  return Fitted(scaled < 0, digits, width).text();
}

std::string NUM_TEXT(long long value, int width) { return WholeDigits(value).fitted(width).text(); }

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
  const WholeDigits digits(value);
  const Fitted t = digits.fitted(placeholders);

  // Each character of the template gives at most one of the result: it is
  // made at its longest once and cut to `size` at the end.
  std::string result(tmpl.size(), ' ');
  std::size_t size = 0;
  std::size_t next = 0;
  for (char c : tmpl) {
    if (c == '9') {
      if (next < t.size()) result[size++] = t[next++];
      continue;
    }
    // A literal after the last digit stands as written, as does any but a comma.
    if (next >= t.size() || c != ',') {
      result[size++] = c;
    } else if (size == 0) {
      result[size++] = ' ';
    } else if (is_digit(result[size - 1])) {
      result[size++] = ',';
    } else if (result[size - 1] == '-') {
      // The sign moves onto the comma so that it stays against the first digit.
      const std::size_t sign = size - 1;
      result[sign] = sign >= 1 ? result[sign - 1] : ' ';
      result[size++] = '-';
    } else {
      result[size] = result[size - 1];
      ++size;
    }
  }
  result.resize(size);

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
