// The binder stand-in's service manager: services by name under the system root.
#include "binder/IServiceManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "binder/BpBinder.h"
#include "handset/settings.h"
#include "thread_pool.h"
#include "transport.h"
#include "utils/String8.h"

namespace android {

namespace {

constexpr const char *kServiceFolder = "/dev/binder";
constexpr size_t kMaxNameLength = 64;

// A service name becomes a file name: letters, digits, '.', '_' and '-'
// only, not starting with '.', so no name reaches outside the folder.
bool valid_name(const std::string &name) {
  if (name.empty() || name.size() > kMaxNameLength || name[0] == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

class FolderServiceManager : public IServiceManager {
 public:
  explicit FolderServiceManager(std::string folder) : mFolder(std::move(folder)) {}

  sp<IBinder> getService(const String16 &name) const override { return checkService(name); }

  sp<IBinder> checkService(const String16 &name) const override {
    std::string path;
    if (!pathOf(name, &path)) return nullptr;
    if (sp<IBinder> local = handset_binder::ThreadPool::instance().local(path)) return local;
    // Only a socket that someone still listens on is a live service.
    int fd = handset_binder::connect_socket(path);
    if (fd < 0) return nullptr;
    close(fd);
    return sp<IBinder>(new BpBinder(path));
  }

  status_t addService(const String16 &name, const sp<IBinder> &service) override {
    std::string path;
    if (!service || !service->localBinder() || !pathOf(name, &path)) return BAD_VALUE;
    return handset_binder::ThreadPool::instance().publish(path, service);
  }

 private:
  bool pathOf(const String16 &name, std::string *path) const {
    std::string n = String8(name).string();
    if (!valid_name(n)) return false;
    *path = mFolder + "/" + n;
    return handset_binder::socket_path_fits(*path);
  }

  std::string mFolder;
};

}  // namespace

sp<IServiceManager> defaultServiceManager() {
  std::string folder = handset::path(kServiceFolder);
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  return sp<IServiceManager>(new FolderServiceManager(folder));
}

}  // namespace android
