/*
 * Stores the arguments first, so createApp can already read them.
 */
#include "platform/entry.h"

int main(int argc, char** argv) {
    setProgramArguments(argc, argv);
    return runProgram(createApp());
}
