#include "app/MainBlock.h"

int main(int argc, char** argv) {
    return runParlevoTextReader(argc, argv, {}, CommandLine::ReadAndHandOver);
}
