/*
 * Tests the bundle size hints Exact, Max and Unknown. Most tests write a hint as plain data H,
 * build the real Size with make, and turn a result back into H with read, which forces its bound.
 * Poisoned and counted bound cells show which operations leave a bound unevaluated and which
 * result reuses an operand's cell. The checked-arithmetic cases compare each error's message and
 * call-stack entries. Text rendering and rapidcheck laws over hints that are true of a generated
 * count close the file.
 */
#include <Data/Vector/Fusion/Bundle/Size.hpp>
#include <Data/Vector/Fusion/Bundle/Size/Integer.hpp>

#include <gtest/gtest.h>

#include "Chains.hpp"
#include <rapidcheck/gtest.h>

#include <Platform/Error.hpp>
#include <Platform/Show.hpp>

#include "AllocCount.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace size_test {

using chains::Entry;
using chains::entriesOf;
using chains::raisedBy;

namespace {

namespace S = Data::Vector::Fusion::Bundle::Size;
using Platform::Int;
using Platform::Lazy;
using S::Size;
using Form = Size::Form;

// The extremes of Int, used by the rows that reach the top, overflow, underflow or wrap.
constexpr Int kMax = INT64_MAX;
constexpr Int kMin = INT64_MIN;

// A hint as data: the form and, when it has one, the bound.
struct H {
  Form form;
  // Kept at 0 for Unknown, so the defaulted equality treats every Unknown as equal and read can
  // return U without touching a bound.
  Int n = 0;
  friend bool operator==(const H&, const H&) = default;
};
// Short names so that each table row fits on one line.
H E(Int n) { return {Form::Exact, n}; }
H M(Int n) { return {Form::Max, n}; }
const H U{Form::Unknown, 0};

// Lets SCOPED_TRACE and gtest failure output print a hint as text, so a failing row can be
// identified.
std::ostream& operator<<(std::ostream& os, const H& h) {
  switch (h.form) {
    case Form::Exact:
      return os << "Exact " << h.n;
    case Form::Max:
      return os << "Max " << h.n;
    case Form::Unknown:
      return os << "Unknown";
  }
  return os;
}

// For Unknown the bound n is ignored.
Size make(const H& h) {
  switch (h.form) {
    case Form::Exact:
      return S::Exact(h.n);
    case Form::Max:
      return S::Max(h.n);
    case Form::Unknown:
      break;
  }
  return S::Unknown();
}

// Forces the bound with get(), so this must not be given a hint whose bound is poisoned. Unknown
// is checked first because it has no bound to read.
H read(const Size& s) {
  if (s.isUnknown()) return U;
  return {s.form(), s.bound().get()};
}

// A bound that raises when forced, and one that counts its evaluations.
Lazy<Int> poisoned() { return Lazy<Int>::failure(std::make_exception_ptr(std::runtime_error("forced"))); }
// runs is captured by reference, so the caller's counter must outlive every forcing of the
// returned cell.
Lazy<Int> counted(Int v, int& runs) {
  return Lazy<Int>::defer([v, &runs] {
    ++runs;
    return v;
  });
}

// The chain expected from an error raised inside the Size module: one "error" entry whose package,
// module and file are fixed, and whose four location numbers depend on the site that raised it.
std::vector<Entry> sizeChain(int sl, int sc, int el, int ec) {
  return {{"error", "arraycore-0.1.0.0", "Data.Vector.Fusion.Bundle.Size", "src/Data/Vector/Fusion/Bundle/Size", sl,
           sc, el, ec}};
}


using Binary = std::function<Size(const Size&, const Size&)>;

struct Row {
  H a, b, expected;
};

// Every row is built, combined and read back. The trace names the operator and both operands, and
// because read forces bounds, rows hold only plain values.
void expectTable(const char* name, const Binary& op, std::initializer_list<Row> rows) {
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << name << ": " << r.a << " , " << r.b);
    EXPECT_EQ(read(op(make(r.a), make(r.b))), r.expected);
  }
}

