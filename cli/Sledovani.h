// orva-cli --trace: every logged transaction as one line on the error stream.
#pragma once

#include <cstdio>

namespace Cli {

// Sets the trace up for the life of a command: on, each transaction of the link layer prints
// its log entry on err.
class Sledovani {
  public:
    Sledovani(bool on, std::FILE* err);
    ~Sledovani();
    Sledovani(const Sledovani&) = delete;
    Sledovani& operator=(const Sledovani&) = delete;
};

}  // namespace Cli
