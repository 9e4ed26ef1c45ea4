// The file floors: what touching each file of a list costs before any parsing.
//   tw_bench_floor_files read LIST   open, read up to 64 KiB, close, per file
//   tw_bench_floor_files stat LIST   thirteen stat() calls per file, one per field asked
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_common.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s read|stat LIST\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const std::vector<std::string> paths = tw::bench::ReadPathList(argv[2]);
  std::vector<char> buffer(64 * 1024);
  long long sum = 0;
  long long operations = 0;
  const tw::bench::TStopwatch clock;
  if (mode == "read") {
    for (const std::string& path : paths) {
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      sum += read(fd, buffer.data(), buffer.size());
      close(fd);
      ++operations;
    }
  } else if (mode == "stat") {
    struct stat st {};
    for (const std::string& path : paths)
      for (int field = 0; field < 13; ++field) {
        if (stat(path.c_str(), &st) == 0) sum += st.st_size;
        ++operations;
      }
  } else {
    return 2;
  }
  const double seconds = clock.Seconds();
  tw::bench::PrintResult(seconds, operations, "\"bytes\": " + std::to_string(sum));
  return 0;
}
