/*
 * Passes the command line to mainQuick and returns its result as exit code.
 */
#include "controller/vexaQt.h"

int main(int argc, char** argv) { return mainQuick(argc, argv); }
