#pragma once
// The example programs installed with the program, in share/kelvaro/examples beside the folder of
// its binary (the build folder holds a copy in the same place, for a program started from there).

#include <QString>

QString ExampleProgramsFolder();
