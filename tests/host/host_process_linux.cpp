/*
 * Starts a program with posix_spawn, taking its stdin from /dev/null and sending stdout and stderr
 * into files that the spawn actions create or truncate. It then blocks until the child ends and
 * turns the wait status into an exit code. Scratch directories come from mkdtemp.
 */
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "host/host_process.h"

namespace tw::test {

int RunCapturingOutput(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& outPath, const std::filesystem::path& errPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // argv needs mutable char pointers, so the strings are copied into all, which must outlive the
  // spawn call.
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn does not search PATH, so program must name the file itself; the child gets this
  // process's environment.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);

  int wait = 0;
  // Retries the wait when a signal interrupts it; a child ended by a signal gives -1 instead of a
  // status.
  while (waitpid(pid, &wait, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
}

std::filesystem::path MakeScratchDirectory() {
  // mkdtemp fills in the trailing XXXXXX in place, so the changed pattern is the new directory's
  // path.
  std::string pattern = (std::filesystem::temp_directory_path() / "tintwell-host-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temp dir");
  return pattern;
}

}  // namespace tw::test
