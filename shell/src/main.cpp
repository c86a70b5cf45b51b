#include "zelbora/startup.hpp"

int main(int argc, char** argv) { zelbora::run({argv, argv + argc}); }
