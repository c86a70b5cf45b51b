#include "lib.hpp"

int main() { zelbora::run(); }