// Exact plus Exact stays Exact, a Max on either side makes a Max, and any Unknown makes Unknown.
// The last row reaches kMax without overflowing.
TEST(Size, Addition) {
  expectTable("+", [](const Size& a, const Size& b) { return a + b; },
              {{E(3), E(4), E(7)}, {E(3), M(4), M(7)}, {E(3), U, U},
               {M(3), E(4), M(7)}, {M(3), M(4), M(7)}, {M(2), U, U},
               {U, E(4), U},       {U, M(4), U},       {U, U, U},
               {E(0), E(0), E(0)}, {E(kMax - 1), E(1), E(kMax)}});
}

// Subtracting a Max gives only an upper bound: Exact 5 minus Max 7 is Max 5. Unknown on the right
// leaves a Max as it is (Max 5 stays Max 5), while Unknown on the left stays Unknown.
TEST(Size, Subtraction) {
  expectTable("-", [](const Size& a, const Size& b) { return a - b; },
              {{E(7), E(4), E(3)}, {E(5), M(7), M(5)}, {E(5), U, U},
               {M(7), E(4), M(3)}, {M(5), M(7), M(5)}, {M(5), U, M(5)},
               {U, E(4), U},       {U, M(4), U},       {U, U, U},
               {E(4), E(4), E(0)}, {E(kMax), E(kMax), E(0)}});
}

// Unknown paired with a bound yields Max of that bound. Exact 3 with Max 5 gives Max 3, because
// the Max side could be the smaller one.
TEST(Size, Smaller) {
  expectTable("smaller", S::smaller,
              {{E(3), E(5), E(3)}, {E(3), M(5), M(3)}, {E(3), U, M(3)},
               {M(5), E(3), M(3)}, {M(5), M(3), M(3)}, {M(5), U, M(5)},
               {U, E(4), M(4)},    {U, M(4), M(4)},    {U, U, U}});
}

// Exact against Max gives Exact when the Exact is at least the Max bound (Exact 6 with Max 5 is
// Exact 6, and a tie of 4 is Exact 4), and otherwise gives the Max. Any Unknown gives Unknown.
TEST(Size, Larger) {
  expectTable("larger", S::larger,
              {{E(3), E(5), E(5)}, {E(4), M(4), E(4)}, {E(3), M(5), M(5)}, {E(6), M(5), E(6)}, {E(3), U, U},
               {M(5), E(4), M(5)}, {M(4), E(4), E(4)}, {M(3), E(4), E(4)}, {M(5), M(3), M(5)}, {M(5), U, U},
               {U, E(4), U},       {U, M(4), U},       {U, U, U}});
}

// The result is floored at zero: Exact 3 minus Exact 5 is Exact 0. A count of at most 3 minus at
// least 3 is exactly 0, so Max 3 with Exact 9 gives Exact 0. Subtracting a Max keeps the left
// bound as a Max.
TEST(Size, ClampedSubtract) {
  expectTable("clampedSubtract", S::clampedSubtract,
              {{E(5), E(3), E(2)}, {E(3), E(5), E(0)}, {E(3), M(5), M(3)}, {E(3), U, U},
               {M(5), E(3), M(2)}, {M(3), E(3), E(0)}, {M(3), E(9), E(0)}, {M(3), M(1), M(3)}, {M(3), U, U},
               {U, E(4), U},       {U, M(4), U},       {U, U, U}});
}

// smallerThan k caps a hint at k: Exact 5 with k 2 becomes Exact 2 and with k 7 stays Exact 5,
// while Unknown stays Unknown.
TEST(Size, SmallerThanAndToMax) {
  struct Case {
    Int k;
    H h, expected;
  };
  for (const auto& c : {Case{2, E(5), E(2)}, Case{7, E(5), E(5)}, Case{7, M(5), M(5)}, Case{2, M(5), M(2)},
                        Case{3, U, U}}) {
    SCOPED_TRACE(testing::Message() << c.k << " , " << c.h);
    EXPECT_EQ(read(S::smallerThan(c.k, make(c.h))), c.expected);
  }
  EXPECT_EQ(read(S::toMax(S::Exact(4))), M(4));
  EXPECT_EQ(read(S::toMax(S::Max(4))), M(4));
  EXPECT_EQ(read(S::toMax(S::Unknown())), U);
}

