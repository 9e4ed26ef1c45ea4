// Small helpers shared by the benchmark programs: a monotonic stopwatch, the process's peak
// resident memory, reading a list of paths, and one-line JSON results for the driver script.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace tw::bench {

class TStopwatch {
 public:
  TStopwatch() : fStart(std::chrono::steady_clock::now()) {}
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - fStart).count();
  }

 private:
  std::chrono::steady_clock::time_point fStart;
};

// Peak resident set of this process image so far, in bytes. VmHWM starts afresh at exec,
// unlike ru_maxrss, which keeps the high-water mark of the parent that forked us.
inline long long PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

// One path per line; empty lines are skipped.
inline std::vector<std::string> ReadPathList(const std::string& listFile) {
  std::vector<std::string> paths;
  std::ifstream in(listFile);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) paths.push_back(line);
  return paths;
}

// Prints {"seconds": s, "count": n, "key": value...} on one line of standard output.
inline void PrintResult(double seconds, long long count, const std::string& extra = {}) {
  std::printf("{\"seconds\": %.9f, \"count\": %lld%s}\n", seconds, count,
              extra.empty() ? "" : (", " + extra).c_str());
}

}  // namespace tw::bench
