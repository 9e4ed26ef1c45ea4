// A one-line progress bar on stderr for long runs, drawn only when stderr is a terminal.
#pragma once

#include <chrono>
#include <cstddef>

namespace tw::host {

class TProgressBar {
 public:
  // Shown when stderr is a terminal and there are at least minFiles files.
  TProgressBar(std::size_t total, std::size_t minFiles);
  // Erases the bar.
  ~TProgressBar();
  TProgressBar(const TProgressBar&) = delete;
  TProgressBar& operator=(const TProgressBar&) = delete;

  // One more file done; redraws at most a few times a second. Not thread-safe.
  void Advance();

 private:
  void Draw() const;

  std::size_t fTotal;
  std::size_t fDone = 0;
  bool fEnabled;
  std::chrono::steady_clock::time_point fLastDraw{};
};

}  // namespace tw::host