TEST(Size, BoundsAndEquality) {
  EXPECT_EQ(S::lowerBound(S::Exact(7)), 7);
  EXPECT_EQ(S::lowerBound(S::Max(7)), 0);
  EXPECT_EQ(S::lowerBound(S::Unknown()), 0);
  EXPECT_EQ(S::upperBound(S::Exact(7)), std::optional<Int>(7));
  EXPECT_EQ(S::upperBound(S::Max(7)), std::optional<Int>(7));
  EXPECT_EQ(S::upperBound(S::Unknown()), std::nullopt);
  // Neither bound forces what it does not report.
  EXPECT_EQ(S::lowerBound(S::Max(poisoned())), 0);

  // Over all pairs of these hints, Size equality agrees with H equality, so both the form and the
  // bound must match.
  const H hints[] = {E(3), E(4), M(3), M(4), U};
  for (const H& a : hints)
    for (const H& b : hints) {
      SCOPED_TRACE(testing::Message() << a << " , " << b);
      EXPECT_EQ(make(a) == make(b), a == b);
      EXPECT_EQ(make(a) != make(b), !(a == b));
    }
  // Equal integers, different cells.
  int runs = 0;
  EXPECT_TRUE(S::Exact(counted(5, runs)) == S::Exact(5));
  // Unknown never looks at a bound.
  EXPECT_FALSE(S::Unknown() == S::Exact(poisoned()));
}

