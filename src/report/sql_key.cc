/*
 * Translates an index key expression and its optional FOR condition into SQL terms and a predicate
 * for one table and dialect, or gives the reason it cannot. The text is split into words, the
 * words are parsed into a tree, and the tree is walked: the key as a chain of "+" terms, the
 * condition as a row of .AND. parts. Each stage refuses what it does not know, and a refusal at
 * any stage sets the result's problem. The Translator keeps the first reason it met, and
 * translate_key puts "key: " or "FOR: " before it.
 */
#include "report/sql_key.h"

#include <cctype>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korvide::report::sql {
namespace {

// ---- The expression's words ----------------------------------------------

enum class Tok {
  Name,     // a field, alias or function name, upper case
  Number,   // digits with at most one period
  Text,     // a quoted constant, without its marks
  Logical,  // .T. or .F. (text "T" or "F")
  And,
  Or,
  Not,
  Compare,  // = == <> # != < > <= >=
  Plus,
  Minus,
  Arrow,
  Open,
  Close,
  Comma,
  End,
  Other,  // anything SQL is not given here: $ * / ^ % and the rest
};

// The parser reads the text of names, numbers, constants and comparisons only; for the other kinds
// the kind alone decides.
struct Token {
  Tok kind = Tok::End;
  std::string text;
};

// The cast matters: the <cctype> functions are undefined for a negative char, which a byte from
// 0x80 up is where char is signed.
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Gives either all the words closed by an End, or, at the first character or unclosed constant it
// cannot read, a single Other word and nothing else. No parser rule accepts Other, so one strange
// character refuses the whole expression.
std::vector<Token> words_of(std::string_view text) {
  std::vector<Token> out;
  std::size_t i = 0;
  // `with` must be given in upper case, since only the text's side is raised; ".and." therefore
  // matches ".AND.".
  const auto rest_starts = [&](std::string_view with) {
    if (text.size() - i < with.size()) return false;
    for (std::size_t k = 0; k < with.size(); ++k)
      if (upper(text[i + k]) != with[k]) return false;
    return true;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_') {
      std::string name;
      while (i < text.size() && name_char(text[i])) name += upper(text[i++]);
      out.push_back({Tok::Name, name});
    } else if (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
               (c == '.' && i + 1 < text.size() &&
                std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0)) {
      std::string number;
      bool point = false;
      // A second period ends the number: "1.2.3" becomes "1.2" and ".3", two numbers side by side,
      // which the parser refuses.
      while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) != 0 ||
                                 (text[i] == '.' && !point))) {
        point = point || text[i] == '.';
        number += text[i++];
      }
      out.push_back({Tok::Number, number});
    } else if (c == '\'' || c == '"' || c == '[') {
      const char close = c == '[' ? ']' : c;
      // There is no escape: the first closing mark ends the constant, so a text holding one kind
      // of mark has to be written in another, as in "it's". The letter case inside is kept, unlike
      // that of names.
      const std::size_t end = text.find(close, i + 1);
      if (end == std::string_view::npos) return {{Tok::Other, "unclosed text"}};
      out.push_back({Tok::Text, std::string(text.substr(i + 1, end - i - 1))});
      i = end + 1;
    } else if (rest_starts(".AND.")) {
      out.push_back({Tok::And, ".AND."});
      i += 5;
    } else if (rest_starts(".OR.")) {
      out.push_back({Tok::Or, ".OR."});
      i += 4;
    } else if (rest_starts(".NOT.")) {
      out.push_back({Tok::Not, ".NOT."});
      i += 5;
    } else if (rest_starts(".T.") || rest_starts(".F.")) {
      out.push_back({Tok::Logical, std::string(1, upper(text[i + 1]))});
      // The longer marks are tried before the single characters below. Were "-" or "<" tested
      // first, "->" and "<=" would each fall apart into two words.
      i += 3;
    } else if (rest_starts("->")) {
      out.push_back({Tok::Arrow, "->"});
      i += 2;
    } else if (rest_starts("==") || rest_starts("<>") || rest_starts("!=") || rest_starts("<=") ||
               rest_starts(">=")) {
      out.push_back({Tok::Compare, std::string(text.substr(i, 2))});
      i += 2;
    } else if (c == '=' || c == '#' || c == '<' || c == '>') {
      out.push_back({Tok::Compare, std::string(1, c)});
      ++i;
    } else if (c == '!') {
      out.push_back({Tok::Not, "!"});
      ++i;
    } else if (c == '+' || c == '-' || c == '(' || c == ')' || c == ',') {
      static constexpr std::pair<char, Tok> kSingle[] = {{'+', Tok::Plus},
                                                         {'-', Tok::Minus},
                                                         {'(', Tok::Open},
                                                         {')', Tok::Close},
                                                         {',', Tok::Comma}};
      for (const auto& [mark, kind] : kSingle)
        if (mark == c) out.push_back({kind, std::string(1, c)});
      ++i;
    } else {
      return {{Tok::Other, std::string(1, c)}};
    }
  }
  out.push_back({Tok::End, ""});
  return out;
}

