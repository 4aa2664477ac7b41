#include "platform/shared_file_map.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zelvo {
namespace {

// How far into a file its map reaches. Address space only: nothing is read
// or counted in memory until a page is. Pages past it are read plainly.
constexpr int64_t kMapReach = int64_t{2} << 30;

// The map of one file (device and inode), for the connections that have it
// open.
struct SharedMap {
  std::pair<dev_t, ino_t> file;
  int descriptor = -1;             // the one mapped
  std::vector<int> other_descriptors;  // opened on the file since; closed with the map
  const unsigned char* base = nullptr;  // null: the file could not be mapped
  std::atomic<int64_t> size{0};  // bytes the file is known to hold
  int users = 0;

  // The file holds at least end bytes.
  void Holds(int64_t end) {
    int64_t known = size.load(std::memory_order_relaxed);
    while (known < end && !size.compare_exchange_weak(known, end, std::memory_order_relaxed)) {
    }
  }
  // The file's size as the system tells it now; 0 when it cannot.
  int64_t Measure() {
    struct stat st;
    const int64_t now = fstat(descriptor, &st) == 0 ? st.st_size : 0;
    size.store(now, std::memory_order_relaxed);
    return now;
  }
  // Whether the file holds end bytes, asking the system when it is not
  // known to: another process may have made it longer.
  bool Reaches(int64_t end) {
    return end <= size.load(std::memory_order_relaxed) || end <= Measure();
  }
};

std::mutex maps_mutex;
std::map<std::pair<dev_t, ino_t>, SharedMap*> maps;  // under maps_mutex

std::pair<dev_t, ino_t> FileOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// The map of the file st describes, for one more connection; null when
// there is none yet.
SharedMap* Join(const struct stat& st) {
  std::lock_guard lock(maps_mutex);
  auto it = maps.find(FileOf(st));
  if (it == maps.end()) return nullptr;
  ++it->second->users;
  return it->second;
}

// The map made from descriptor, open on the file st describes, for one
// more connection (opened true), or none (opened false): the descriptor is
// taken over either way. A descriptor of a file is closed only once no
// connection of the process has that file open.
SharedMap* Make(int descriptor, const struct stat& st, bool opened) {
  std::lock_guard lock(maps_mutex);
  auto it = maps.find(FileOf(st));
  if (it != maps.end()) {  // made meanwhile by another connection's open
    it->second->other_descriptors.push_back(descriptor);
  } else if (opened) {
    auto* map = new SharedMap;
    map->file = FileOf(st);
    map->descriptor = descriptor;
    void* base = mmap(nullptr, kMapReach, PROT_READ, MAP_SHARED, descriptor, 0);
    if (base != MAP_FAILED) map->base = static_cast<const unsigned char*>(base);
    map->size.store(st.st_size, std::memory_order_relaxed);
    it = maps.emplace(map->file, map).first;
  } else {
    close(descriptor);
    return nullptr;
  }
  if (!opened) return nullptr;
  ++it->second->users;
  return it->second;
}

void Detach(SharedMap* map) {
  std::lock_guard lock(maps_mutex);
  if (--map->users > 0) return;
  maps.erase(map->file);
  if (map->base) munmap(const_cast<unsigned char*>(map->base), kMapReach);
  close(map->descriptor);
  for (int descriptor : map->other_descriptors) close(descriptor);
  delete map;
}

sqlite3_vfs* base_vfs = nullptr;  // SQLite's own, set before registering

// A file of the VFS: SQLite's own file object after a small header.
struct MappedFile {
  sqlite3_file header;        // pMethods: kMethods
  SharedMap* map = nullptr;   // a database file's, when it has one
  int64_t limit = 0;          // the connection's mmap_size
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
static_assert(sizeof(MappedFile) % alignof(sqlite3_int64) == 0);

MappedFile* Of(sqlite3_file* file) { return reinterpret_cast<MappedFile*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return Of(file)->real(); }
const sqlite3_io_methods* RealMethods(sqlite3_file* file) { return Real(file)->pMethods; }

int Close(sqlite3_file* file) {
  const int rc = RealMethods(file)->xClose(Real(file));
  if (SharedMap* map = Of(file)->map) Detach(map);
  return rc;
}

// Where the bytes [offset, offset + amount) of a database file stand in its
// map; null when they cannot be read from it.
const unsigned char* Mapped(MappedFile* f, sqlite3_int64 offset, int amount) {
  const int64_t end = offset + amount;
  if (!f->map || !f->map->base || end > kMapReach || !f->map->Reaches(end)) return nullptr;
  return f->map->base + offset;
}

int Read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
  if (const unsigned char* bytes = Mapped(Of(file), offset, amount)) {
    std::memcpy(data, bytes, static_cast<size_t>(amount));
    return SQLITE_OK;
  }
  return RealMethods(file)->xRead(Real(file), data, amount, offset);
}

// A page read in place, for a connection whose mmap_size reaches it.
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** page) {
  const unsigned char* bytes =
      offset + amount <= Of(file)->limit ? Mapped(Of(file), offset, amount) : nullptr;
  *page = const_cast<unsigned char*>(bytes);
  return SQLITE_OK;
}

