#include "CommandOutput.h"

#include <cstdio>

void printLine(const std::string& text) {
    printf("%s\n", text.c_str());
}

int failedWith(const std::string& text) {
    printLine(text);
    return -1;
}
