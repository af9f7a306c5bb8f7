/*
 * Sums the CPU time and voluntary context switches of a set of processes over a span, by reading
 * every thread's counters from /proc each 10 ms and adding up the differences. One function takes
 * a snapshot of a process; the other keeps the previous snapshot to subtract from. A thread's
 * counters vanish with it, so what it did after its last sample is lost, and short gaps keep that
 * loss small.
 */
#include "taskCounts.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace {

struct Counts {
    std::int64_t cpuNs = 0;
    long long wakeups = 0;
};

// Each thread's counts now; a thread that ends while it is read is left out.
std::map<pid_t, Counts> readTasks(pid_t pid) {
    std::map<pid_t, Counts> tasks;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* const dir = opendir(folder.c_str());
    if (!dir)
        return tasks;
    while (const dirent* entry = readdir(dir)) {
        const pid_t tid = std::atoi(entry->d_name);
        // "." and ".." come out of atoi as 0.
        if (tid <= 0)
            continue;
        const std::string path = folder + "/" + entry->d_name;
        Counts c;
        bool cpu = false, switches = false;
        if (std::ifstream schedstat(path + "/schedstat"); schedstat >> c.cpuNs)
            cpu = true;
        std::ifstream status(path + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                c.wakeups = std::atoll(line.c_str() + line.find(':') + 1);
                switches = true;
            }
        // A count left at zero by a failed read would make the next difference negative.
        if (cpu && switches)
            tasks[tid] = c;
    }
    closedir(dir);
    return tasks;
}

} // namespace

std::vector<TaskTotals> sampleTasks(const std::vector<pid_t>& pids,
                                    std::chrono::steady_clock::time_point until) {
    std::vector<TaskTotals> totals(pids.size());
    std::vector<std::map<pid_t, Counts>> last(pids.size());
    // The baseline: work done before the call is not counted.
    for (size_t i = 0; i < pids.size(); ++i)
        if (pids[i] > 0)
            last[i] = readTasks(pids[i]);
    for (auto at = std::chrono::steady_clock::now();;) {
        // Absolute deadlines, the last cut to the end: a span of 25 ms is sampled at 10, 20 and
        // 25.
        at = std::min(at + std::chrono::milliseconds(10), until);
        std::this_thread::sleep_until(at);
        for (size_t i = 0; i < pids.size(); ++i) {
            if (pids[i] <= 0)
                continue;
            std::map<pid_t, Counts> now = readTasks(pids[i]);
            for (const auto& [tid, counts] : now) {
                const auto before = last[i].find(tid);
                // Started since the last sample: all it did is in the span.
                const Counts from = before == last[i].end() ? Counts{} : before->second;
                totals[i].cpuNs += counts.cpuNs - from.cpuNs;
                totals[i].wakeups += counts.wakeups - from.wakeups;
            }
            // A process that is gone reads as empty, so its threads count as ended once.
            for (const auto& entry : last[i])
                totals[i].threadsEnded += now.count(entry.first) == 0;
            last[i] = std::move(now);
        }
        if (at >= until)
            return totals;
    }
}