// SQLite lets go of one page, or of the whole map when any connection has
// committed since its last read: the map stays for as long as the file is
// open.
int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

// The connection's mmap_size is kept here: SQLite's own file object is
// never asked to map the file.
int FileControl(sqlite3_file* file, int op, void* arg) {
  if (op != SQLITE_FCNTL_MMAP_SIZE) return RealMethods(file)->xFileControl(Real(file), op, arg);
  auto* limit = static_cast<sqlite3_int64*>(arg);
  const sqlite3_int64 wanted = *limit;
  *limit = Of(file)->limit;
  if (wanted >= 0) Of(file)->limit = wanted;
  return SQLITE_OK;
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  const int rc = RealMethods(file)->xWrite(Real(file), data, amount, offset);
  if (rc == SQLITE_OK && Of(file)->map) Of(file)->map->Holds(offset + amount);
  return rc;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  const int rc = RealMethods(file)->xTruncate(Real(file), size);
  if (rc == SQLITE_OK && Of(file)->map) {
    Of(file)->map->size.store(size, std::memory_order_relaxed);
  }
  return rc;
}

// A file is cut short only while no other connection holds a read lock, so
// its size is measured again as one is taken.
int Lock(sqlite3_file* file, int level) {
  const int rc = RealMethods(file)->xLock(Real(file), level);
  if (rc == SQLITE_OK && level == SQLITE_LOCK_SHARED && Of(file)->map) Of(file)->map->Measure();
  return rc;
}

constexpr sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    [](sqlite3_file* f, int flags) { return RealMethods(f)->xSync(Real(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) { return RealMethods(f)->xFileSize(Real(f), size); },
    Lock,
    [](sqlite3_file* f, int level) { return RealMethods(f)->xUnlock(Real(f), level); },
    [](sqlite3_file* f, int* out) { return RealMethods(f)->xCheckReservedLock(Real(f), out); },
    FileControl,
    [](sqlite3_file* f) { return RealMethods(f)->xSectorSize(Real(f)); },
    [](sqlite3_file* f) { return RealMethods(f)->xDeviceCharacteristics(Real(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
      return RealMethods(f)->xShmMap(Real(f), region, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) {
      return RealMethods(f)->xShmLock(Real(f), offset, n, flags);
    },
    [](sqlite3_file* f) { RealMethods(f)->xShmBarrier(Real(f)); },
    [](sqlite3_file* f, int remove) { return RealMethods(f)->xShmUnmap(Real(f), remove); },
    Fetch,
    Unfetch,
};

// The map a database file is read through: the one the process has of the
// file the name stands for, or one made from a descriptor opened before
// SQLite opens the name. Either way the name must still stand for that file
// once SQLite has opened it, or it may have opened another: such an open
// fails, as it would have a moment later.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  auto* f = new (file) MappedFile;
  struct stat before {}, now {};
  SharedMap* map = nullptr;
  int descriptor = -1;
  if ((flags & SQLITE_OPEN_MAIN_DB) && name && stat(name, &before) == 0) {
    map = Join(before);
    if (!map) descriptor = open(name, O_RDONLY | O_CLOEXEC);
    // A descriptor that cannot be told which file it is stays open: closing
    // it could drop the locks of a connection on that file.
    if (descriptor >= 0 && fstat(descriptor, &before) != 0) descriptor = -1;
  }
  int rc = base_vfs->xOpen(base_vfs, name, f->real(), flags, out_flags);
  if ((map || descriptor >= 0) && rc == SQLITE_OK &&
      (stat(name, &now) != 0 || FileOf(now) != FileOf(before))) {
    f->real()->pMethods->xClose(f->real());
    f->real()->pMethods = nullptr;
    rc = SQLITE_CANTOPEN;
  }
  if (descriptor >= 0) map = Make(descriptor, before, rc == SQLITE_OK);
  if (map && rc != SQLITE_OK) {
    Detach(map);
    map = nullptr;
  }
  f->map = map;
  f->header.pMethods = f->real()->pMethods ? &kMethods : nullptr;
  return rc;
}

sqlite3_vfs shared_maps_vfs;

}  // namespace

void UseSharedFileMaps() {
  static const bool registered = [] {
    base_vfs = sqlite3_vfs_find(nullptr);
    if (!base_vfs) throw std::runtime_error("SQLite has no VFS to read files with");
    shared_maps_vfs = *base_vfs;
    shared_maps_vfs.pNext = nullptr;
    shared_maps_vfs.zName = "zelvo-shared-maps";
    shared_maps_vfs.szOsFile = static_cast<int>(sizeof(MappedFile)) + base_vfs->szOsFile;
    shared_maps_vfs.xOpen = Open;
    if (sqlite3_vfs_register(&shared_maps_vfs, 1) != SQLITE_OK) {
      throw std::runtime_error("SQLite refused the shared file maps VFS");
    }
    return true;
  }();
  (void)registered;
}

}  // namespace zelvo
