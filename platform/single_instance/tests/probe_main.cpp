// A program that runs the single-instance guard on its own, for the test of
// real processes: the first run holds the locks and prints each hand-over it
// receives as a JSON line; a later run hands its arguments over and exits 0.
//
//   single_instance_probe <runtime folder> <data folder> <identifier> [arguments...]
#include <cstdio>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "launch.hpp"

using namespace platform::single_instance;

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    std::vector<std::string> args(argv, argv + argc);
    args.erase(args.begin() + 1, args.begin() + 4);  // the folders and the identifier
    HandOver own{working_directory_text(), args};

    auto launch = start_instance(std::filesystem::path(argv[1]), argv[2], guard_names(argv[3]), own,
                                 [](HandOver message, Reply reply) {
                                     std::cout << nlohmann::json{{"cwd", message.cwd}, {"args", message.args}}.dump()
                                               << std::endl;
                                     reply.send();
                                 });
    switch (launch.role) {
    case LaunchRole::handed_over:
        std::cout << "handed-over" << std::endl;
        return 0;
    case LaunchRole::unanswered:
        std::cout << "unanswered" << std::endl;
        return 1;
    case LaunchRole::data_folder_busy:
        std::cout << "data-folder-busy" << std::endl;
        return 1;
    case LaunchRole::run:
        std::cout << "primary" << std::endl;
        // Runs until its standard input closes.
        for (std::string line; std::getline(std::cin, line);) {
        }
        if (launch.hand_overs) launch.hand_overs->release();
        return 0;
    }
    return 2;
}