// ---- The expression as a tree ----------------------------------------------

struct Node {
  // The translator indexes parts by kind without checking their number: And, Or, Compare and Plus
  // have two, Not has one, and a Call has one for each argument. The parser builds every node that
  // way, and a new kind has to keep to it.
  enum class Kind { Field, Number, Text, Logical, Call, And, Or, Not, Compare, Plus, Negative };
  Kind kind = Kind::Field;
  std::string text;   // field or function name, constant, or comparison operator
  std::string alias;  // a field's alias, when it has one
  std::vector<Node> parts;
};

// Recursive descent over the words; any word out of place ends it with a
// problem, and the caller translates nothing.
class Parser {
 public:
  explicit Parser(std::vector<Token> words) : words_(std::move(words)) {}

  // Requires that the words are used up. In "A B" or "A - B" the rules stop after A, and without
  // the test for End the rest would be dropped silently and a different key translated.
  std::optional<Node> whole() {
    std::optional<Node> node = disjunction();
    if (!node || peek().kind != Tok::End) return std::nullopt;
    return node;
  }

 private:
  const Token& peek() const { return words_[at_]; }
  // Moves on only when the kind matches, so a failed take leaves the word for the next rule to
  // try.
  bool take(Tok kind) {
    if (peek().kind != kind) return false;
    ++at_;
    return true;
  }
  // Bounds the nesting, so that no stored text can exhaust the stack.
  class Nested {
   public:
    explicit Nested(int& depth) : depth_(depth) { ++depth_; }
    ~Nested() { --depth_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
    // The outermost disjunction counts as level 1, so 63 parentheses one inside another are read
    // and a 64th is refused. Function arguments and .NOT. use up the same levels.
    bool too_deep() const { return depth_ > kDeepest; }

   private:
    static constexpr int kDeepest = 64;
    int& depth_;
  };

