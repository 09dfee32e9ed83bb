// One running instance of the program, as far as instance counting goes, driven line by line
// from standard input: "enter", "others", "leave"; each answered with one line. It ends at
// the end of its input (or when killed).

#include "common/system/instance_count.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: instance_probe PROGRAM_TEMP_DIR\n";
        return 2;
    }
    const std::string folder = argv[1];
    tarnwick::InstanceCount instance;
    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "enter") {
            instance.EnterInstance(folder);
            std::cout << (instance.holdsInstanceUnit() ? "entered" : "not entered") << std::endl;
        } else if (command == "others") {
            std::cout << instance.OtherInstances(folder) << std::endl;
        } else if (command == "leave") {
            instance.LeaveInstance(folder);
            std::cout << "left" << std::endl;
        } else {
            std::cout << "unknown " << command << std::endl;
        }
    }
    return 0;
}
