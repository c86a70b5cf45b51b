/*
 * Pins down the script language from raw text to computed value: tokens, expression trees,
 * statement readings, error texts and results, together with the Unicode classes and the power
 * function. Much of it is tables of input and expected text. Parsed statements and tokens are
 * turned into strings, so that a whole tree is compared at once. The tests share constants but no
 * changing state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "describe.hpp"
#include "evaluator.hpp"
#include "lines.hpp"
#include "statement.hpp"
#include "tokenizer.hpp"
#include "unicode.hpp"

namespace solver {
namespace {

using testing::describe;

struct LineCase {
    const char* line;
    const char* reading;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the script line for a
// parameter instead of the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.line; }

class StatementLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(StatementLine, ReadsAsExpected) {
    EXPECT_EQ(describe(parseScriptLine(GetParam().line)), GetParam().reading) << GetParam().line;
}

// Text after a complete expression is dropped in several rows: y = a b reads as y = a, and 1e-7
// reads as 1 because the number ends before the e. A leading minus becomes a subtraction from 0
// and binds tighter than a following power, so -2 ** 2 is (0 - 2) ** 2. Powers group to the right,
// subtraction to the left. After the dominio keyword everything up to the bracket is names, hence
// the name "A in". Empty names between commas are kept, but a last comma before the bracket is
// ignored in that form.
INSTANTIATE_TEST_SUITE_P(
    Readings, StatementLine,
    ::testing::Values(
        LineCase{"Final: Nota >= 4", "constraint [Final] Nota >= 4"},
        LineCase{"a::b >= 1", "constraint a >= 1"},
        LineCase{"x+1: y >= 2", "constraint (x + 1) >= 2"},
        LineCase{"Nota = 0.3 * P + 0.7 * E", "assign Nota = ((0.3 * P) + (0.7 * E))"},
        LineCase{"Nota == 4", "constraint Nota == 4"},
        LineCase{"Nota >= 4", "constraint Nota >= 4"},
        LineCase{"Nota <= 7", "constraint Nota <= 7"},
        LineCase{"Nota > 4", "constraint Nota > 4"},
        LineCase{"Nota < 4", "constraint Nota < 4"},
        LineCase{"Nota != 4", "unparseable"},
        LineCase{"x = a > b", "unparseable"},
        LineCase{"2x = 5", "unparseable"},
        LineCase{"x =", "unparseable"},
        LineCase{"x = y;", "unparseable"},
        LineCase{"a;b: x >= 1", "constraint [a;b] x >= 1"},
        LineCase{"Final:", "unparseable"},
        LineCase{"dominio A, B", "unparseable"},
        LineCase{"A, B in [0, 10]", "domain <A> <B> 0 10"},
        LineCase{"dominio A, B, [0, 10]", "domain <A> <B> 0 10"},
        LineCase{"dominio A in [0, 10]", "domain <A in> 0 10"},
        LineCase{"A in[0,10]", "unparseable"},
        LineCase{"A in [0, 10, 20]", "unparseable"},
        LineCase{"A in [0 10]", "unparseable"},
        LineCase{"A in (0, 10)", "unparseable"},
        LineCase{"A in [1e1, inf]", "domain <A> 10 inf"},
        LineCase{"DOMINIOS X [0, 1]", "domain <X> 0 1"},
        LineCase{"Dominio X,Y [.5, 5.]", "domain <X> <Y> 0.5 5"},
        LineCase{"dominio A,,B [0, 1]", "domain <A> <> <B> 0 1"},
        LineCase{"A,,B in [0, 1]", "domain <A> <> <B> 0 1"},
        LineCase{"A, in [0, 1]", "domain <A> <> 0 1"},
        LineCase{"dominio A [-Infinity, NaN]", "domain <A> -inf nan"},
        LineCase{"dominio A [1e, 2]", "unparseable"},
        LineCase{"dominio A [0x10, 2]", "unparseable"},
        LineCase{"dominio A [1 000, 2]", "unparseable"},
        LineCase{"Parcial: dominio A [0, 1]", "domain <A> 0 1"},
        LineCase{"x = 1e-7", "assign x = 1"},
        LineCase{"x = 1.2.3 + .5", "assign x = (0 + 0.5)"},
        LineCase{"a <= b <= c", "unparseable"},
        LineCase{"Presentacion: P = prom(Parcial1, Parcial2)", "assign [Presentacion] P = prom(Parcial1, Parcial2)"},
        LineCase{"y = -2 ** 2", "assign y = ((0 - 2) ** 2)"},
        LineCase{"y = 2 ** -1", "assign y = (2 ** (0 - 1))"},
        LineCase{"y = 2 ** 3 ** 2", "assign y = (2 ** (3 ** 2))"},
        LineCase{"y = a - b - c", "assign y = ((a - b) - c)"},
        LineCase{"y = - -3", "unparseable"},
        LineCase{"y = +3", "unparseable"},
        LineCase{"y = a b", "assign y = a"},
        LineCase{"y = x ^ 2", "assign y = x"},
        LineCase{"y = (a + b))", "assign y = paren((a + b))"},
        LineCase{"y = (a + b", "unparseable"},
        LineCase{"y = f()", "assign y = f()"},
        LineCase{"x² = 2", "assign x² = 2"},
        LineCase{"Aprobación: Ñota >= 4", "constraint [Aprobación] Ñota >= 4"},
        LineCase{"_x = 1", "assign _x = 1"},
        LineCase{"x == y == z", "unparseable"},
        LineCase{"// not a comment here >= 1", "unparseable"},
        LineCase{"N = a // b", "unparseable"}));

// The depth limit lies between 50 and 150 levels. Parentheses, powers and calls each nest in their
// own way, so each is driven past the limit on its own.
TEST(StatementLine, DeepNestingIsUnparseable) {
    const std::string shallow = std::string(50, '(') + "x" + std::string(50, ')') + " >= 1";
    EXPECT_EQ(describe(parseScriptLine(shallow)).substr(0, 10), "constraint");
    const std::string deep = std::string(150, '(') + "x" + std::string(150, ')') + " >= 1";
    EXPECT_EQ(describe(parseScriptLine(deep)), "unparseable");
    std::string powers = "y = 2";
    // Powers group to the right, so each further ** adds one level: 2 ** (2 ** (2 ...)).
    for (int i = 0; i < 150; ++i) powers += " ** 2";
    EXPECT_EQ(describe(parseScriptLine(powers)), "unparseable");
    std::string calls = "y = ";
    for (int i = 0; i < 150; ++i) calls += "max(";
    calls += "1" + std::string(150, ')');
    EXPECT_EQ(describe(parseScriptLine(calls)), "unparseable");
}

// The length limit lies between the two lines built here. Each step adds 4 characters to the first
// one, so the loops stop at 9001 and 12001, and the comparison adds 5 more. A sum is a flat chain,
// so it is the length and not the depth that rejects the second line.
TEST(StatementLine, OverlongLineIsUnparseable) {
    std::string longSum = "x";
    while (longSum.size() < 9000) longSum += " + x";
    EXPECT_NE(describe(parseScriptLine(longSum + " >= 1")), "unparseable");
    while (longSum.size() < 12000) longSum += " + x";
    EXPECT_EQ(describe(parseScriptLine(longSum + " >= 1")), "unparseable");
}

// Both sides come back without the spaces around the operator. A single = is no comparison, != is
// not taken for ==, and an operator with nothing to its left gives no split.
TEST(SplitConstraint, TriesOperatorsInOrder) {
    const auto split = splitConstraint("a >= b");
    ASSERT_TRUE(split);
    EXPECT_EQ(split->left, "a");
    EXPECT_EQ(split->op, CompareOp::Ge);
    EXPECT_EQ(split->right, "b");
    EXPECT_FALSE(splitConstraint("a = b"));
    EXPECT_FALSE(splitConstraint(">= b"));
    EXPECT_FALSE(splitConstraint("a != b"));
}

TEST(ReadLines, NumbersEveryLineAndSkipsBlankAndComments) {
    const auto lines = readLines("a >= 1\r\n\r\n  // note\r\n\tb >= 2  \n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, 1u);
    EXPECT_EQ(lines[0].text, "a >= 1");
    EXPECT_EQ(lines[1].number, 4u);
    EXPECT_EQ(lines[1].text, "b >= 2");
    EXPECT_TRUE(readLines("").empty());
    EXPECT_EQ(readLines("\n\nx\n")[0].number, 3u);
    // A lone carriage return inside a line is kept (it is trimmed as whitespace at the end).
    EXPECT_EQ(readLines("x\r\ry\n")[0].text, "x\r\ry");
    // A no-break space is whitespace.
    EXPECT_EQ(readLines("\xC2\xA0x >= 1\xC2\xA0")[0].text, "x >= 1");
}

// Two-character operators are read whole, while a lone =, !, ^, %, a square bracket or a dot gives
// no token. That is why Number(3) directly follows Colon.
TEST(Tokenizer, KindsAndSkippedCharacters) {
    const auto tokens = tokenizeExpression("a1 >= .5 ** (b,c): = ! ^ % [ ] . 3");
    std::string kinds;
    for (const auto& token : tokens) kinds += describeToken(token) + " ";
    EXPECT_EQ(kinds, "Id(a1) Op(>=) Number(0.5) Op(**) LParen Id(b) Comma Id(c) RParen Colon Number(3) Eof ");
    // Numbers have no exponent form: 1e5 gives a number first and then the identifier e5.
    EXPECT_EQ(describeToken(tokenizeExpression("1e5")[1]), "Id(e5)");
}

struct ParseErrorCase {
    const char* text;
    const char* error;
};

void PrintTo(const ParseErrorCase& c, std::ostream* os) { *os << c.text; }

class ParseError : public ::testing::TestWithParam<ParseErrorCase> {};

// The parser returns either a tree or an error text. The check of the alternative must come first
// and must stop the test, because std::get throws on the wrong one.
TEST_P(ParseError, CarriesItsText) {
    const auto parsed = parseExpression(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_EQ(std::get<std::string>(parsed), GetParam().error);
}

// There are two kinds of error: a token that cannot start an operand, and a missing closing
// parenthesis. Both name the offending token in the form describeToken gives. In "- -3" the first
// minus is accepted as a sign and the second one is then refused as an operand.
INSTANTIATE_TEST_SUITE_P(Texts, ParseError,
                         ::testing::Values(ParseErrorCase{"", "Token inesperado: Eof"},
                                           ParseErrorCase{"* 2", "Token inesperado: Op(*)"},
                                           ParseErrorCase{"(a", "Se esperaba ')', se encontró 'Eof'"},
                                           ParseErrorCase{"f(a b", "Se esperaba ')', se encontró 'Id(b)'"},
                                           ParseErrorCase{"- -3", "Token inesperado: Op(-)"},
                                           ParseErrorCase{", x", "Token inesperado: Comma"}));

// Both constants also serve the power tests at the end of the file, so they must stay above them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// expected holds a double when the text has a value and a string when evaluation must fail with
// that message.
struct EvalCase {
    const char* text;
    std::variant<double, std::string> expected;
};

void PrintTo(const EvalCase& c, std::ostream* os) { *os << c.text; }

class Evaluation : public ::testing::TestWithParam<EvalCase> {};

TEST_P(Evaluation, GivesValueOrError) {
    // z is left out on purpose of this environment, so the rows that use it provoke the
    // undefined-variable error. n carries not-a-number into the functions.
    const Environment environment{{"x", 2.0}, {"y", -1.0}, {"n", kNaN}};
    const auto parsed = parseExpression(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<Expr>(parsed)) << GetParam().text;
    const auto result = evaluateExpr(std::get<Expr>(parsed), environment);
    const auto& expected = GetParam().expected;
    if (std::holds_alternative<std::string>(expected)) {
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << GetParam().text;
        EXPECT_EQ(std::get<std::string>(result), std::get<std::string>(expected));
    } else {
        // The error text in the message is read only when the assertion fails, so std::get does
        // not throw for a good result.
        ASSERT_TRUE(std::holds_alternative<double>(result)) << GetParam().text << ": " << std::get<std::string>(result);
        const double want = std::get<double>(expected);
        // Not-a-number is unequal even to itself, so EXPECT_EQ could not confirm it.
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(std::get<double>(result))) << GetParam().text;
        } else {
            // Exact equality also works for the infinite results, where a difference against a
            // tolerance would be not-a-number.
            EXPECT_EQ(std::get<double>(result), want) << GetParam().text;
        }
    }
}

// Not-a-number arguments are passed over by min, max and cada, so min(n, 3) is 3 and min(n, n)
// stays at infinity, but they spoil prom. Errors show the order of evaluation. Arguments come
// before the function lookup, so foo(z) reports z and foo(x) reports foo. The left operand comes
// first, so 1 / 0 + z reports the division. 0 * -1 is negative zero and still counts as a zero
// divisor.
INSTANTIATE_TEST_SUITE_P(
    Values, Evaluation,
    ::testing::Values(
        EvalCase{"-2 ** 2", 4.0}, EvalCase{"2 ** -1", 0.5}, EvalCase{"2 * -3", -6.0}, EvalCase{"2 - -3", 5.0},
        EvalCase{"2 ** 3 ** 2", 512.0}, EvalCase{"1 + 2 * 3", 7.0}, EvalCase{"(1 + 2) * 3", 9.0},
        EvalCase{"8 / 2 / 2", 2.0}, EvalCase{"1.2.3", 0.0}, EvalCase{".5", 0.5}, EvalCase{"x", 2.0},
        EvalCase{"prom(1, 2, 3, x)", 2.0}, EvalCase{"cada(4, x, 3)", 2.0}, EvalCase{"min(4, y)", -1.0},
        EvalCase{"max(4, x, 7)", 7.0}, EvalCase{"escalon(0)", 1.0}, EvalCase{"escalon(y, 5)", 0.0},
        EvalCase{"escalon(n)", 0.0}, EvalCase{"min(n, n)", kInf}, EvalCase{"max(n)", -kInf},
        EvalCase{"cada(n)", kInf}, EvalCase{"min(n, 3)", 3.0}, EvalCase{"prom(n, 1)", kNaN},
        EvalCase{"(-8) ** (1 / 3)", kNaN}, EvalCase{"prom()", std::string("prom() requiere argumentos")},
        EvalCase{"cada()", std::string("cada() requiere argumentos")},
        EvalCase{"min()", std::string("min() requiere argumentos")},
        EvalCase{"max()", std::string("max() requiere argumentos")},
        EvalCase{"escalon()", std::string("escalon() requiere un argumento")},
        EvalCase{"foo(z)", std::string("Variable no definida: 'z'")},
        EvalCase{"foo(x)", std::string("Función no implementada: 'foo'")},
        EvalCase{"Prom(x)", std::string("Función no implementada: 'Prom'")},
        EvalCase{"3 / 0", std::string("División por cero")},
        EvalCase{"3 / (0 * -1)", std::string("División por cero")},
        EvalCase{"z / 0", std::string("Variable no definida: 'z'")},
        EvalCase{"1 / 0 + z", std::string("División por cero")},
        EvalCase{"max(1 / 0, z)", std::string("División por cero")},
        EvalCase{"X", std::string("Variable no definida: 'X'")}));

// The chain has 2001 terms, far more than the nesting levels a statement may have, so the depth
// limit must not count the terms of a flat sum. With x = 1 the result is 2001.
TEST(Evaluation, LongFlatChainNeedsNoRecursion) {
    std::string sum = "x";
    for (int i = 0; i < 2000; ++i) sum += " + x";
    const auto parsed = parseExpression(sum);
    ASSERT_TRUE(std::holds_alternative<Expr>(parsed));
    EXPECT_EQ(std::get<double>(evaluateExpr(std::get<Expr>(parsed), {{"x", 1.0}})), 2001.0);
}

}  // namespace
}  // namespace solver

namespace solver {
namespace {

// The classes overlap: U+2160 is both alphabetic and numeric.
TEST(Unicode, ClassesFromTheGeneratedTables) {
    EXPECT_TRUE(unicode::isWhiteSpace(U' '));
    EXPECT_TRUE(unicode::isWhiteSpace(U'\u00A0'));
    EXPECT_TRUE(unicode::isWhiteSpace(U'\u3000'));
    EXPECT_TRUE(unicode::isWhiteSpace(U'\u0085'));
    EXPECT_FALSE(unicode::isWhiteSpace(U'\u200B'));  // zero width space is not White_Space
    EXPECT_TRUE(unicode::isAlphabetic(U'ñ'));
    EXPECT_TRUE(unicode::isAlphabetic(U'Ω'));
    EXPECT_TRUE(unicode::isAlphabetic(U'\u4E00'));  // inside a First/Last block
    EXPECT_TRUE(unicode::isAlphabetic(U'\u2160'));  // Roman numeral one: Nl is alphabetic
    EXPECT_FALSE(unicode::isAlphabetic(U'_'));
    EXPECT_TRUE(unicode::isNumeric(U'²'));          // No
    EXPECT_TRUE(unicode::isNumeric(U'\u0663'));     // Arabic-Indic three, Nd
    EXPECT_TRUE(unicode::isNumeric(U'\u2160'));     // Nl
    EXPECT_FALSE(unicode::isNumeric(U'x'));
    EXPECT_EQ(unicode::toLower(U'Á'), U'á');
    EXPECT_EQ(unicode::toLower(U'Σ'), U'σ');
    // U+0130 becomes two characters, i and U+0307, which the single-character toLower could not
    // return.
    EXPECT_EQ(unicode::toLowerText("DOMİNIO"), "domi\u0307nio");
    // 0xFF starts no UTF-8 sequence and must come through as the same byte, not as an encoded
    // U+FFFD.
    EXPECT_EQ(unicode::toLowerText("ÑANDÚ \xFF"), "ñandú \xFF");
}

TEST(Unicode, KeywordMatchUsesTheFullLowerCaseMapping) {
    EXPECT_EQ(describe(parseScriptLine("DOMİNIO A [0, 1]")), "unparseable");
    EXPECT_EQ(describe(parseScriptLine("DOMINIO A [0, 1]")), "domain <A> 0 1");
    // The keyword run is skipped by the alphabetic class, accents included.
    EXPECT_EQ(describe(parseScriptLine("dominioé A [0, 1]")), "domain <A> 0 1");
    // The superscript two is numeric but not alphabetic, so it ends the keyword run and becomes
    // part of the first name.
    EXPECT_EQ(describe(parseScriptLine("dominio² A [0, 1]")), "domain <² A> 0 1");
}

// The Roman numeral is alphabetic and may start an identifier, and the superscript may continue
// one. The stray 0xFF decodes as U+FFFD, which is no identifier character, and gives no token.
TEST(Unicode, IdentifiersAndInvalidBytes) {
    const auto tokens = tokenizeExpression("x² + Ⅳ1 + \xFF y");
    std::string kinds;
    for (const auto& token : tokens) kinds += describeToken(token) + " ";
    EXPECT_EQ(kinds, "Id(x²) Op(+) Id(Ⅳ1) Op(+) Id(y) Eof ");
    // 0xC3 needs a continuation byte but a space follows, so no operand is left before the
    // comparison.
    EXPECT_EQ(describe(parseScriptLine("\xC3 >= 1")), "unparseable");
}

}  // namespace
}  // namespace solver

#include <bit>

#include "ieee_pow.hpp"

namespace solver {
namespace {

// An exponent of 0 and a base of 1 give 1 even with not-a-number on the other side, while other
// powers of not-a-number stay not-a-number. Zero to a negative power is infinite, and negative
// zero keeps its sign for the odd exponent -1. Results out of range become infinity or 0, as 10 to
// the 400 and to the -400 show. A negative base needs a whole exponent.
TEST(IeeePow, SpecialValues) {
    EXPECT_EQ(ieeePow(2, 10), 1024);
    EXPECT_EQ(ieeePow(-2, 3), -8);
    EXPECT_EQ(ieeePow(-2, 2), 4);
    EXPECT_EQ(ieeePow(4, 0.5), 2);
    EXPECT_EQ(ieeePow(2, -1), 0.5);
    EXPECT_TRUE(std::isnan(ieeePow(-8, 1.0 / 3.0)));
    EXPECT_EQ(ieeePow(0, -1), kInf);
    EXPECT_EQ(ieeePow(-0.0, -1), -kInf);
    EXPECT_EQ(ieeePow(kNaN, 0), 1);
    EXPECT_EQ(ieeePow(1, kNaN), 1);
    EXPECT_EQ(ieeePow(-1, kInf), 1);
    EXPECT_TRUE(std::isnan(ieeePow(kNaN, 2)));
    EXPECT_EQ(ieeePow(10, 400), kInf);
    EXPECT_EQ(ieeePow(10, -400), 0);
    EXPECT_EQ(ieeePow(0.5, kInf), 0);
    EXPECT_EQ(ieeePow(2, -kInf), 0);
    EXPECT_EQ(ieeePow(kInf, -1), 0);
}

// Bit patterns from the WebAssembly C library, whose pow this one follows; the
// native C library rounds these the other way.
TEST(IeeePow, MatchesTheWebAssemblyBuildBitForBit) {
    // Each row holds the bits of the base, the exponent and the expected result, in that order.
    const std::uint64_t cases[][3] = {
        {0x402466ea4be49fa7, 0x40055f3721af24a2, 0x407eef91eb895270},
        {0x402814c626845ce7, 0xc001e7f2d03f6a28, 0x3f6f3bd9fd99cc78},
        {0x40302ec8bbc781e3, 0x3ff647855ca36108, 0x404820de7e9fff28},
        {0x4031c45e3acc1814, 0xc00b71e970ac293e, 0x3f0b13e6007f14b2},
        {0x402479841c8a8daf, 0xbffd8d57651f9fa2, 0x3f8be4ced819758a},
    };
    for (const auto& c : cases) {
        const double result = ieeePow(std::bit_cast<double>(c[0]), std::bit_cast<double>(c[1]));
        // Comparing the bits makes a difference of one unit in the last place fail, with no
        // tolerance to hide it.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(result), c[2]);
    }
}

}  // namespace
}  // namespace solver
