// What a process's threads cost, as the kernel counts them: CPU time (the first field of
// /proc/PID/task/TID/schedstat) and wake-ups (voluntary_ctxt_switches in each thread's status),
// summed over the threads. A thread that ends takes its figures out of task/ with it, so the
// threads are sampled every 10 ms: of one that ends, what it did since its last sample is lost,
// and of one that starts and ends between two samples, all; how many ended is kept, to say so.
#pragma once

#include <chrono>
#include <cstdint>
#include <sys/types.h>
#include <vector>

struct TaskTotals {
    std::int64_t cpuNs = 0;
    long long wakeups = 0;
    int threadsEnded = 0;
};

// Samples the processes from now until `until`: what each did in between, in their order.
// A pid of 0 gives zeros.
std::vector<TaskTotals> sampleTasks(const std::vector<pid_t>& pids,
                                    std::chrono::steady_clock::time_point until);
