// A program that runs the single-instance guard on its own, for the test of
// two real processes: the first run holds the lock and prints each hand-over
// it receives as a JSON line; a later run hands its arguments over and exits 0.
//
//   single_instance_probe <folder> <identifier> [arguments...]
#include <cstdio>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "instance_guard.hpp"

using namespace platform::single_instance;

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::vector<std::string> args(argv, argv + argc);
    args.erase(args.begin() + 1, args.begin() + 3);  // the folder and the identifier
    HandOver own{working_directory_text(), args};

    auto start = start_guard(argv[1], guard_names(argv[2]), own, [](HandOver message, Reply reply) {
        std::cout << nlohmann::json{{"cwd", message.cwd}, {"args", message.args}}.dump() << std::endl;
        reply.send();
    });
    switch (start.role) {
    case GuardRole::handed_over:
        std::cout << "handed-over" << std::endl;
        return 0;
    case GuardRole::unanswered:
        std::cout << "unanswered" << std::endl;
        return 1;
    case GuardRole::ordinary:
        std::cout << "ordinary" << std::endl;
        return 3;
    case GuardRole::primary:
        std::cout << "primary" << std::endl;
        // Runs until its standard input closes.
        for (std::string line; std::getline(std::cin, line);) {
        }
        start.primary->release();
        return 0;
    }
    return 2;
}
