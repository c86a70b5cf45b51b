// The fitness evaluation is the hot path: it must not allocate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "model.hpp"

namespace {

std::size_t gAllocations = 0;

}  // namespace

// Replaces the global allocation function for the whole test program, so allocations made inside
// the library and its containers are counted too. malloc(0) may return null, which would look like
// exhaustion, so at least one byte is requested.
void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

// The memory comes from malloc, so both the plain and the sized form must hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace solver {
namespace {

TEST(HotPath, FitnessEvaluationAllocatesNothing) {
    const ParsedScript parsed = parseScript(
        "dominio A, B, C [0, 10]\nP = prom(A, B, max(C, 2))\nN = 0.5 * P + escalon(A - 3) * 0.1\n"
        "T = N / 0\nFinal: N >= 4\nT >= 1\nmin(A, B) <= 9\nC ** 2 == 16");
    ASSERT_TRUE(parsed.unparseable.empty());
    const auto names = freeVariables(parsed.statements);
    const JsConfigInput settings;
    const auto bounds = variableBounds(parsed.statements, names, settings);
    const Model model = buildModel(parsed.statements, names);
    FitnessFunction fitness(model, settings, bounds);
    double point[3] = {1.0, 2.0, 3.0};
    // Parsing, bounds and model building may allocate, so the count is taken after them and covers
    // the loop alone.
    const std::size_t before = gAllocations;
    double sum = 0.0;
    for (int i = 0; i < 1000; ++i) {
        point[i % 3] += 0.01;
        sum += fitness(point);
        sum += fitness.violation(point);
    }
    EXPECT_EQ(gAllocations, before);
    EXPECT_GT(sum, 0.0);
}

}  // namespace
}  // namespace solver