// Each case is run through raisedBy. Exact kMax plus 1 wraps, and the message reports the wrapped
// value INT64_MIN. Max kMax plus Max kMax reports -2. Negation is reported at the checkedSubtract
// site, as 0 minus n. For *, abs and signum the message is the internal error rather than
// "forced", so the poisoned bounds are never forced.
TEST(Size, CheckedArithmeticFailures) {
  struct Case {
    const char* name;
    std::function<Size()> run;
    std::string message;
    std::vector<Entry> chain;
  };
  const Case cases[] = {
      {"max + 1", [] { return S::Exact(kMax) + S::Exact(1); },
       "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808", sizeChain(59, 7, 59, 12)},
      {"max + max (Max)", [] { return S::Max(kMax) + S::Max(kMax); },
       "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -2", sizeChain(59, 7, 59, 12)},
      {"0 - 1", [] { return S::Exact(0) - S::Exact(1); },
       "Data.Vector.Fusion.Bundle.Size.checkedSubtract: underflow: -1", sizeChain(68, 7, 68, 12)},
      {"Max 2 - Exact 5", [] { return S::Max(2) - S::Exact(5); },
       "Data.Vector.Fusion.Bundle.Size.checkedSubtract: underflow: -3", sizeChain(68, 7, 68, 12)},
      {"negate 2", [] { return S::negate(S::Exact(2)); },
       "Data.Vector.Fusion.Bundle.Size.checkedSubtract: underflow: -2", sizeChain(68, 7, 68, 12)},
      // -minInt does not fit: it wraps back to minInt and is reported as such.
      {"negate min", [] { return S::negate(S::Exact(kMin)); },
       "Data.Vector.Fusion.Bundle.Size.checkedSubtract: underflow: -9223372036854775808", sizeChain(68, 7, 68, 12)},
      {"*", [] { return S::Exact(poisoned()) * S::Exact(poisoned()); },
       "vector: internal error * for Bundle.size isn't defined", sizeChain(50, 12, 50, 17)},
      {"abs", [] { return S::abs(S::Exact(poisoned())); },
       "vector: internal error abs for Bundle.size isn't defined", sizeChain(51, 12, 51, 17)},
      {"signum", [] { return S::signum(S::Max(poisoned())); },
       "vector: internal error signum for Bundle.size isn't defined", sizeChain(52, 12, 52, 17)},
      {"overflowError", []() -> Size { S::overflowError(-5); },
       "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -5", sizeChain(59, 7, 59, 12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto e = raisedBy(c.run);
    EXPECT_EQ(e.message(), c.message);
    EXPECT_EQ(entriesOf(e.callStack()), c.chain);
    EXPECT_FALSE(e.callStack().frozen());
  }
}

// Negating a Max gives Max 0, since the count lies between 0 and n, so its negation is at most 0.
TEST(Size, Negate) {
  EXPECT_EQ(read(S::negate(S::Exact(0))), E(0));
  EXPECT_EQ(read(S::negate(S::Max(9))), M(0));
  EXPECT_EQ(read(S::negate(S::Unknown())), U);
  // Max n never looks at n.
  EXPECT_EQ(read(S::negate(S::Max(poisoned()))), M(0));
}

// Hints whose bounds are plain values are built and combined without a heap allocation, counted by
// alloccount. Traced: Exact 3 + Max 5 is Max 8, Max 5 - Exact 3 is Max 2, and toMax of Exact 3 is
// Max 3.
TEST(Size, PlainHintsAllocateNothing) {
  const auto before = alloccount::allocations();
  const Size a = S::Exact(3), b = S::Max(5), u = S::Unknown(), z = S::exactZero();
  const Size sum = a + b, diff = b - a, cut = S::clampedSubtract(b, a), top = S::toMax(a);
  EXPECT_EQ(alloccount::allocations(), before);
  EXPECT_EQ(read(sum), M(8));
  EXPECT_EQ(read(diff), M(2));
  EXPECT_EQ(read(cut), M(2));
  EXPECT_EQ(read(top), M(3));
  EXPECT_TRUE(u.isUnknown());
  EXPECT_EQ(read(z), E(0));
}

// mpz_class values are reduced modulo 2^64 into the signed range: 2^64 + 3 becomes 3, 2^63 becomes
// kMin, and -2^63 - 1 becomes kMax.
TEST(Size, FromIntegerWrapsTo64Bits) {
  const mpz_class two64 = mpz_class(1) << 64;
  const mpz_class two63 = mpz_class(1) << 63;
  struct Case {
    mpz_class k;
    Int expected;
  };
  const Case cases[] = {
      {5, 5},       {-1, -1},          {0, 0},       {two64 + 3, 3}, {two64, 0}, {-two64 - 1, -1},
      {two63, kMin}, {two63 - 1, kMax}, {-two63, kMin}, {-two63 - 1, kMax}, {two64 * two64 + 7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k.get_str());
    const Size h = S::fromInteger(c.k);
    EXPECT_TRUE(h.isExact());
    // The reduction is deferred: the bound is not ready until get() forces it.
    EXPECT_FALSE(h.bound().ready());
    EXPECT_EQ(h.bound().get(), c.expected);
  }
}

TEST(Size, UnknownAbsorbsWithoutForcing) {
  // Unknown on the left never forces the right operand's bound.
  EXPECT_TRUE((S::Unknown() + S::Exact(poisoned())).isUnknown());
  EXPECT_TRUE((S::Unknown() - S::Exact(poisoned())).isUnknown());
  // With Unknown on the right, the Max's poisoned cell on the left is still not forced.
  EXPECT_TRUE((S::Max(poisoned()) + S::Unknown()).isUnknown());
  EXPECT_TRUE(S::clampedSubtract(S::Unknown(), S::Exact(poisoned())).isUnknown());
  EXPECT_TRUE(S::larger(S::Unknown(), S::Max(poisoned())).isUnknown());
  // Here the poisoned k is never forced.
  EXPECT_TRUE(S::smallerThan(poisoned(), S::Unknown()).isUnknown());
}

TEST(Size, DeferredResultsStayDeferred) {
  int runsA = 0, runsB = 0;
  const Size a = S::Exact(counted(3, runsA));
  const Size b = S::Max(counted(5, runsB));

  const Size results[] = {
      S::smaller(a, b),
      S::smaller(b, S::Max(poisoned())),
      S::larger(a, S::Exact(poisoned())),
      S::larger(b, S::Max(poisoned())),
      S::smallerThan(poisoned(), a),
      S::smallerThan(counted(1, runsA), b),
      S::clampedSubtract(a, S::Exact(poisoned())),
      S::Exact(poisoned()) - b,  // Exact m - Max n: Max m, n untouched
  };
  // Reading forms forces nothing.
  for (const Size& r : results) EXPECT_FALSE(r.isUnknown());
  EXPECT_EQ(runsA + runsB, 0);

  // Computing the smaller of 3 and 5 needs both cells, so each counter runs exactly once.
  EXPECT_EQ(results[0].bound().get(), 3);
  EXPECT_EQ(runsA, 1);
  EXPECT_EQ(runsB, 1);
  // Forcing a poisoned minimum raises the poison.
  EXPECT_THROW(results[1].bound().get(), std::runtime_error);
  // smallerThan forces its k only when the result's bound is forced.
  EXPECT_THROW(results[4].bound().get(), std::runtime_error);
  EXPECT_EQ(results[5].bound().get(), 1);

  // The mixed cells of larger compare at once.
  int runsC = 0;
  (void)S::larger(S::Exact(counted(2, runsC)), S::Max(counted(4, runsC)));
  // larger of an Exact and a Max forces both cells at the call, unlike the others, because its
  // result form depends on the comparison (see the Larger table).
  EXPECT_EQ(runsC, 2);
}

// sameCell checks that the result's bound is the operand's own lazy cell rather than a new one.
// Exact minus Max, for example, makes a new Max around the Exact's cell.
TEST(Size, ResultsEqualToAnOperandAreThatOperand) {
  int runs = 0;
  const Size ex = S::Exact(counted(4, runs));
  const Size mx = S::Max(counted(6, runs));
  const Size mx2 = S::Max(counted(8, runs));

  struct Case {
    const char* name;
    Size result;
    const Size& operand;
    Form form;
  };
  const Case cases[] = {
      {"Max - Max", mx - mx2, mx, Form::Max},
      {"Max - Unknown", mx - S::Unknown(), mx, Form::Max},
      {"Exact - Max (new Max, same n)", ex - mx, ex, Form::Max},
      {"smaller Max Unknown", S::smaller(mx, S::Unknown()), mx, Form::Max},
      {"smaller Unknown Max", S::smaller(S::Unknown(), mx2), mx2, Form::Max},
      {"smaller Exact Unknown", S::smaller(ex, S::Unknown()), ex, Form::Max},
      {"smaller Unknown Exact", S::smaller(S::Unknown(), ex), ex, Form::Max},
      {"clampedSubtract Max Max", S::clampedSubtract(mx, mx2), mx, Form::Max},
      {"clampedSubtract Exact Max", S::clampedSubtract(ex, mx), ex, Form::Max},
      {"toMax Exact", S::toMax(ex), ex, Form::Max},
      {"toMax Max", S::toMax(mx), mx, Form::Max},
      {"larger Exact Max, tie-free Max wins", S::larger(ex, mx), mx, Form::Max},
      {"larger Max Exact, Exact wins", S::larger(S::Max(counted(4, runs)), ex), ex, Form::Exact},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result.form(), c.form);
    EXPECT_TRUE(sameCell(c.result.bound(), c.operand.bound()));
  }
}

// showsPrec appends to the string, so the "<" prefix survives. Precedence 11 puts parentheses
// around Exact and Max but 10 does not, negative numbers are always wrapped, and Unknown never is.
// showList joins items with commas and no spaces, and an empty list gives [].
TEST(Size, TextForms) {
  struct Case {
    int d;
    H h;
    std::string text;
  };
  const Case cases[] = {
      {0, E(-1), "Exact (-1)"}, {0, E(3), "Exact 3"},     {10, M(3), "Max 3"},
      {11, M(3), "(Max 3)"},    {11, E(-1), "(Exact (-1))"}, {0, U, "Unknown"},
      {11, U, "Unknown"},       {0, M(kMin), "Max (-9223372036854775808)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out = "<";
    S::showsPrec(c.d, make(c.h), out);
    EXPECT_EQ(out, "<" + c.text);
    // The same through the generic text layer.
    std::string viaTrait;
    Platform::showsPrec(c.d, make(c.h), viaTrait);
    EXPECT_EQ(viaTrait, c.text);
  }
  EXPECT_EQ(S::show(S::Exact(-1)), "Exact (-1)");
  EXPECT_EQ(S::show(S::Unknown()), "Unknown");

  const std::vector<Size> hints = {S::Exact(1), S::Max(-2), S::Unknown()};
  std::string list;
  S::showList(hints, list);
  EXPECT_EQ(list, "[Exact 1,Max (-2),Unknown]");
  std::string viaTrait;
  Platform::showList(hints, viaTrait);
  EXPECT_EQ(viaTrait, list);
  std::string empty;
  S::showList({}, empty);
  EXPECT_EQ(empty, "[]");
}

// Hints that are true of a real element count c: Exact c, Max (c + slack), Unknown.
struct Sized {
  // The real element count, 0 to 999 as generated.
  Int count;
  H hint;
};

// Form 0 gives Exact count, form 1 gives Max count plus a slack of 0 to 999, and form 2 gives
// Unknown, so every hint is true of its count by construction.
rc::Gen<Sized> genSized() {
  return rc::gen::apply(
      [](Int count, int form, Int slack) {
        if (form == 0) return Sized{count, E(count)};
        if (form == 1) return Sized{count, M(count + slack)};
        return Sized{count, U};
      },
      rc::gen::inRange<Int>(0, 1000), rc::gen::inRange(0, 3), rc::gen::inRange<Int>(0, 1000));
}

// Exact must match the count, Max must be at least the count, and Unknown holds for any count.
bool trueOf(const Size& h, Int count) {
  if (h.isExact()) return h.bound().get() == count;
  if (h.isMax()) return count <= h.bound().get();
  return true;
}

}  // namespace

}  // namespace size_test