  // Reads one level of operators of equal rank and groups them from the left: A+B+C becomes
  // Plus(Plus(A, B), C). `next` is the rule that binds tighter. A word without a right operand
  // fails the whole expression.
  std::optional<Node> joined(Tok word, Node::Kind kind, std::optional<Node> (Parser::*next)()) {
    std::optional<Node> left = (this->*next)();
    while (left && peek().kind == word) {
      ++at_;
      std::optional<Node> right = (this->*next)();
      if (!right) return std::nullopt;
      left = Node{kind, "", "", {std::move(*left), std::move(*right)}};
    }
    return left;
  }
  std::optional<Node> disjunction() {
    const Nested nested(depth_);
    if (nested.too_deep()) return std::nullopt;
    return joined(Tok::Or, Node::Kind::Or, &Parser::conjunction);
  }
  std::optional<Node> conjunction() { return joined(Tok::And, Node::Kind::And, &Parser::negation); }
  std::optional<Node> negation() {
    // .NOT. binds looser than a comparison and tighter than .AND., so ".NOT. A = 1 .AND. B" is
    // Not(A = 1) joined with B. A row of .NOT. words recurses here without passing through
    // disjunction, which is why this rule counts its own nesting.
    if (!take(Tok::Not)) return comparison();
    const Nested nested(depth_);
    if (nested.too_deep()) return std::nullopt;
    std::optional<Node> operand = negation();
    if (!operand) return std::nullopt;
    return Node{Node::Kind::Not, "", "", {std::move(*operand)}};
  }
  std::optional<Node> comparison() {
    std::optional<Node> left = sum();
    // At most one comparison is taken: in A = B = C the second "=" stays unread, and the caller
    // finds it where End or a closing parenthesis should be.
    if (!left || peek().kind != Tok::Compare) return left;
    const std::string op = words_[at_++].text;
    std::optional<Node> right = sum();
    if (!right) return std::nullopt;
    return Node{Node::Kind::Compare, op, "", {std::move(*left), std::move(*right)}};
  }
  // Only "+" is kept: a "-" between terms leaves SQL nothing to say.
  std::optional<Node> sum() { return joined(Tok::Plus, Node::Kind::Plus, &Parser::signed_term); }
  std::optional<Node> signed_term() {
    if (!take(Tok::Minus)) return primary();
    if (peek().kind != Tok::Number) return std::nullopt;
    // A sign is accepted before a number only, and the node keeps the digits without it; "-5" is
    // stored as "5" and compared() writes the sign again. "-QTY" is refused.
    return Node{Node::Kind::Negative, words_[at_++].text, "", {}};
  }
  std::optional<Node> primary() {
    const Token word = peek();
    // The word is consumed whatever it is, even End or a lone Other, so after a failure at_ may
    // stand past the last word. Callers must return on an empty result before they peek again.
    ++at_;
    switch (word.kind) {
      case Tok::Number: return Node{Node::Kind::Number, word.text, "", {}};
      case Tok::Text: return Node{Node::Kind::Text, word.text, "", {}};
      case Tok::Logical: return Node{Node::Kind::Logical, word.text, "", {}};
      case Tok::Open: {
        std::optional<Node> inner = disjunction();
        if (!inner || !take(Tok::Close)) return std::nullopt;
        // Parentheses leave no node behind; the tree's shape carries the grouping, and predicate()
        // writes its own around AND and OR.
        return inner;
      }
      case Tok::Name: return named(word.text);
      default: return std::nullopt;
    }
  }
  // The word after the name decides: CUST->NAME is field NAME with alias CUST, NAME alone is a
  // field without an alias, and NAME( opens a call. DELETED() is a call with no parts, while an
  // empty argument, as in F(A,), is refused.
  std::optional<Node> named(const std::string& name) {
    if (take(Tok::Arrow)) {
      if (peek().kind != Tok::Name) return std::nullopt;
      return Node{Node::Kind::Field, words_[at_++].text, name, {}};
    }
    if (!take(Tok::Open)) return Node{Node::Kind::Field, name, "", {}};
    Node call{Node::Kind::Call, name, "", {}};
    if (take(Tok::Close)) return call;
    do {
      std::optional<Node> argument = disjunction();
      if (!argument) return std::nullopt;
      call.parts.push_back(std::move(*argument));
    } while (take(Tok::Comma));
    if (!take(Tok::Close)) return std::nullopt;
    return call;
  }

  std::vector<Token> words_;
  std::size_t at_ = 0;
  int depth_ = 0;
};

// ---- From the tree to SQL --------------------------------------------------

// A function name as written, in full or cut to four letters or more.
bool is_function(const std::string& written, std::string_view full) {
  // For "SUBSTR" the spellings SUBS, SUBST and SUBSTR match, but SUB does not, nor does a longer
  // name that merely starts with it.
  return written.size() >= std::min<std::size_t>(4, full.size()) && written.size() <= full.size() &&
         full.substr(0, written.size()) == written;
}

bool is_character(char type) { return type == 'C' || type == 'V'; }
// A binary character field is a byte column: no text function applies.
bool is_text(const KeyColumn& column) { return is_character(column.type) && !column.binary; }
bool is_number(const KeyColumn& column) {
  const char type = column.type;
  // Type B counts as a number only with the column's `visual` flag set; without it both STR() and
  // a comparison with a number are refused for that field.
  return type == 'N' || type == 'F' || type == 'I' || type == 'Y' || type == 'O' || type == '+' ||
         (type == 'B' && column.visual);
}

// An alias as a name: a table file's base name may hold bytes a name may
// not ("NTX-CHAR"), which the program that wrote the key wrote as '_'.
std::string as_name(std::string alias) {
  for (char& c : alias)
    if (!name_char(c)) c = '_';
  return alias;
}

// Turns tree nodes into SQL for one table. Whenever a method returns nothing, `problem` holds the
// reason, so callers only pass the empty result on. It keeps a reference to the table, which must
// outlive it and the column pointers it gives.
class Translator {
 public:
  Translator(const KeyTable& table, Dialect dialect) : table_(table), dialect_(dialect) {}

