// settings_probe: reads or stores the remembered device family as the editor does, so that tests
// can run it as other users of the machine.
//   settings_probe read       prints the value, or "none"
//   settings_probe store <n>  exit code 0 when stored, 1 when the settings refused it
#include <iostream>
#include <string>

#include "tests/settings/family_value.h"

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "read" && argc == 2) {
        const auto family = settings_test::ReadFamily();
        std::cout << (family ? std::to_string(*family) : std::string("none")) << "\n";
        return 0;
    }
    if (command == "store" && argc == 3) return settings_test::StoreFamily(std::stoi(argv[2])) ? 0 : 1;
    std::cerr << "usage: settings_probe read | settings_probe store <n>\n";
    return 2;
}
