// DAO's SQL, read by recursive descent (statements, clauses) and by
// precedence levels (expressions). Keywords are case-insensitive names; a
// [bracketed name] is never a keyword. The grammar, in EBNF ({} repeats,
// [] is optional, | separates choices, "..." are keywords or symbols):
//
//   statement    = [ "PARAMETERS" paramDecl { "," paramDecl } ";" ] body [ ";" ] END
//   paramDecl    = name typeName
//   body         = query | insert | update | delete
//                | createTable | createIndex | alterTable | drop
//
//   query        = select { "UNION" [ "ALL" ] select } [ orderBy ]
//   select       = "SELECT" [ "ALL" | "DISTINCT" | "DISTINCTROW" ] [ "TOP" integer [ "PERCENT" ] ]
//                  selectItem { "," selectItem } [ "INTO" name ]
//                  [ "FROM" fromItem { "," fromItem } ] [ "WHERE" expr ]
//                  [ "GROUP" "BY" expr { "," expr } ] [ "HAVING" expr ]
//   selectItem   = "*" | name "." "*" | expr [ "AS" name ]
//   orderBy      = "ORDER" "BY" expr [ "ASC" | "DESC" ] { "," expr [ "ASC" | "DESC" ] }
//   fromItem     = tableItem { joinKind "JOIN" tableItem "ON" expr }
//   tableItem    = name [ [ "AS" ] name ] | "(" query ")" [ [ "AS" ] name ] | "(" fromItem ")"
//   joinKind     = "INNER" | "LEFT" [ "OUTER" ] | "RIGHT" [ "OUTER" ]
//
//   insert       = "INSERT" "INTO" name [ "(" name { "," name } ")" ]
//                  ( "VALUES" "(" expr { "," expr } ")" | query )
//   update       = "UPDATE" fromItem "SET" column "=" expr { "," column "=" expr } [ "WHERE" expr ]
//   delete       = "DELETE" [ "*" | name "." "*" ] "FROM" fromItem [ "WHERE" expr ]
//
//   createTable  = "CREATE" "TABLE" name "(" tableElement { "," tableElement } ")"
//   tableElement = name typeName [ "NOT" "NULL" ] { fieldConstraint } | tableConstraint
//   typeName     = typeWord [ "(" integer ")" ]       (TEXT(n), LONG, COUNTER, DATETIME, ... ; TypeOf)
//   fieldConstraint = [ "CONSTRAINT" name ] ( "PRIMARY" "KEY" | "UNIQUE" | "NOT" "NULL"
//                                           | "REFERENCES" name [ "(" names ")" ] { refAction } )
//   tableConstraint = [ "CONSTRAINT" name ] ( "PRIMARY" "KEY" "(" names ")" | "UNIQUE" "(" names ")"
//                                           | "NOT" "NULL" "(" names ")"
//                                           | "FOREIGN" "KEY" "(" names ")" "REFERENCES" name [ "(" names ")" ]
//                                             { refAction } )
//   refAction    = "ON" ( "UPDATE" | "DELETE" ) ( "CASCADE" | "SET" "NULL" | "NO" "ACTION" )
//   createIndex  = "CREATE" [ "UNIQUE" ] "INDEX" name "ON" name "(" name [ "ASC" | "DESC" ] { "," ... } ")"
//                  [ "WITH" ( "PRIMARY" | "DISALLOW" "NULL" | "IGNORE" "NULL" ) ]
//   alterTable   = "ALTER" "TABLE" name ( "ADD" [ "COLUMN" ] tableElement | "ADD" tableConstraint
//                | "DROP" [ "COLUMN" ] name | "DROP" "CONSTRAINT" name )
//   drop         = "DROP" "TABLE" name | "DROP" "INDEX" name "ON" name
//
//   expr         = imp
//   imp          = eqv { "IMP" eqv }          (the lowest level; each below binds tighter)
//   eqv          = xor { "EQV" xor }
//   xor          = or { "XOR" or }
//   or           = and { "OR" and }
//   and          = not { "AND" not }
//   not          = "NOT" not | comparison
//   comparison   = concat { compareOp ( concat | ( "ANY" | "SOME" | "ALL" ) "(" query ")" )
//                         | [ "NOT" ] "LIKE" concat
//                         | [ "NOT" ] "BETWEEN" concat "AND" concat
//                         | [ "NOT" ] "IN" "(" ( query | expr { "," expr } ) ")"
//                         | "IS" [ "NOT" ] "NULL" }
//   compareOp    = "=" | "<>" | "<" | "<=" | ">" | ">="
//   concat       = additive { "&" additive }
//   additive     = mod { ( "+" | "-" ) mod }
//   mod          = intDivide { "MOD" intDivide }
//   intDivide    = multiply { "\" multiply }
//   multiply     = unary { ( "*" | "/" ) unary }
//   unary        = ( "-" | "+" ) unary | power
//   power        = primary { "^" ( ( "-" | "+" ) power-operand | primary ) }
//   primary      = number | text | #date# | "TRUE" | "FALSE" | "YES" | "NO" | "NULL"
//                | "EXISTS" "(" query ")" | "(" query ")" | "(" expr ")"
//                | word "(" [ "*" | expr { "," expr } ] ")"        (a function: a name, or
//                                                                     the keyword LEFT, RIGHT or ASC)
//                | name [ ( "." | "!" ) name ]                      (a field, or a parameter)
//   name         = word that is not a keyword | [bracketed name]
#include "engine/sql/Parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "engine/sql/Lexer.h"
#include "engine/storage/Errors.h"
#include "engine/storage/Schema.h"
#include "platform/dao/DaoConstants.h"

namespace engine::sql {
namespace {

// DAO's numbers for the clause at fault.
constexpr unsigned kErrInvalidStatement = 3129;
constexpr unsigned kErrDeleteSyntax = 3130;
constexpr unsigned kErrFromSyntax = 3131;
constexpr unsigned kErrGroupBySyntax = 3132;
constexpr unsigned kErrHavingSyntax = 3133;
constexpr unsigned kErrInsertSyntax = 3134;
constexpr unsigned kErrJoinSyntax = 3135;
constexpr unsigned kErrMissingSemicolon = 3137;
constexpr unsigned kErrOrderBySyntax = 3138;
constexpr unsigned kErrParametersSyntax = 3139;
constexpr unsigned kErrSelectSyntax = 3141;
constexpr unsigned kErrAfterEnd = 3142;
constexpr unsigned kErrUpdateSyntax = 3144;
constexpr unsigned kErrWhereSyntax = 3145;
constexpr unsigned kErrConstraintSyntax = 3289;
constexpr unsigned kErrCreateTableSyntax = 3290;
constexpr unsigned kErrCreateIndexSyntax = 3291;
constexpr unsigned kErrFieldDefinitionSyntax = 3292;
constexpr unsigned kErrAlterTableSyntax = 3293;
constexpr unsigned kErrDropSyntax = 3295;

// b must already be upper case, because only a's letters are folded: SameWord("select", "SELECT")
// is true, but SameWord("SELECT", "select") is false. Every caller here passes an upper-case b.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[i]) return false;
  }
  return true;
}

