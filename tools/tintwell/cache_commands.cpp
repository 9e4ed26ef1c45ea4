#include "tools/tintwell/cache_commands.h"

#include <filesystem>
#include <memory>

#include "platform/cache_directory.h"
#include "platform/file_name.h"
#include "plugin/persistent_cache.h"

namespace tw::host {
namespace {

namespace fs = std::filesystem;

constexpr int kExitOk = 0;
constexpr int kExitError = 2;

// The database the plugin of this user would use, or nothing (and why, on err).
std::unique_ptr<TPersistentCache> OpenUsersCache(std::ostream& err) {
  if (RequestedCacheMode() == TCacheMode::cmMemoryOnly) {
    err << "tintwell: the persistent cache is off (TINTWELL_CACHE)\n";
    return nullptr;
  }
  const auto dir = CacheDirectory();
  if (!dir) {
    err << "tintwell: no folder for the cache (set TINTWELL_CACHE_DIR or HOME)\n";
    return nullptr;
  }
  const fs::path file = *dir / TPersistentCache::kFileName;
  auto cache = TPersistentCache::Open(file);
  if (!cache) err << "tintwell: the cache database " << file.string() << " cannot be used\n";
  return cache;
}

// A path as the host hands it to the plugin (absolute and normal), keyed as the plugin's
// caches key it.
std::u16string AsKeyed(const std::string& utf8Path) {
  const fs::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  return FileNameKey((ec ? path : absolute.lexically_normal()).u16string());
}

}  // namespace

int ShowCacheInfo(std::ostream& out, std::ostream& err) {
  const auto cache = OpenUsersCache(err);
  if (!cache) return kExitError;
  const TPersistentCacheInfo info = cache->Info();
  out << "database: " << info.File.string() << '\n'
      << "rows: " << info.Rows << '\n'
      << "bytes: " << info.Bytes << '\n';
  return kExitOk;
}

int ForgetCached(const std::vector<std::string>& paths, std::ostream& out, std::ostream& err) {
  const auto cache = OpenUsersCache(err);
  if (!cache) return kExitError;
  std::vector<std::u16string> asked;
  for (const std::string& path : paths) {
    asked.push_back(AsKeyed(path));
  }
  out << "forgot " << cache->Forget(asked) << " rows\n";
  return kExitOk;
}

}  // namespace tw::host
