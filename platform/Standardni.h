// The standard descriptors 0, 1 and 2 kept taken, so that no device opened later gets their number.
#pragma once

namespace platform {

// Puts /dev/null onto each of the descriptors 0, 1 and 2 that is closed: a program started with
// one of them closed would otherwise open its serial port (or a file) under that number, and its
// printed text would go to the converter's line. The stand-in is opened the wrong way round, so
// that the program still finds the descriptor unusable as it was: writes to 1 or 2 fail with EBADF
// (the lost output is reported as before), reads of 0 too. Call it first thing in main, before
// anything else is opened. False when /dev/null cannot be opened: the program must end then.
bool ObsadStandardni();

}  // namespace platform
