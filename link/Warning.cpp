// Warnings of the link layer, to standard error unless the program takes them.
#include "link/Warning.h"

#include <atomic>
#include <cstdio>

namespace Uxxx730_dekl {

namespace {
std::atomic<TWarningSink> g_sink{nullptr};
}  // namespace

void SetWarningSink(TWarningSink sink) {
    g_sink.store(sink);
}

void Warn(const std::string& text) {
    if (const TWarningSink sink = g_sink.load()) {
        sink(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace Uxxx730_dekl