// One entry of kTypeNames; counter marks the words (COUNTER, AUTOINCREMENT) that also make the
// field auto-incrementing.
struct TypeName {
  std::string_view word;
  std::int16_t type;
  bool counter;
};

// DAO's type names and their synonyms.
constexpr std::array<TypeName, 47> kTypeNames = {{
    {"BIT", dao::dbBoolean, false},          {"LOGICAL", dao::dbBoolean, false},
    {"LOGICAL1", dao::dbBoolean, false},     {"YESNO", dao::dbBoolean, false},
    {"BOOLEAN", dao::dbBoolean, false},      {"BYTE", dao::dbByte, false},
    {"INTEGER1", dao::dbByte, false},        {"TINYINT", dao::dbByte, false},
    {"SHORT", dao::dbInteger, false},        {"SMALLINT", dao::dbInteger, false},
    {"INTEGER2", dao::dbInteger, false},     {"LONG", dao::dbLong, false},
    {"INT", dao::dbLong, false},             {"INTEGER", dao::dbLong, false},
    {"INTEGER4", dao::dbLong, false},        {"COUNTER", dao::dbLong, true},
    {"AUTOINCREMENT", dao::dbLong, true},    {"MONEY", dao::dbCurrency, false},
    {"CURRENCY", dao::dbCurrency, false},    {"SINGLE", dao::dbSingle, false},
    {"REAL", dao::dbSingle, false},          {"FLOAT4", dao::dbSingle, false},
    {"IEEESINGLE", dao::dbSingle, false},    {"DOUBLE", dao::dbDouble, false},
    {"FLOAT", dao::dbDouble, false},         {"FLOAT8", dao::dbDouble, false},
    {"IEEEDOUBLE", dao::dbDouble, false},    {"NUMBER", dao::dbDouble, false},
    {"NUMERIC", dao::dbDouble, false},       {"DATETIME", dao::dbDate, false},
    {"DATE", dao::dbDate, false},            {"TIME", dao::dbDate, false},
    {"TIMESTAMP", dao::dbDate, false},       {"TEXT", dao::dbText, false},
    {"CHAR", dao::dbText, false},            {"VARCHAR", dao::dbText, false},
    {"STRING", dao::dbText, false},          {"ALPHANUMERIC", dao::dbText, false},
    {"LONGTEXT", dao::dbMemo, false},        {"MEMO", dao::dbMemo, false},
    {"NOTE", dao::dbMemo, false},            {"LONGCHAR", dao::dbMemo, false},
    {"LONGBINARY", dao::dbLongBinary, false}, {"OLEOBJECT", dao::dbLongBinary, false},
    {"GENERAL", dao::dbLongBinary, false},   {"BINARY", dao::dbBinary, false},
    {"GUID", dao::dbGUID, false},
}};

// The size TEXT and BINARY get without (n), and also the largest size ReadType accepts.
constexpr std::int32_t kDefaultTextSize = 255;

// A binary operator and its level: the lower the level, the looser it
// binds. Logical levels: Imp 0, Eqv 1, Xor 2, Or 3, And 4 (Not and the
// comparisons sit below And and above them all); arithmetic levels: & 0,
// + - 1, Mod 2, \ 3, * / 4.
struct BinaryOperator {
  Op op = Op::None;
  int level = -1;
};

// Only a reserved Name can be a logical operator, so [And] in brackets is a field and not And.
BinaryOperator LogicalOperator(const Token& token) {
  if (token.kind != TokenKind::Name || !token.reserved) return {};
  if (SameWord(token.text, "AND")) return {Op::And, 4};
  if (SameWord(token.text, "OR")) return {Op::Or, 3};
  if (SameWord(token.text, "XOR")) return {Op::Xor, 2};
  if (SameWord(token.text, "EQV")) return {Op::Eqv, 1};
  if (SameWord(token.text, "IMP")) return {Op::Imp, 0};
  return {};
}

BinaryOperator ArithmeticOperator(const Token& token) {
  // MOD is the one word among these operators. ^ is handled in ParseUnary and comparisons in
  // TakeComparison, so a two-character symbol such as <> gives None here.
  if (token.kind == TokenKind::Name) return token.reserved && SameWord(token.text, "MOD") ? BinaryOperator{Op::Mod, 2} : BinaryOperator{};
  if (token.kind != TokenKind::Symbol || token.text.size() != 1) return {};
  switch (token.text[0]) {
    case '&': return {Op::Concat, 0};
    case '+': return {Op::Add, 1};
    case '-': return {Op::Subtract, 1};
    case '\\': return {Op::IntDivide, 3};
    case '*': return {Op::Multiply, 4};
    case '/': return {Op::Divide, 4};
    default: return {};
  }
}

// Deep nesting is refused before the stack runs out.
constexpr int kMaxDepth = 200;

class Parser {
 public:
  // The whole text is tokenized up front, so lexical errors throw before any parsing; implied
  // stays empty except for validation rules.
  explicit Parser(std::string_view sql, std::string implied = {})
      : sql_(sql), tokens_(Tokenize(sql)), implied_(std::move(implied)) {}

  Statement ParseStatement() {
    Statement statement;
    // Declarations come first, each name must differ from those before it, and the list must end
    // with ';'.
    if (TakeWord("PARAMETERS")) {
      do {
        ParameterDecl declaration;
        declaration.name = ReadName(kErrParametersSyntax, "a parameter's name");
        ReadType(kErrParametersSyntax, &declaration.type, &declaration.size, nullptr);
        for (const ParameterDecl& other : statement.parameters)
          if (SameName(other.name, declaration.name)) Fail(kErrParametersSyntax, "the parameter is declared twice");
        statement.parameters.push_back(std::move(declaration));
      } while (TakeSymbol(","));
      if (!TakeSymbol(";")) Fail(kErrMissingSemicolon, "PARAMETERS declarations end with ';'");
      // Set only now, so bare names in the body that match a declaration become Parameter
      // expressions; it points into the statement being built.
      parameters_ = &statement.parameters;
    }
    // SELECT is only tested, not taken, because ParseSelect reads it itself.
    if (IsWord("SELECT")) {
      statement.body = ParseQuery();
    } else if (TakeWord("INSERT")) {
      statement.body = ParseInsert();
    } else if (TakeWord("UPDATE")) {
      statement.body = ParseUpdate();
    } else if (TakeWord("DELETE")) {
      statement.body = ParseDelete();
    } else if (TakeWord("CREATE")) {
      if (TakeWord("TABLE")) {
        statement.body = ParseCreateTable();
      } else {
        // Anything else after CREATE comes here, and ParseCreateIndex requires [UNIQUE] INDEX or
        // throws 3129.
        statement.body = ParseCreateIndex();
      }
    } else if (TakeWord("ALTER")) {
      statement.body = ParseAlterTable();
    } else if (TakeWord("DROP")) {
      statement.body = ParseDrop();
    } else {
      Fail(kErrInvalidStatement, "expected DELETE, INSERT, PROCEDURE, SELECT, or UPDATE");
    }
    // One trailing ';' is allowed, and any token before End then fails with 3142.
    TakeSymbol(";");
    if (Current().kind != TokenKind::End) Fail(kErrAfterEnd, "text after the statement's end");
    return statement;
  }