  std::string problem;

  // The column a field node names; none, with the problem, for any other
  // node or a field of another table.
  const KeyColumn* column(const Node& node) {
    if (node.kind == Node::Kind::Call) return fail(node.text + "() where a field was expected");
    if (node.kind != Node::Kind::Field) return fail("an expression where a field was expected");
    // Both aliases are masked, so NTX_CHAR in a key meets a table called "NTX-CHAR". Letter case
    // is not evened out here: the words are upper case, so the table's alias and its columns'
    // field names have to be as well.
    if (!node.alias.empty() && as_name(node.alias) != as_name(table_.alias))
      return fail("it names another table (" + node.alias + ")");
    for (const KeyColumn& candidate : table_.columns)
      if (candidate.field == node.text) return &candidate;
    return fail("the table has no field " + node.text);
  }

  std::string quoted(const KeyColumn& c) const { return identifier(c.name, dialect_); }

  // One term of a key: its SQL, and whether it is the column alone.
  std::optional<std::pair<std::string, bool>> term(const Node& node, bool in_chain) {
    // A key that is one field may be of any type, but in a chain the field must hold characters:
    // QTY alone passes, QTY+PRICE on two numbers does not. STR() and DTOS() below are how a number
    // or a date enters a chain.
    if (node.kind == Node::Kind::Field) {
      const KeyColumn* c = column(node);
      if (!c) return std::nullopt;
      // Between other terms, "+" of numbers or dates is arithmetic.
      if (in_chain && !is_character(c->type)) return no("a \"+\" of fields that are not text");
      return std::pair{quoted(*c), true};
    }
    if (node.kind != Node::Kind::Call) return no("an expression SQL cannot say the same");
    const std::string& f = node.text;
    const std::vector<Node>& args = node.parts;
    if ((is_function(f, "UPPER") || is_function(f, "LOWER")) && args.size() == 1) {
      const KeyColumn* c = text_column(args[0]);
      if (!c) return std::nullopt;
      return std::pair{
          std::string(is_function(f, "UPPER") ? "upper(" : "lower(") + quoted(*c) + ")", false};
    }
    // LEFT(NAME, 5) is written as substr(NAME, 1, 5), with the column quoted for the dialect.
    if (is_function(f, "LEFT") && args.size() == 2) {
      const KeyColumn* c = text_column(args[0]);
      if (!c || !count(args[1])) return std::nullopt;
      return std::pair{"substr(" + quoted(*c) + ", 1, " + args[1].text + ")", false};
    }
    if (is_function(f, "SUBSTR") && (args.size() == 2 || args.size() == 3)) {
      const KeyColumn* c = text_column(args[0]);
      if (!c || !count(args[1]) || (args.size() == 3 && !count(args[2]))) return std::nullopt;
      std::string sql = "substr(" + quoted(*c) + ", " + args[1].text;
      if (args.size() == 3) sql += ", " + args[2].text;
      return std::pair{sql + ")", false};
    }
    if (f == "STR" && !args.empty() && args.size() <= 3) {
      const KeyColumn* c = column(args[0]);
      if (!c) return std::nullopt;
      if (!is_number(*c)) return no("STR() of a field that is not a number");
      for (std::size_t k = 1; k < args.size(); ++k)
        if (!count(args[k])) return std::nullopt;
      // The number itself stands for its text, so this still counts as a plain column: STR(QTY,
      // 5)+CODE gives the two columns QTY and CODE. The length and decimals are checked and then
      // left out of the SQL.
      return std::pair{quoted(*c), true};
    }
    if (f == "DTOS" && args.size() == 1) {
      const KeyColumn* c = column(args[0]);
      if (!c) return std::nullopt;
      if (c->type != 'D') return no("DTOS() of a field that is not a date");
      // DTOS() writes year, month, day, and such text sorts as the dates do, so the bare column
      // gives the same order.
      return std::pair{quoted(*c), true};
    }
    return no(f + "() has no SQL counterpart here");
  }

