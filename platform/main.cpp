#include "platform/entry.h"

int main() { return runProgram(createApp()); }
