/*
 * Tracks the jobs in progress for each path, so that a request for a path already being worked on
 * can wait for that job instead of starting its own. Finish marks a job done, drops it from the
 * map only while it is still the registered job for its path, and wakes every waiter. WaitFor and
 * StopAll wait on the caller's lock and hold it again when they return.
 */
#include "plugin/color_jobs.h"

namespace tw {

std::shared_ptr<TColorJobs::TJob> TColorJobs::Running(const std::u16string& path) const {
  const auto found = fJobs.find(path);
  return found == fJobs.end() ? nullptr : found->second;
}

std::shared_ptr<TColorJobs::TJob> TColorJobs::Start(const std::u16string& path) {
  auto job = std::make_shared<TJob>();
  // A second Start for the same path replaces the entry. The earlier job lives on for those
  // holding it, and its Finish then leaves the newer entry in place.
  fJobs[path] = job;
  return job;
}

void TColorJobs::Finish(const std::u16string& path, const std::shared_ptr<TJob>& job) {
  job->Done = true;
  const auto found = fJobs.find(path);
  if (found != fJobs.end() && found->second == job) fJobs.erase(found);
  fChanged.notify_all();
}

void TColorJobs::WaitFor(std::unique_lock<std::mutex>& lock, const std::shared_ptr<TJob>& job) {
  ++fWaiting;
  // fWaiting counts the threads currently blocked here.
  fChanged.wait(lock, [&] { return job->Done; });
  --fWaiting;
}

void TColorJobs::StopAll(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds patience) {
  for (auto& [path, job] : fJobs) job->Stop = true;
  // Waits at most patience for the jobs to finish and leave the map, and returns with the lock
  // held whether or not they did.
  fChanged.wait_for(lock, patience, [&] { return fJobs.empty(); });
}

}  // namespace tw
