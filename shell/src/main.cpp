/*
 * Forwards the whole command line to zelbora::run; a compile-time macro picks the build.
 */
#include "zelbora/startup.hpp"

int main(int argc, char** argv) {
#ifdef ZELBORA_END_TO_END_TESTS
    zelbora::run({argv, argv + argc}, zelbora::Build::end_to_end_tests);
#else
    zelbora::run({argv, argv + argc}, zelbora::Build::shipped);
#endif
}
