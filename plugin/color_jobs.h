// The dominant-colour computations in progress, one per file path. A second request for a
// colour being computed waits for that computation instead of decoding the file again, and
// the host's unloading call stops them all. Every member is used under PluginLock, which the
// waits release while they wait.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tw {

class TColorJobs {
 public:
  struct TJob {
    std::atomic<bool> Stop{false};  // read by the decode's abort checks
    bool Done = false;
  };

  // The job in progress for the path, or nullptr.
  std::shared_ptr<TJob> Running(const std::u16string& path) const;
  // Registers the caller's job for the path (no job may be running for it).
  std::shared_ptr<TJob> Start(const std::u16string& path);
  // Ends the caller's job and wakes whoever waits for it.
  void Finish(const std::u16string& path, const std::shared_ptr<TJob>& job);
  // Waits until the job is done; `lock` holds PluginLock and is released while waiting.
  void WaitFor(std::unique_lock<std::mutex>& lock, const std::shared_ptr<TJob>& job);
  // Asks every running job to stop, then waits at most `patience` for them to end.
  void StopAll(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds patience);

  std::size_t Count() const { return fJobs.size(); }
  // Requests waiting in WaitFor.
  int Waiting() const { return fWaiting; }

 private:
  std::unordered_map<std::u16string, std::shared_ptr<TJob>> fJobs;
  int fWaiting = 0;
  std::condition_variable fChanged;
};

}  // namespace tw
