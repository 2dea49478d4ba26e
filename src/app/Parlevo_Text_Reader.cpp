#include <cstdio>

#include "app/ParlevoApplication.h"

int main(int argc, char** argv) {
    ParlevoApplication application(argc, argv);
    std::puts("Parlevo Text Reader: the main window is not built yet.");
    return 0;
}