  // An expression alone, to the end of the text.
  ExprPtr ParseCondition() {
    ExprPtr expr = ParseExpression(dao::errQueryExpression);
    // A condition must use all of the text: in a b, the b is left unread and fails as a missing
    // operator.
    if (Current().kind != TokenKind::End) FailExpression("missing operator");
    return expr;
  }

 private:
  // ----- tokens
  const Token& Current() const { return tokens_[at_]; }
  // Lookahead is clamped to the End token, so Next() at the end of the text gives End instead of
  // going out of range.
  const Token& Next() const { return tokens_[std::min(at_ + 1, tokens_.size() - 1)]; }
  // Never moves past End, so Current() always refers to a real token.
  void Advance() {
    if (at_ + 1 < tokens_.size()) ++at_;
  }
  bool IsWord(std::string_view word) const {
    // Matches a Name whatever its reserved flag, so a non-reserved word such as YES still matches;
    // a bracketed name never does.
    return Current().kind == TokenKind::Name && SameWord(Current().text, word);
  }
  bool TakeWord(std::string_view word) {
    if (!IsWord(word)) return false;
    Advance();
    return true;
  }
  void ExpectWord(std::string_view word, unsigned number) {
    if (!TakeWord(word)) Fail(number, "expected " + std::string(word));
  }
  bool IsSymbol(std::string_view symbol) const {
    return Current().kind == TokenKind::Symbol && Current().text == symbol;
  }
  bool TakeSymbol(std::string_view symbol) {
    if (!IsSymbol(symbol)) return false;
    Advance();
    return true;
  }
  void ExpectSymbol(std::string_view symbol, unsigned number) {
    if (!TakeSymbol(symbol)) Fail(number, "expected '" + std::string(symbol) + "'");
  }
  bool IsName() const {
    // A reserved word is a name only in brackets: [Order] is a name, Order is not.
    return Current().kind == TokenKind::BracketName ||
           (Current().kind == TokenKind::Name && !Current().reserved);
  }
  std::string ReadName(unsigned number, std::string_view what) {
    if (!IsName()) Fail(number, "expected " + std::string(what));
    std::string name = Current().text;
    Advance();
    return name;
  }

  // ----- errors
  std::string Near() const {
    const Token& token = Current();
    if (token.kind == TokenKind::End) return "at the end of the statement";
    // Shows the current token's text, cut to 40 characters, with its 1-based position.
    return "at character " + std::to_string(token.position + 1) + " ('" +
           std::string(sql_.substr(token.position, std::min<std::size_t>(token.end - token.position, 40))) + "')";
  }
  [[noreturn]] void Fail(unsigned number, const std::string& what) const {
    // Inside an expression DAO names the expression.
    if (expressionDepth_ > 0 && number == dao::errQueryExpression) {
      // Quotes the expression from its first token to the end of the current one, cut to 200
      // characters; the max keeps end from falling before the start.
      const std::size_t end = std::max(Current().end, expressionStart_);
      const std::string expression(sql_.substr(expressionStart_, std::min<std::size_t>(end - expressionStart_, 200)));
      throw DaoException(number, "Syntax error (" + what + ") in query expression '" + expression + "' " + Near());
    }
    throw DaoException(number, what + " " + Near());
  }
  [[noreturn]] void FailExpression(const std::string& what) const { Fail(dao::errQueryExpression, what); }