  // The predicate of a FOR condition (its .NOT. DELETED() parts dropped
  // already by the caller).
  std::optional<std::string> predicate(const Node& node) {
    switch (node.kind) {
      case Node::Kind::And:
      case Node::Kind::Or: {
        const std::optional<std::string> left = predicate(node.parts[0]);
        const std::optional<std::string> right = left ? predicate(node.parts[1]) : std::nullopt;
        if (!right) return std::nullopt;
        // The parentheses keep the tree's grouping wherever the piece ends up. Without them, "A
        // .OR. B" joined to a further part by AND, or put behind NOT, would change its meaning.
        return "(" + *left + (node.kind == Node::Kind::And ? " AND " : " OR ") + *right + ")";
      }
      case Node::Kind::Not: {
        const std::optional<std::string> inner = predicate(node.parts[0]);
        if (!inner) return std::nullopt;
        // No parentheses are needed: AND and OR bring their own, and SQL's NOT, like .NOT. here,
        // takes in a whole comparison.
        return "NOT " + *inner;
      }
      case Node::Kind::Logical: return node.text == "T" ? "TRUE" : "FALSE";
      case Node::Kind::Field: {
        const KeyColumn* c = column(node);
        if (!c) return std::nullopt;
        if (c->type != 'L') return no("a field that is not logical stands alone");
        return quoted(*c);
      }
      case Node::Kind::Compare: return compared(node);
      case Node::Kind::Call: return no(node.text + "() has no SQL counterpart here");
      default: return no("an expression SQL cannot say the same");
    }
  }

 private:
  std::nullptr_t fail(std::string why) {
    // The first reason stays. A lookup deep in a term fails before its callers do, so the most
    // exact message is the one reported.
    if (problem.empty()) problem = std::move(why);
    return nullptr;
  }
  std::nullopt_t no(std::string why) {
    fail(std::move(why));
    return std::nullopt;
  }

  const KeyColumn* text_column(const Node& node) {
    const KeyColumn* c = column(node);
    if (c && !is_text(*c)) return fail("a text function over a field that is not text");
    return c;
  }
  bool count(const Node& node) {
    // Accepts whole numbers from 1 to 99999; "0", "1.5" and "100000" are refused. The limit of
    // five digits is tested before std::stoi, which would throw on a number too large for an int.
    if (node.kind == Node::Kind::Number && node.text.find('.') == std::string::npos &&
        node.text.size() < 6 && std::stoi(node.text) > 0)
      return true;
    fail("a position or length that is not a whole number");
    return false;
  }

  std::optional<std::string> compared(const Node& node) {
    for (const Node& side : node.parts)
      if (side.kind == Node::Kind::Call) return no(side.text + "() has no SQL counterpart here");
    const Node* field = &node.parts[0];
    const Node* constant = &node.parts[1];
    std::string op = node.text;
    // The rest expects the field on the left. With the constant first the sides are swapped and
    // the operator is mirrored: 5 < QTY becomes QTY > 5. Equality and inequality read the same
    // both ways and need no entry in the table.
    if (field->kind != Node::Kind::Field) {
      std::swap(field, constant);
      static constexpr std::pair<std::string_view, std::string_view> kMirror[] = {
          {"<", ">"}, {">", "<"}, {"<=", ">="}, {">=", "<="}};
      for (const auto& [from, to] : kMirror)
        if (op == from) {
          op = to;
          break;
        }
    }
    if (field->kind == Node::Kind::Call) return no(field->text + "() has no SQL counterpart here");
    if (field->kind != Node::Kind::Field) return no("a comparison of no field");
    const KeyColumn* c = column(*field);
    if (!c) return std::nullopt;
    // "==" becomes "=", "#" and "!=" become "<>", and the remaining operators are spelled alike in
    // SQL.
    const std::string sql_op = op == "==" ? "=" : (op == "#" || op == "!=") ? "<>" : op;
    std::string value;
    if (is_text(*c) && constant->kind == Node::Kind::Text) {
      // Text "=" compares only as far as the right side goes (unless the
      // program that reads the index says otherwise); only "==" is the
      // comparison SQL makes.
      if (op != "==") return no("a text comparison other than ==");
      // Each statement of a script stays on its line.
      for (const char b : constant->text)
        if (static_cast<unsigned char>(b) < 0x20 || b == 0x7F)
          return no("a text constant with a control byte");
      value = literal(constant->text);
    } else if (is_number(*c) &&
               (constant->kind == Node::Kind::Number || constant->kind == Node::Kind::Negative)) {
      value = (constant->kind == Node::Kind::Negative ? "-" : "") + constant->text;
    } else if (c->type == 'L' && constant->kind == Node::Kind::Logical &&
               (sql_op == "=" || sql_op == "<>")) {
      value = constant->text == "T" ? "TRUE" : "FALSE";
    } else {
      // Comparisons of two fields, of a date, of a binary field, and of logical values by order
      // all end here.
      return no("a comparison of a field with something other than a constant of its type");
    }
    return quoted(*c) + " " + sql_op + " " + value;
  }

