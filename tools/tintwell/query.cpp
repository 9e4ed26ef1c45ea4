/*
 * Asks the plugin for every selected field of every file. QueryFiles goes group by group: it sends
 * the plugin a new-directory notice with the group's folder, then shares that group's files among
 * up to the requested number of threads. Each file's answers land in their own slot by index, so
 * the output order follows the input. AskFile asks each field once, and with delay on asks the
 * delayed ones again without the flag; AskOnce checks the guard bytes after every request.
 */
#include "tools/tintwell/query.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "tools/tintwell/text.h"

namespace tw::host {
namespace {

constexpr std::size_t kGuardBytes = 64;
constexpr std::uint8_t kGuardFill = 0xCD;

// One request: a fresh value buffer of the size a file manager passes, followed by guard
// bytes that show a plugin writing past it.
TFieldValue AskOnce(const TPluginLibrary& plugin, const std::u16string& path, int fieldIndex,
                    int flags, bool& overrun) {
  // The value area starts zeroed and the tail holds kGuardFill, so any guard byte that changes
  // marks an overrun.
  std::vector<std::uint8_t> buffer(kValueBufferSize + kGuardBytes, kGuardFill);
  std::fill_n(buffer.begin(), kValueBufferSize, std::uint8_t{0});
  const int code =
      plugin.GetValueW(path.c_str(), fieldIndex, buffer.data(), kValueBufferSize, flags);
  // overrun is only ever set, never cleared, so one bad request marks the whole file.
  if (std::any_of(buffer.begin() + kValueBufferSize, buffer.end(),
                  [](std::uint8_t b) { return b != kGuardFill; }))
    overrun = true;
  return DecodeFieldValue(code, std::span<const std::uint8_t>(buffer.data(), kValueBufferSize));
}

TFileAnswers AskFile(const TPluginLibrary& plugin, const TFileEntry& file,
                     const std::vector<TFieldInfo>& fields, bool delay) {
  // The plugin receives the absolute path as UTF-16 through its wide entry point.
  const std::u16string path = Utf8ToUtf16(file.absolute);
  TFileAnswers answers;
  const int firstFlags = delay ? kFlagDelayIfSlow : 0;
  for (const TFieldInfo& field : fields)
    answers.values.push_back(AskOnce(plugin, path, field.index, firstFlags, answers.overrun));
  // A file manager shows the quick columns first and fills the delayed ones afterwards.
  if (delay)
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (answers.values[i].code == kFtDelayed)
        answers.values[i] = AskOnce(plugin, path, fields[i].index, 0, answers.overrun);
  return answers;
}

}  // namespace

std::vector<TFileAnswers> QueryFiles(const TPluginLibrary& plugin,
                                     const std::vector<TDirectoryGroup>& groups,
                                     const std::vector<TFieldInfo>& fields,
                                     const TQuerySettings& settings,
                                     const std::function<void()>& progress) {
  std::vector<TFileAnswers> all;
  // progressLock is shared by every group's workers, so progress calls never overlap.
  std::mutex progressLock;
  for (const TDirectoryGroup& group : groups) {
    plugin.SendStateW(kStateNewDirectory, Utf8ToUtf16(group.directory).c_str());
    // Each worker writes only the indexes it takes, so answers needs no lock.
    std::vector<TFileAnswers> answers(group.files.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
      // Incrementing the atomic hands each index to exactly one thread. A thread stops once its
      // index passes the end.
      for (std::size_t i = next++; i < group.files.size(); i = next++) {
        answers[i] = AskFile(plugin, group.files[i], fields, settings.delay);
        if (progress) {
          const std::lock_guard<std::mutex> hold(progressLock);
          progress();
        }
      }
    };
    // There are never more threads than files. With one thread, or one file, the work runs on the
    // calling thread.
    const auto threadCount =
        std::min<std::size_t>(static_cast<std::size_t>(settings.threads), group.files.size());
    if (threadCount <= 1) {
      worker();
    } else {
      std::vector<std::jthread> threads;
      // The jthreads join when the vector leaves this block, so every answer is in place before
      // the move below.
      for (std::size_t t = 0; t < threadCount; ++t) threads.emplace_back(worker);
    }
    // Appending group after group keeps the flat order that Run pairs with its files.
    std::move(answers.begin(), answers.end(), std::back_inserter(all));
  }
  return all;
}

}  // namespace tw::host
