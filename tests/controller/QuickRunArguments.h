// The command line of a whole run of the application in a test: no splash picture.
#pragma once

struct Arguments
{
    char arg0[8] = "vexa5";
    char arg1[16] = "-noSplash";
    char* argv[3] = {arg0, arg1, nullptr};
    int argc = 2;
};
