/*
 * Builds the name and key text reported for an index order. reported_order cuts the stored name,
 * then makes the changes the format's flags ask for, each handed to change_ascii as a callback
 * along with the code page. The key rewrite is one left-to-right scan whose branches are tried in
 * a fixed order: quoted part, blanks, logical word, alias period, single character. Each branch
 * moves the index past what it consumed.
 */
#include "table/key_normal.h"

#include <array>

#include "base/ascii.h"
#include "table/index_name.h"
#include "text/ascii_change.h"

namespace korvide::table {
namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

using base::upper_ascii;

// The length of the logical word that keeps its periods when `text` at `at`
// begins one (compared after raising letters), else 0. The word is taken
// whole so that its closing period is not read as an alias period.
std::size_t logical_word_at(std::string_view text, std::size_t at) {
  static constexpr std::array<std::string_view, 5> kWords = {".AND.", ".OR.", ".NOT.", ".T.",
                                                             ".F."};
  for (std::string_view word : kWords) {
    // The caller keeps at below text.size(), so the subtraction cannot wrap; a word longer than
    // the rest is passed over before text[at + i] could run past the end.
    if (text.size() - at < word.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < word.size() && same; ++i)
      same = upper_ascii(text[at + i]) == word[i];
    if (same) return word.size();
  }
  return 0;
}

}  // namespace

std::string normalise_compact_key(std::string_view stored) {
  std::string out;
  out.reserve(stored.size());
  std::size_t i = 0;
  while (i < stored.size()) {
    char c = stored[i];
    if (c == '\'' || c == '"') {
      std::size_t close = stored.find(c, i + 1);
      std::size_t end = close == std::string_view::npos ? stored.size() : close + 1;
      out.append(stored.substr(i, end - i));
      i = end;
    } else if (c == ' ') {
      out.push_back(' ');
      while (i < stored.size() && stored[i] == ' ') ++i;
    } else if (std::size_t word = c == '.' ? logical_word_at(stored, i) : 0; word != 0) {
      for (std::size_t k = 0; k < word; ++k) out.push_back(upper_ascii(stored[i + k]));
      i += word;
    } else if (c == '.' && i + 1 < stored.size() && is_letter(stored[i + 1])) {
      // A period before a digit or at the end of the text falls to the last branch and stays:
      // a.b+.5 becomes A->B+.5.
      out.append("->");
      ++i;
    } else {
      out.push_back(upper_ascii(c));
      ++i;
    }
  }
  return out;
}

ReportedOrder reported_order(const IndexOrder& read, const IndexFormat& format,
                             text::CodePage page) {
  ReportedOrder texts{cut_order_name(read.name), read.key};
  if (format.raised_names) {
    texts.name = text::change_ascii(texts.name, page,
                                    [](std::string_view name) { return upper_ascii(name); });
  }
  if (format.normalised_keys) {
    texts.key = text::change_ascii(texts.key, page,
                                   [](std::string_view key) { return normalise_compact_key(key); });
  }
  return texts;
}

}  // namespace korvide::table