  const KeyTable& table_;
  Dialect dialect_;
};

// Also matches "!DELETED()" and the cut DELE(), as both parse to the same shape. Only a conjunct
// of its own is dropped; under an .OR. the call reaches predicate(), which refuses the condition.
bool is_not_deleted(const Node& node) {
  return node.kind == Node::Kind::Not && node.parts[0].kind == Node::Kind::Call &&
         is_function(node.parts[0].text, "DELETED") && node.parts[0].parts.empty();
}

// The conjuncts of a condition, left to right.
void conjuncts(const Node& node, std::vector<const Node*>& out) {
  if (node.kind == Node::Kind::And) {
    conjuncts(node.parts[0], out);
    conjuncts(node.parts[1], out);
  } else {
    out.push_back(&node);
  }
}

// Lists the terms from left to right, the order in which the key sorts by them. The pointers lead
// into the tree and are good only while it lives.
void chain_terms(const Node& node, std::vector<const Node*>& out) {
  if (node.kind == Node::Kind::Plus) {
    chain_terms(node.parts[0], out);
    chain_terms(node.parts[1], out);
  } else {
    out.push_back(&node);
  }
}

}  // namespace

// A missing condition and one without any words differ: the first means no FOR at all, the second
// does not parse and is reported as a problem.
KeyTranslation translate_key(std::string_view key, const std::optional<std::string>& condition,
                             bool descending, const KeyTable& table, Dialect dialect) {
  KeyTranslation result;
  Translator translator(table, dialect);
  const std::optional<Node> tree = Parser(words_of(key)).whole();
  if (!tree) {
    result.problem = "the key is no expression read here";
    return result;
  }
  std::vector<const Node*> terms;
  chain_terms(*tree, terms);
  bool all_columns = true;
  for (const Node* node : terms) {
    // One term that cannot be said refuses the key, since an index over the remaining terms would
    // order the rows differently; the parts gathered so far are dropped.
    const auto part = translator.term(*node, terms.size() > 1);
    if (!part) {
      result.problem = "key: " + translator.problem;
      result.parts.clear();
      result.columns.clear();
      return result;
    }
    // DESC goes on every part but not into `columns`, which holds bare quoted names.
    result.parts.push_back(part->first + (descending ? " DESC" : ""));
    if (part->second) result.columns.push_back(part->first);
    all_columns = all_columns && part->second;
  }
  // The column list is kept whole or not at all: NAME+UPPER(CITY) gives two parts and no columns,
  // because NAME alone would not describe the key.
  if (!all_columns) result.columns.clear();

  if (condition) {
    const std::optional<Node> where = Parser(words_of(*condition)).whole();
    if (!where) {
      result.problem = "FOR: the condition is no expression read here";
    } else {
      std::vector<const Node*> kept;
      std::vector<const Node*> all;
      conjuncts(*where, all);
      for (const Node* part : all)
        if (!is_not_deleted(*part)) kept.push_back(part);
      std::string sql;
      for (const Node* part : kept) {
        // The translator is shared with the key, but this point is reached only after every key
        // term succeeded, so its problem is still empty and a reason found here belongs to the
        // condition.
        const std::optional<std::string> said = translator.predicate(*part);
        if (!said) {
          result.problem = "FOR: " + translator.problem;
          break;
        }
        sql += (sql.empty() ? "" : " AND ") + *said;
      }
      // With ".NOT. DELETED()" as the whole condition nothing is kept, and the key is translated
      // without a WHERE and without a problem.
      if (result.problem.empty() && !sql.empty()) result.where = sql;
    }
  }
  // A condition that failed leaves the key's parts and columns filled in. They are cleared here so
  // that no caller can build an index over all rows from a key meant for some of them.
  if (!result.translated()) {
    result.parts.clear();
    result.columns.clear();
    result.where.reset();
  }
  return result;
}

}  // namespace korvide::report::sql
