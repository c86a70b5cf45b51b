// The command-line driver's JSON form of a solver result.
#pragma once

#include <string>

#include "solver/solver.hpp"

namespace solver::cli {

// The result as indented JSON text. Not-a-number and infinities become the
// strings "NaN", "Infinity" and "-Infinity"; a constraint without label has
// no "label" key. Bytes that are not UTF-8 (a script saved as Latin-1, say)
// come out as U+FFFD, as they do in the WebAssembly build.
std::string resultText(const JsSolverResult& result);

}  // namespace solver::cli
