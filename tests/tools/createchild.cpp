// The program in the creation kill test: one repository creation with the real svnadmin,
// killed at a random moment by the test.
//   createchild APPPATH NAME     exit 0 when the creation succeeded, 1 when it failed
#include <iostream>
#include <string>

#include "config/installation.h"
#include "config/messages.h"
#include "tools/repository.h"

int main(int argc, char** argv) {
    using namespace orvane;
    if (argc != 3) {
        std::cerr << "createchild: wrong call\n";
        return 101;
    }
    setmessagehandler([](const Message& message) {
        std::cerr << "createchild: " << message.text << message.filebytes << '\n';
    });
    AppPath = argv[1];
    setpaths();
    return createitem(argv[2], [] { return true; }) ? 0 : 1;
}
