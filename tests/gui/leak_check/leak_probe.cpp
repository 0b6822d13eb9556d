// A program of the toolkit's windows that loses one block: under
// AddressSanitizer, with the options the gui and e2e tests run with, its end
// must be LeakSanitizer's report of that block, in whatever environment.
#include <QApplication>

namespace {
char* volatile lost = nullptr;
}

int main(int argc, char** argv) {
    QApplication application(argc, argv);  // the platform plugin, as the forms' tests load it
    lost = new char[48];
    lost = nullptr;
    return 0;
}
