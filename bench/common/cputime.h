#pragma once
// CPU time (user + system) this process has used so far, in seconds: what a benchmark
// compares with wall time to show how little of a core the work takes.
#include <sys/resource.h>

namespace bench {

inline double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace bench