  // ----- types
  // typeName: the DAO type and size; counter (may be null) says COUNTER.
  void ReadType(unsigned number, std::int16_t* type, std::int32_t* size, bool* counter) {
    if (Current().kind != TokenKind::Name) Fail(number, "expected a type name");
    const auto found = std::find_if(kTypeNames.begin(), kTypeNames.end(),
                                    [&](const TypeName& t) { return SameWord(Current().text, t.word); });
    // An unknown type word throws DAO's invalid-field-type error instead of the clause's number.
    if (found == kTypeNames.end()) throw DaoException(dao::errInvalidFieldType, "'" + Current().text + "' " + Near());
    Advance();
    *type = found->type;
    *size = 0;
    if (counter != nullptr) *counter = found->counter;
    // TEXT and BINARY default to 255, and every other type has size 0.
    if (*type == dao::dbText || *type == dao::dbBinary) *size = kDefaultTextSize;
    if (TakeSymbol("(")) {
      // Only TEXT and BINARY take a size, and it must be a number: LONG(4) and TEXT(x) fail.
      if (Current().kind != TokenKind::Number || (*type != dao::dbText && *type != dao::dbBinary))
        Fail(number, "a size is given to text and binary types alone, as a whole number");
      int value = 0;
      const std::string& text = Current().text;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      // The whole token must convert to an integer from 1 to 255. TEXT(50) gives 50, TEXT(1.5)
      // stops at the '.', and TEXT(300) is out of range.
      if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kDefaultTextSize)
        Fail(number, "a size from 1 to 255");
      *size = value;
      Advance();
      ExpectSymbol(")", number);
    }
  }

  // ----- queries
  std::unique_ptr<Query> ParseQuery() {
    // Each query level counts toward kMaxDepth, so deeply nested sub-queries are refused too.
    Deeper depth(this);
    // queryDepth_ is 1 only while the statement's own first SELECT is read, which lets it alone
    // take INTO; union members and sub-queries see 2 or more.
    ++queryDepth_;
    auto query = std::make_unique<Query>();
    query->first = ParseSelect();
    // A SELECT with INTO can't be followed by UNION.
    if (!query->first.into.empty() && IsWord("UNION")) Fail(kErrSelectSyntax, "INTO in a UNION");
    ++queryDepth_;  // the UNION's other selects make no table
    while (TakeWord("UNION")) {
      Query::Union part;
      // ALL is stored for each member, so SELECT ... UNION ALL SELECT ... UNION SELECT ... keeps
      // each choice separately.
      part.all = TakeWord("ALL");
      if (!IsWord("SELECT")) Fail(kErrSelectSyntax, "expected SELECT after UNION");
      part.select = ParseSelect();
      query->unions.push_back(std::move(part));
    }
    // ORDER BY is read after every UNION member, so it belongs to the whole query and not to its
    // last select.
    if (TakeWord("ORDER")) {
      ExpectWord("BY", kErrOrderBySyntax);
      do {
        OrderItem item;
        item.expr = ParseExpression(kErrOrderBySyntax);
        if (TakeWord("DESC")) {
          item.descending = true;
        } else {
          TakeWord("ASC");
        }
        query->orderBy.push_back(std::move(item));
      } while (TakeSymbol(","));
    }
    // Undoes both increments, which restores the level of any enclosing query.
    queryDepth_ -= 2;
    return query;
  }

  Select ParseSelect() {
    ExpectWord("SELECT", kErrSelectSyntax);
    Select select;
    // DISTINCTROW is tested before DISTINCT; ALL, the default, is read and dropped.
    if (TakeWord("DISTINCTROW")) {
      select.quantifier = Quantifier::DistinctRow;
    } else if (TakeWord("DISTINCT")) {
      select.quantifier = Quantifier::Distinct;
    } else {
      TakeWord("ALL");
    }
    if (TakeWord("TOP")) {
      // TOP takes digits only, at most nine, so the value fits a 32-bit integer: TOP 10 passes,
      // while TOP 1.5 and TOP 1e3 fail. The text is kept as written.
      if (Current().kind != TokenKind::Number ||
          Current().text.find_first_not_of("0123456789") != std::string::npos || Current().text.size() > 9)
        Fail(kErrSelectSyntax, "TOP takes a whole number");
      select.top = Top{Current().text, false};
      Advance();
      select.top->percent = TakeWord("PERCENT");
    }
    do {
      SelectItem item;
      if (TakeSymbol("*")) {
        item.star = true;
      } else if ((Current().kind == TokenKind::Name || Current().kind == TokenKind::BracketName) &&
                 Next().kind == TokenKind::Symbol && Next().text == "." &&
                 tokens_[std::min(at_ + 2, tokens_.size() - 1)].kind == TokenKind::Symbol &&
                 tokens_[std::min(at_ + 2, tokens_.size() - 1)].text == "*") {
        // t.* and [t].* need three tokens of lookahead (a name, '.', '*'); the name is read and
        // the two symbols are skipped.
        item.star = true;
        item.starTable = ReadName(kErrSelectSyntax, "a table's name before .*");
        Advance();
        Advance();
      } else {
        // FROM where an item belongs means the list is empty (SELECT FROM t) or ends in a comma,
        // and this case gets its own message.
        if (IsWord("FROM")) Fail(kErrSelectSyntax, "the select list is empty or ends with ','");
        item.expr = ParseExpression(kErrSelectSyntax);
        if (TakeWord("AS")) item.alias = ReadName(kErrSelectSyntax, "an alias after AS");
      }
      select.items.push_back(std::move(item));
    } while (TakeSymbol(","));
    if (IsWord("INTO")) {
      // Only the statement's own SELECT makes a table.
      if (queryDepth_ != 1) Fail(kErrSelectSyntax, "INTO in a sub-query or a UNION");
      Advance();
      select.into = ReadName(kErrSelectSyntax, "a table's name after INTO");
    }
    // The clauses are read only in this order: INTO, FROM, WHERE, GROUP BY, HAVING. A WHERE after
    // GROUP BY is not read here.
    if (TakeWord("FROM")) {
      do {
        select.from.push_back(ParseFromItem(kErrFromSyntax));
      } while (TakeSymbol(","));
    }
    if (TakeWord("WHERE")) select.where = ParseExpression(kErrWhereSyntax);
    if (TakeWord("GROUP")) {
      ExpectWord("BY", kErrGroupBySyntax);
      do {
        select.groupBy.push_back(ParseExpression(kErrGroupBySyntax));
      } while (TakeSymbol(","));
    }
    if (TakeWord("HAVING")) select.having = ParseExpression(kErrHavingSyntax);
    return select;
  }

  // Joins nest to the left: a INNER JOIN b ON x LEFT JOIN c ON y gives Join(Join(a, b), c).
  TableRef ParseFromItem(unsigned number) {
    Deeper depth(this);
    TableRef left = ParseTableItem(number);
    while (true) {
      JoinKind kind;
      if (TakeWord("INNER")) {
        kind = JoinKind::Inner;
      } else if (TakeWord("LEFT")) {
        kind = JoinKind::Left;
        TakeWord("OUTER");
      } else if (TakeWord("RIGHT")) {
        kind = JoinKind::Right;
        TakeWord("OUTER");
      } else if (IsWord("JOIN")) {
        Fail(kErrJoinSyntax, "JOIN needs INNER, LEFT or RIGHT");
      } else {
        return left;
      }
      ExpectWord("JOIN", kErrJoinSyntax);
      TableRef join;
      join.kind = TableRef::Kind::Join;
      join.join = kind;
      join.left = std::make_unique<TableRef>(std::move(left));
      join.right = std::make_unique<TableRef>(ParseTableItem(kErrJoinSyntax));
      ExpectWord("ON", kErrJoinSyntax);
      join.on = ParseExpression(kErrJoinSyntax);
      left = std::move(join);
    }
  }

  TableRef ParseTableItem(unsigned number) {
    TableRef item;
    if (TakeSymbol("(")) {
      // A '(' followed by SELECT is a derived table with an optional alias; any other '(' holds a
      // nested from-item, such as a parenthesized join.
      if (IsWord("SELECT")) {
        item.kind = TableRef::Kind::Subquery;
        item.query = ParseQuery();
        ExpectSymbol(")", number);
        // The alias may follow without AS. A keyword is not a name, so in FROM t WHERE ... the
        // WHERE is never taken as an alias.
        if (TakeWord("AS") || IsName()) item.alias = ReadName(number, "an alias");
        return item;
      }
      item = ParseFromItem(number);
      ExpectSymbol(")", kErrJoinSyntax);
      return item;
    }
    item.name = ReadName(number, "a table's name");
    if (TakeWord("AS") || IsName()) item.alias = ReadName(number, "an alias");
    return item;
  }

  // ----- action queries
  InsertStatement ParseInsert() {
    ExpectWord("INTO", kErrInsertSyntax);
    InsertStatement insert;
    insert.table = ReadName(kErrInsertSyntax, "a table's name");
    if (TakeSymbol("(")) {
      do {
        insert.columns.push_back(ReadName(kErrInsertSyntax, "a field's name"));
      } while (TakeSymbol(","));
      ExpectSymbol(")", kErrInsertSyntax);
    }
    if (TakeWord("VALUES")) {
      ExpectSymbol("(", kErrInsertSyntax);
      do {
        insert.values.push_back(ParseExpression(kErrInsertSyntax));
      } while (TakeSymbol(","));
      ExpectSymbol(")", kErrInsertSyntax);
      // The counts are compared only when fields are listed: INSERT INTO t (a, b) VALUES (1)
      // fails, while INSERT INTO t VALUES (1) passes here.
      if (!insert.columns.empty() && insert.columns.size() != insert.values.size())
        Fail(kErrInsertSyntax, "as many values as fields");
    } else if (IsWord("SELECT")) {
      ++queryDepth_;  // its rows go to the table: its SELECT makes none
      insert.query = ParseQuery();
      --queryDepth_;
    } else {
      Fail(kErrInsertSyntax, "expected VALUES or SELECT");
    }
    return insert;
  }

  UpdateStatement ParseUpdate() {
    UpdateStatement update;
    // The target is a full from-item, so UPDATE may name a join.
    update.target = ParseFromItem(kErrUpdateSyntax);
    ExpectWord("SET", kErrUpdateSyntax);
    do {
      Assignment assignment;
      assignment.column = ReadName(kErrUpdateSyntax, "a field's name");
      // t.col and t!col both split into a table and a field.
      if (TakeSymbol(".") || TakeSymbol("!")) {
        assignment.table = std::move(assignment.column);
        assignment.column = ReadName(kErrUpdateSyntax, "a field's name");
      }
      ExpectSymbol("=", kErrUpdateSyntax);
      assignment.value = ParseExpression(kErrUpdateSyntax);
      update.assignments.push_back(std::move(assignment));
    } while (TakeSymbol(","));
    if (TakeWord("WHERE")) update.where = ParseExpression(kErrWhereSyntax);
    return update;
  }

  DeleteStatement ParseDelete() {
    DeleteStatement deletion;
    // Three forms: DELETE FROM, DELETE * FROM and DELETE t.* FROM; the '*' is consumed by the test
    // itself.
    if (!TakeSymbol("*") && !IsWord("FROM")) {
      deletion.starTable = ReadName(kErrDeleteSyntax, "FROM, '*' or a table's name and '.*'");
      ExpectSymbol(".", kErrDeleteSyntax);
      ExpectSymbol("*", kErrDeleteSyntax);
    }
    ExpectWord("FROM", kErrDeleteSyntax);
    deletion.from = ParseFromItem(kErrFromSyntax);
    if (TakeWord("WHERE")) deletion.where = ParseExpression(kErrWhereSyntax);
    return deletion;
  }

  // ----- definitions
  std::vector<std::string> ReadNameList(unsigned number) {
    std::vector<std::string> names;
    ExpectSymbol("(", number);
    do {
      names.push_back(ReadName(number, "a field's name"));
    } while (TakeSymbol(","));
    ExpectSymbol(")", number);
    return names;
  }

  // A constraint after CONSTRAINT name, or one of PRIMARY/UNIQUE/NOT/
  // REFERENCES/FOREIGN; of a field when field is true (no name list).
  bool TryConstraint(bool field, Constraint* constraint) {
    // Returns false, consuming nothing, when no constraint starts here, which ends ParseColumn's
    // loop. After CONSTRAINT name, a missing kind is an error instead.
    const bool named = TakeWord("CONSTRAINT");
    if (named) constraint->name = ReadName(kErrConstraintSyntax, "a constraint's name");
    if (TakeWord("PRIMARY")) {
      ExpectWord("KEY", kErrConstraintSyntax);
      constraint->kind = Constraint::Kind::PrimaryKey;
    } else if (TakeWord("UNIQUE")) {
      constraint->kind = Constraint::Kind::Unique;
    } else if (IsWord("NOT") && Next().kind == TokenKind::Name && SameWord(Next().text, "NULL")) {
      Advance();
      Advance();
      constraint->kind = Constraint::Kind::NotNull;
    } else if (field && TakeWord("REFERENCES")) {
      constraint->kind = Constraint::Kind::ForeignKey;
      ReadReference(constraint);
      return true;
    } else if (!field && TakeWord("FOREIGN")) {
      ExpectWord("KEY", kErrConstraintSyntax);
      constraint->kind = Constraint::Kind::ForeignKey;
      constraint->columns = ReadNameList(kErrConstraintSyntax);
      ExpectWord("REFERENCES", kErrConstraintSyntax);
      ReadReference(constraint);
      return true;
    } else {
      if (named) Fail(kErrConstraintSyntax, "expected PRIMARY KEY, UNIQUE, NOT NULL, REFERENCES or FOREIGN KEY");
      return false;
    }
    // Table-level PRIMARY KEY, UNIQUE and NOT NULL list their fields, while a field's constraint
    // covers that field alone.
    if (!field) constraint->columns = ReadNameList(kErrConstraintSyntax);
    return true;
  }

  // The parent after REFERENCES: its table, its fields, what changes to it do.
  void ReadReference(Constraint* constraint) {
    constraint->refTable = ReadName(kErrConstraintSyntax, "a table's name");
    // The parent's field list is optional.
    if (IsSymbol("(")) constraint->refColumns = ReadNameList(kErrConstraintSyntax);
    // Any number of ON clauses may follow, and a second ON UPDATE overwrites the first.
    while (TakeWord("ON")) {
      Constraint::Action* action = nullptr;
      if (TakeWord("UPDATE")) {
        action = &constraint->onUpdate;
      } else if (TakeWord("DELETE")) {
        action = &constraint->onDelete;
      } else {
        Fail(kErrConstraintSyntax, "expected UPDATE or DELETE after ON");
      }
      if (TakeWord("CASCADE")) {
        *action = Constraint::Action::Cascade;
      } else if (TakeWord("SET")) {
        ExpectWord("NULL", kErrConstraintSyntax);
        *action = Constraint::Action::SetNull;
      } else if (TakeWord("NO")) {
        ExpectWord("ACTION", kErrConstraintSyntax);
        *action = Constraint::Action::NoAction;
      } else {
        Fail(kErrConstraintSyntax, "expected CASCADE, SET NULL or NO ACTION");
      }
    }
  }

  bool StartsTableConstraint() const {
    return IsWord("CONSTRAINT") || IsWord("PRIMARY") || IsWord("UNIQUE") || IsWord("FOREIGN");
  }

  ColumnDef ParseColumn(unsigned number) {
    ColumnDef column;
    column.field.name = ReadName(number, "a field's name");
    bool counter = false;
    ReadType(kErrFieldDefinitionSyntax, &column.field.type, &column.field.size, &counter);
    // COUNTER and AUTOINCREMENT add the auto-increment attribute to the field.
    if (counter) column.field.attributes |= dao::dbAutoIncrField;
    Constraint constraint;
    while (TryConstraint(true, &constraint)) {
      // A field's NOT NULL both sets required and stays in the constraint list.
      if (constraint.kind == Constraint::Kind::NotNull) column.field.required = true;
      column.constraints.push_back(std::move(constraint));
      // Reset, so a name or columns from the previous constraint don't carry into the next.
      constraint = Constraint{};
    }
    return column;
  }

  CreateTableStatement ParseCreateTable() {
    CreateTableStatement create;
    create.table = ReadName(kErrCreateTableSyntax, "a table's name");
    ExpectSymbol("(", kErrCreateTableSyntax);
    do {
      if (StartsTableConstraint()) {
        Constraint constraint;
        TryConstraint(false, &constraint);
        create.constraints.push_back(std::move(constraint));
      } else {
        create.columns.push_back(ParseColumn(kErrCreateTableSyntax));
      }
    } while (TakeSymbol(","));
    ExpectSymbol(")", kErrCreateTableSyntax);
    // Constraints alone don't make a table; at least one field is required.
    if (create.columns.empty()) Fail(kErrCreateTableSyntax, "a table needs a field");
    return create;
  }

  CreateIndexStatement ParseCreateIndex() {
    CreateIndexStatement create;
    create.index.unique = TakeWord("UNIQUE");
    // CREATE followed by neither TABLE nor INDEX fails with 3129, the same number as an unknown
    // statement.
    if (!TakeWord("INDEX")) Fail(kErrInvalidStatement, "expected TABLE or [UNIQUE] INDEX after CREATE");
    create.index.name = ReadName(kErrCreateIndexSyntax, "an index's name");
    ExpectWord("ON", kErrCreateIndexSyntax);
    create.table = ReadName(kErrCreateIndexSyntax, "a table's name");
    ExpectSymbol("(", kErrCreateIndexSyntax);
    do {
      IndexFieldDef field;
      field.name = ReadName(kErrCreateIndexSyntax, "a field's name");
      if (TakeWord("DESC")) {
        field.descending = true;
      } else {
        TakeWord("ASC");
      }
      create.index.fields.push_back(std::move(field));
    } while (TakeSymbol(","));
    ExpectSymbol(")", kErrCreateIndexSyntax);
    if (TakeWord("WITH")) {
      // WITH PRIMARY implies unique and required as well. Only one WITH option is read.
      if (TakeWord("PRIMARY")) {
        create.index.primary = true;
        create.index.unique = true;
        create.index.required = true;
      } else if (TakeWord("DISALLOW")) {
        ExpectWord("NULL", kErrCreateIndexSyntax);
        create.index.required = true;
      } else if (TakeWord("IGNORE")) {
        ExpectWord("NULL", kErrCreateIndexSyntax);
        create.index.ignoreNulls = true;
      } else {
        Fail(kErrCreateIndexSyntax, "expected PRIMARY, DISALLOW NULL or IGNORE NULL after WITH");
      }
    }
    return create;
  }

  AlterTableStatement ParseAlterTable() {
    ExpectWord("TABLE", kErrAlterTableSyntax);
    AlterTableStatement alter;
    alter.table = ReadName(kErrAlterTableSyntax, "a table's name");
    if (TakeWord("ADD")) {
      // ADD COLUMN always adds a field. Without COLUMN, CONSTRAINT, PRIMARY, UNIQUE or FOREIGN
      // starts a constraint, and anything else starts a field.
      if (TakeWord("COLUMN") || !StartsTableConstraint()) {
        alter.action = AlterTableStatement::Action::AddColumn;
        alter.column = ParseColumn(kErrAlterTableSyntax);
      } else {
        alter.action = AlterTableStatement::Action::AddConstraint;
        TryConstraint(false, &alter.constraint);
      }
    } else if (TakeWord("DROP")) {
      if (TakeWord("CONSTRAINT")) {
        alter.action = AlterTableStatement::Action::DropConstraint;
      } else {
        // COLUMN is optional, so DROP x and DROP COLUMN x both drop a field.
        TakeWord("COLUMN");
        alter.action = AlterTableStatement::Action::DropColumn;
      }
      alter.name = ReadName(kErrAlterTableSyntax, "a name to drop");
    } else {
      Fail(kErrAlterTableSyntax, "expected ADD or DROP");
    }
    return alter;
  }

  DropStatement ParseDrop() {
    DropStatement drop;
    if (TakeWord("TABLE")) {
      drop.name = ReadName(kErrDropSyntax, "a table's name");
    } else if (TakeWord("INDEX")) {
      drop.index = true;
      drop.name = ReadName(kErrDropSyntax, "an index's name");
      ExpectWord("ON", kErrDropSyntax);
      drop.table = ReadName(kErrDropSyntax, "a table's name");
    } else {
      Fail(kErrDropSyntax, "expected TABLE or INDEX after DROP");
    }
    return drop;
  }

  // ----- expressions
  struct Deeper {
    // Counts every nested call that holds one, and the destructor undoes it on return and while
    // unwinding. In a condition parsed alone, 1 costs five levels (ParseLogical, ParseNot,
    // ParseArithmetic, ParseUnary, ParsePrimary), and each '(' around it adds five more. So 39
    // nested parentheses reach exactly 200, and a 40th fails.
    explicit Deeper(Parser* parser) : parser_(parser) {
      if (++parser_->depth_ > kMaxDepth) parser_->Fail(dao::errQueryExpression, "the expression is too complex");
    }
    ~Deeper() { --parser_->depth_; }
    Deeper(const Deeper&) = delete;
    Deeper& operator=(const Deeper&) = delete;
    Parser* parser_;
  };

  // An expression of a clause: 3075 when it is malformed, the clause's
  // number when nothing of an expression is there.
  ExprPtr ParseExpression(unsigned clause) {
    // Nothing can start an expression at End, or at a symbol other than '(', '-' or '+' (or a
    // comparison in a rule). That case is reported with the clause's number, so WHERE ) gives 3145
    // and not 3075.
    if (Current().kind == TokenKind::End || (Current().kind == TokenKind::Symbol && Current().text != "(" &&
                                             Current().text != "-" && Current().text != "+" &&
                                             !ImpliedOperandFollows()))
      Fail(clause, "expected an expression");
    const std::size_t savedStart = expressionStart_;
    // Only the outermost expression records its start, so a Fail deep inside quotes the whole
    // clause expression; the saved start comes back when the depth returns to 0.
    if (expressionDepth_++ == 0) expressionStart_ = Current().position;
    ExprPtr expr = ParseLogical(0);
    // A name, value or '(' right after an expression lacks an operator.
    const TokenKind next = Current().kind;
    // Reserved words are not flagged, because a clause word such as FROM or ORDER may follow an
    // expression.
    if (next == TokenKind::Number || next == TokenKind::Text || next == TokenKind::Date ||
        next == TokenKind::BracketName || IsSymbol("(") || (next == TokenKind::Name && !Current().reserved))
      FailExpression("missing operator");
    if (--expressionDepth_ == 0) expressionStart_ = savedStart;
    return expr;
  }

  ExprPtr Make(ExprKind kind, std::size_t position) {
    auto expr = std::make_unique<Expr>();
    expr->kind = kind;
    expr->position = position;
    return expr;
  }
  ExprPtr MakeBinary(Op op, ExprPtr left, ExprPtr right) {
    // A binary node takes its left operand's position.
    ExprPtr expr = Make(ExprKind::Binary, left->position);
    expr->op = op;
    expr->args.push_back(std::move(left));
    expr->args.push_back(std::move(right));
    return expr;
  }

  // Operators of minLevel and above, each level left to right.
  ExprPtr ParseLogical(int minLevel) {
    Deeper depth(this);
    ExprPtr left = ParseNot();
    while (true) {
      const BinaryOperator found = LogicalOperator(Current());
      if (found.op == Op::None || found.level < minLevel) return left;
      Advance();
      // The right side is read one level above the operator, so equal operators associate to the
      // left and tighter ones nest: a OR b AND c OR d becomes (a OR (b AND c)) OR d.
      left = MakeBinary(found.op, std::move(left), ParseLogical(found.level + 1));
    }
  }

  ExprPtr ParseNot() {
    Deeper depth(this);
    // NOT sits above the comparisons, so NOT a = b is NOT (a = b); NOT NOT x simply recurses.
    if (IsWord("NOT")) {
      ExprPtr expr = Make(ExprKind::Unary, Current().position);
      Advance();
      expr->op = Op::Not;
      expr->args.push_back(ParseNot());
      return expr;
    }
    return ParseComparison();
  }

  Op TakeComparison() {
    static constexpr std::array<std::pair<std::string_view, Op>, 6> kComparisons = {{
        {"=", Op::Equal}, {"<>", Op::NotEqual}, {"<", Op::Less},
        {"<=", Op::LessEqual}, {">", Op::Greater}, {">=", Op::GreaterEqual},
    }};
    // Compares exact symbol text; the lexer has already made <>, <= and >= single tokens.
    if (Current().kind != TokenKind::Symbol) return Op::None;
    for (const auto& [text, op] : kComparisons) {
      if (Current().text == text) {
        Advance();
        return op;
      }
    }
    return Op::None;
  }

  // A comparison of a validation rule may leave its left operand out: the
  // rule's field (">0 And <1000", "Like 'A*'", "Is Not Null").
  bool ImpliedOperandFollows() const {
    // Never true outside a validation rule, so ordinary SQL can't leave an operand out.
    if (implied_.empty()) return false;
    if (Current().kind == TokenKind::Symbol) {
      const std::string_view text = Current().text;
      return text == "=" || text == "<>" || text == "<" || text == "<=" || text == ">" || text == ">=";
    }
    return IsWord("LIKE") || IsWord("BETWEEN") || IsWord("IN") || IsWord("IS");
  }

  ExprPtr ParseComparison() {
    ExprPtr left;
    // The rule's field becomes the left operand. ParseRule(">0 And <1000", "Qty") gives (Qty > 0)
    // And (Qty < 1000), because And reads its right side through ParseNot and so comes back here.
    if (ImpliedOperandFollows()) {
      left = Make(ExprKind::Column, Current().position);
      left->name = implied_;
    } else {
      left = ParseArithmetic(0);
    }
    // Comparisons chain left to right, so a = b = c is (a = b) = c.
    while (true) {
      const std::size_t position = Current().position;
      if (const Op op = TakeComparison(); op != Op::None) {
        if (IsWord("ANY") || IsWord("SOME") || IsWord("ALL")) {
          ExprPtr expr = Make(ExprKind::Quantified, position);
          expr->op = op;
          // boolean marks ALL; ANY and SOME both leave it false.
          expr->boolean = IsWord("ALL");
          Advance();
          ExpectSymbol("(", dao::errQueryExpression);
          if (!IsWord("SELECT")) FailExpression("ANY, SOME and ALL take a sub-query");
          expr->query = ParseQuery();
          ExpectSymbol(")", dao::errQueryExpression);
          expr->args.push_back(std::move(left));
          left = std::move(expr);
        } else {
          left = MakeBinary(op, std::move(left), ParseArithmetic(0));
        }
        continue;
      }
      // The rest begin with a keyword.
      if (Current().kind != TokenKind::Name || !Current().reserved) return left;
      if (TakeWord("IS")) {
        ExprPtr expr = Make(ExprKind::IsNull, position);
        expr->negated = TakeWord("NOT");
        if (!TakeWord("NULL")) FailExpression("Is takes Null or Not Null");
        expr->args.push_back(std::move(left));
        left = std::move(expr);
        continue;
      }
      bool negated = false;
      // NOT is taken only when LIKE, BETWEEN or IN follows it, so a NOT before anything else stays
      // for the caller.
      if (IsWord("NOT") && Next().kind == TokenKind::Name &&
          (SameWord(Next().text, "LIKE") || SameWord(Next().text, "BETWEEN") || SameWord(Next().text, "IN"))) {
        Advance();
        negated = true;
      }
      if (TakeWord("LIKE")) {
        ExprPtr expr = Make(ExprKind::Like, position);
        expr->negated = negated;
        expr->args.push_back(std::move(left));
        expr->args.push_back(ParseArithmetic(0));
        left = std::move(expr);
      } else if (TakeWord("BETWEEN")) {
        ExprPtr expr = Make(ExprKind::Between, position);
        expr->negated = negated;
        expr->args.push_back(std::move(left));
        // Both bounds are read at the arithmetic level, which stops at AND, so x BETWEEN 1 AND 2
        // keeps its AND instead of losing it to a logical And.
        expr->args.push_back(ParseArithmetic(0));
        if (!TakeWord("AND")) FailExpression("Between without And");
        expr->args.push_back(ParseArithmetic(0));
        left = std::move(expr);
      } else if (TakeWord("IN")) {
        if (!TakeSymbol("(")) FailExpression("In without ()");
        ExprPtr expr;
        if (IsWord("SELECT")) {
          expr = Make(ExprKind::InQuery, position);
          expr->query = ParseQuery();
          expr->args.push_back(std::move(left));
        } else {
          expr = Make(ExprKind::InList, position);
          expr->args.push_back(std::move(left));
          do {
            // List items are full expressions, read from the lowest level.
            expr->args.push_back(ParseLogical(0));
          } while (TakeSymbol(","));
        }
        expr->negated = negated;
        if (!TakeSymbol(")")) FailExpression("missing ')'");
        left = std::move(expr);
      } else {
        return left;
      }
    }
  }

  ExprPtr ParseArithmetic(int minLevel) {
    Deeper depth(this);
    ExprPtr left = ParseUnary();
    while (true) {
      const BinaryOperator found = ArithmeticOperator(Current());
      if (found.op == Op::None || found.level < minLevel) return left;
      Advance();
      // As in ParseLogical: a + b * c & d becomes (a + (b * c)) & d, with & binding loosest.
      left = MakeBinary(found.op, std::move(left), ParseArithmetic(found.level + 1));
    }
  }

  ExprPtr ParseUnary() {
    Deeper depth(this);
    // A sign binds looser than ^, so -2^2 is -(2^2), which is -4.
    if (IsSymbol("-") || IsSymbol("+")) {
      ExprPtr expr = Make(ExprKind::Unary, Current().position);
      expr->op = IsSymbol("-") ? Op::Negate : Op::Plus;
      Advance();
      expr->args.push_back(ParseUnary());
      return expr;
    }
    ExprPtr left = ParsePrimary();
    while (TakeSymbol("^")) left = MakeBinary(Op::Power, std::move(left), ParsePowerOperand());
    return left;
  }

  // The right operand of ^ may carry its own signs, so 2^-1 reads as 2^(-1).
  ExprPtr ParsePowerOperand() {
    Deeper depth(this);
    if (IsSymbol("-") || IsSymbol("+")) {
      ExprPtr expr = Make(ExprKind::Unary, Current().position);
      expr->op = IsSymbol("-") ? Op::Negate : Op::Plus;
      Advance();
      expr->args.push_back(ParsePowerOperand());
      return expr;
    }
    return ParsePrimary();
  }

  bool IsDeclaredParameter(std::string_view name) const {
    // Without PARAMETERS, every bare name is a field.
    if (parameters_ == nullptr) return false;
    return std::any_of(parameters_->begin(), parameters_->end(),
                       [&](const ParameterDecl& p) { return SameName(p.name, name); });
  }

  ExprPtr ParsePrimary() {
    Deeper depth(this);
    const Token& token = Current();
    const std::size_t position = token.position;
    switch (token.kind) {
      case TokenKind::Number: {
        ExprPtr expr = Make(ExprKind::Number, position);
        expr->text = token.text;
        Advance();
        return expr;
      }
      case TokenKind::Text: {
        ExprPtr expr = Make(ExprKind::Text, position);
        expr->text = token.text;
        Advance();
        return expr;
      }
      case TokenKind::Date: {
        ExprPtr expr = Make(ExprKind::Date, position);
        expr->number = token.date;
        Advance();
        return expr;
      }
      case TokenKind::Symbol: {
        // A symbol other than '(' where an operand belongs, as in a + * b, fails as a missing
        // operand.
        if (!TakeSymbol("(")) FailExpression("missing operand");
        ExprPtr expr;
        if (IsWord("SELECT")) {
          expr = Make(ExprKind::Subquery, position);
          expr->query = ParseQuery();
        } else {
          expr = ParseLogical(0);
        }
        if (!TakeSymbol(")")) FailExpression("missing ')'");
        return expr;
      }
      // FailExpression throws, so End never falls through to the code below.
      case TokenKind::End: FailExpression("missing operand");
      case TokenKind::Name:
      case TokenKind::BracketName: break;
    }
    if (token.kind == TokenKind::Name) {
      // Only an unbracketed word is a literal: Yes and No read as True and False, while [Yes] is a
      // field.
      if (TakeWord("TRUE") || TakeWord("YES")) {
        ExprPtr expr = Make(ExprKind::Boolean, position);
        expr->boolean = true;
        return expr;
      }
      if (TakeWord("FALSE") || TakeWord("NO")) return Make(ExprKind::Boolean, position);
      if (TakeWord("NULL")) return Make(ExprKind::Null, position);
      if (TakeWord("EXISTS")) {
        ExprPtr expr = Make(ExprKind::Exists, position);
        if (!TakeSymbol("(") || !IsWord("SELECT")) FailExpression("Exists takes a sub-query");
        expr->query = ParseQuery();
        if (!TakeSymbol(")")) FailExpression("missing ')'");
        return expr;
      }
      // A word followed by '(' is a function call. LEFT, RIGHT and ASC are keywords that also name
      // functions, so they are let through.
      if (Next().kind == TokenKind::Symbol && Next().text == "(" &&
          (!token.reserved || SameWord(token.text, "LEFT") || SameWord(token.text, "RIGHT") ||
           SameWord(token.text, "ASC"))) {
        ExprPtr expr = Make(ExprKind::Function, position);
        expr->name = token.text;
        Advance();
        Advance();
        // Count(*) sets star, and Now() ends with no arguments.
        if (TakeSymbol("*")) {
          expr->star = true;
        } else if (!IsSymbol(")")) {
          do {
            expr->args.push_back(ParseLogical(0));
          } while (TakeSymbol(","));
        }
        if (!TakeSymbol(")")) FailExpression("missing ')' or ','");
        return expr;
      }
      // Any other keyword can't be an operand.
      if (token.reserved) FailExpression("missing operator");
    }
    ExprPtr expr = Make(ExprKind::Column, position);
    expr->name = token.text;
    Advance();
    // Orders.Qty and Orders!Qty both give table Orders and field Qty; only an unqualified name can
    // be a declared parameter.
    if (TakeSymbol(".") || TakeSymbol("!")) {
      if (!IsName()) FailExpression("expected a field's name after '.'");
      expr->table = std::move(expr->name);
      expr->name = Current().text;
      Advance();
    } else if (IsDeclaredParameter(expr->name)) {
      expr->kind = ExprKind::Parameter;
    }
    return expr;
  }

  // A view of the caller's text, used for error messages, so the text must outlive the Parser.
  std::string_view sql_;
  std::vector<Token> tokens_;
  // Index of the current token; Advance keeps it at or before End.
  std::size_t at_ = 0;
  // Nesting counted by Deeper against kMaxDepth.
  int depth_ = 0;
  // How many expressions are open inside one another; while it is above 0, Fail quotes the
  // outermost one.
  int expressionDepth_ = 0;
  int queryDepth_ = 0;  // 1: the statement's own query
  std::size_t expressionStart_ = 0;
  // Null unless PARAMETERS was read; otherwise it points into the Statement that ParseStatement is
  // building.
  const std::vector<ParameterDecl>* parameters_ = nullptr;
  std::string implied_;  // a validation rule's field
};

}  // namespace

// A fresh Parser for each call. The temporary lives until the statement is returned, so sql_ stays
// valid for it.
Statement Parse(std::string_view sql) { return Parser(sql).ParseStatement(); }

// No PARAMETERS and no implied field, so every bare name is a column, and the text must hold one
// expression and nothing else.
ExprPtr ParseCondition(std::string_view text) { return Parser(text).ParseCondition(); }

// field becomes the left operand of any comparison that starts without one.
ExprPtr ParseRule(std::string_view text, std::string_view field) {
  return Parser(text, std::string(field)).ParseCondition();
}

}  // namespace engine::sql