namespace rc {
// Lets rapidcheck properties take Sized parameters, drawn from genSized.
template <>
struct Arbitrary<size_test::Sized> {
  static Gen<size_test::Sized> arbitrary() { return size_test::genSized(); }
};
}  // namespace rc

namespace size_test {

namespace {

// Every hint a bundle operation derives stays true of the real counts.
RC_GTEST_PROP(SizeLaws, DerivedHintsAreTrue, (const Sized& a, const Sized& b)) {
  // Example: Exact 3 (count 3) plus Max 7 (count 5) gives Max 10, which is true of the real count
  // 8.
  const Size ha = make(a.hint), hb = make(b.hint);
  RC_ASSERT(trueOf(ha + hb, a.count + b.count));
  RC_ASSERT(trueOf(S::smaller(ha, hb), std::min(a.count, b.count)));
  RC_ASSERT(trueOf(S::larger(ha, hb), std::max(a.count, b.count)));
  RC_ASSERT(trueOf(S::clampedSubtract(ha, hb), std::max(Int{0}, a.count - b.count)));
  // k is drawn inside the property, so each run also tests a fresh cap.
  const Int k = *rc::gen::inRange<Int>(0, 1000);
  RC_ASSERT(trueOf(S::smallerThan(k, ha), std::min(k, a.count)));
  RC_ASSERT(trueOf(S::toMax(ha), a.count));
  RC_ASSERT(S::lowerBound(ha) <= a.count);
}

RC_GTEST_PROP(SizeLaws, SmallerAndLargerCommute, (const Sized& a, const Sized& b)) {
  const Size ha = make(a.hint), hb = make(b.hint);
  // Compared with Size equality, which needs both the same form and an equal bound.
  RC_ASSERT(S::smaller(ha, hb) == S::smaller(hb, ha));
  RC_ASSERT(S::larger(ha, hb) == S::larger(hb, ha));
}

RC_GTEST_PROP(SizeLaws, ClampedSubtractNeverNegative, (const Sized& a, const Sized& b)) {
  const Size r = S::clampedSubtract(make(a.hint), make(b.hint));
  // lowerBound is never negative for a clamped result.
  RC_ASSERT(S::lowerBound(r) >= 0);
  const auto upper = S::upperBound(r);
  RC_ASSERT(!upper || *upper >= 0);
}

}  // namespace

}  // namespace size_test
