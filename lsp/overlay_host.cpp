#include "lsp/overlay_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Handles of buffers are far above any descriptor of the host beneath.
constexpr HostHandle kFirstBufferHandle = 1 << 30;

// Each file is read in blocks of this size when it is kept.
constexpr uint16_t kKeepBlock = 32 * 1024;

struct OpenBuffer {
  const std::string* text = nullptr;  // null once closed
  size_t at = 0;
};

// The host's entries take no context: the overlay that lives keeps its
// state here.
struct Overlay {
  const Buffers* buffers = nullptr;
  const HostTable* beneath = nullptr;
  DiskCache* cache = nullptr;
  std::string here;  // the current directory
  std::vector<OpenBuffer> open;
};
Overlay Laid;

const std::string* BufferOf(const char* name) {
  const auto found = Laid.buffers->find(AbsolutePath(name, Laid.here));
  return found == Laid.buffers->end() ? nullptr : found->second;
}

// Up to most bytes of the file, read through the host in blocks; opened as
// a check opens a source (never a read-only file) or as the server reads
// any file.
bool ReadBounded(const HostTable& host, const char* name, bool asSource, size_t most, std::string& bytes) {
  HostHandle handle;
  uint64_t size = 0;
  bool hasSize = false;
  if ((asSource ? host.open(name, &handle, &size, &hasSize) : host.openRead(name, &handle)) != 0) return false;
  std::vector<char> block(kKeepBlock);
  uint16_t got = 0;
  uint16_t code = 0;
  bytes.clear();
  while (bytes.size() < most &&
         (code = host.read(handle, block.data(), static_cast<uint16_t>(std::min<size_t>(kKeepBlock, most - bytes.size())),
                           &got)) == 0 &&
         got > 0)
    bytes.append(block.data(), got);
  host.close(handle);
  return code == 0;
}

int64_t Nanoseconds(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

bool SameStatus(const KeptFile& kept, const struct stat& st) {
  return kept.device == st.st_dev && kept.inode == st.st_ino && kept.size == static_cast<uint64_t>(st.st_size) &&
         kept.modified == Nanoseconds(st.st_mtim) && kept.changed == Nanoseconds(st.st_ctim);
}

// The regular file's bytes as an earlier check read them, while its status
// is the same; else read now through the host beneath and kept while the
// cache has room. Null where it is not kept: no regular file, one too large,
// or one that changed while it was read.
const std::string* Kept(const HostTable& beneath, DiskCache& cache, const char* name, const std::string& path,
                        bool asSource) {
  struct stat st;
  if (stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  auto& files = cache.files;
  const auto found = files.find(path);
  if (found != files.end()) {
    if (SameStatus(found->second, st)) return &found->second.bytes;
    cache.bytes -= found->second.bytes.size();
    files.erase(found);
  }
  const auto size = static_cast<size_t>(st.st_size);
  if (size > kMostKeptFileBytes || cache.bytes + size > kMostKeptBytes) return nullptr;
  KeptFile kept = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                   static_cast<uint64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim), ""};
  if (!ReadBounded(beneath, name, asSource, size, kept.bytes)) return nullptr;
  // A file that changed while it was read is read again next time.
  struct stat after;
  if (stat(name, &after) != 0 || !SameStatus(kept, after)) return nullptr;
  cache.bytes += kept.bytes.size();
  return &(files[path] = std::move(kept)).bytes;
}

const std::string* KeptBytes(const char* name) {
  return Kept(*Laid.beneath, *Laid.cache, name, AbsolutePath(name, Laid.here), true);
}

OpenBuffer* Opened(HostHandle handle) {
  if (handle < kFirstBufferHandle) return nullptr;
  const size_t n = static_cast<size_t>(handle - kFirstBufferHandle);
  return n < Laid.open.size() && Laid.open[n].text != nullptr ? &Laid.open[n] : nullptr;
}

HostHandle OpenOf(const std::string* text) {
  Laid.open.push_back({text, 0});
  return kFirstBufferHandle + static_cast<HostHandle>(Laid.open.size() - 1);
}

uint16_t Open(const char* name, HostHandle* handle, uint64_t* size, bool* hasSize) {
  const std::string* text = BufferOf(name);
  if (text == nullptr) text = KeptBytes(name);
  if (text == nullptr) return Laid.beneath->open(name, handle, size, hasSize);
  *handle = OpenOf(text);
  *size = text->size();
  *hasSize = true;
  return 0;
}

uint16_t OpenRead(const char* name, HostHandle* handle) {
  const std::string* text = BufferOf(name);
  if (text == nullptr) return Laid.beneath->openRead(name, handle);
  *handle = OpenOf(text);
  return 0;
}

uint16_t Read(HostHandle handle, void* buffer, uint16_t n, uint16_t* got) {
  OpenBuffer* b = Opened(handle);
  if (b == nullptr) return Laid.beneath->read(handle, buffer, n, got);
  const size_t left = b->text->size() - b->at;
  const size_t take = left < n ? left : n;
  std::memcpy(buffer, b->text->data() + b->at, take);
  b->at += take;
  *got = static_cast<uint16_t>(take);
  return 0;
}

uint16_t Close(HostHandle handle) {
  OpenBuffer* b = Opened(handle);
  if (b == nullptr) return Laid.beneath->close(handle);
  b->text = nullptr;
  return 0;
}

uint16_t Size(HostHandle handle, uint64_t* size, bool* hasSize) {
  OpenBuffer* b = Opened(handle);
  if (b == nullptr) return Laid.beneath->size(handle, size, hasSize);
  *size = b->text->size();
  *hasSize = true;
  return 0;
}

// An open buffer is a file that can be read, whether or not it was saved.
uint16_t LookUp(const char* name, HostEntry* entry) {
  const uint16_t code = Laid.beneath->lookUp(name, entry);
  if (BufferOf(name) == nullptr || (code == 0 && *entry != HostEntry::kFile)) return code;
  *entry = HostEntry::kFile;
  return 0;
}

// The long-name services of a system that has none.
uint16_t NoVolumeInfo(const char*, char*, uint16_t, uint16_t*, uint16_t*, uint16_t*) { return kLfnMissing; }
uint16_t NoShortName(const char*, char*, uint16_t) { return kLfnMissing; }
uint16_t NoDelete(const char*) { return kLfnMissing; }
uint16_t NoRename(const char*, const char*) { return kLfnMissing; }
uint16_t NoPrepareMove(HostHandle, const char*) { return kLfnMissing; }
uint16_t NoOpenCompared(HostHandle, const char*, HostHandle*) { return kHostFileNotFound; }

}  // namespace

OverlayHost::OverlayHost(const HostTable& beneath, bool longNames, const Buffers& buffers, DiskCache& cache)
    : table_(beneath) {
  if (!longNames) {
    table_.lfnVolumeInfo = NoVolumeInfo;
    table_.lfnShortName = NoShortName;
    table_.lfnDelete = NoDelete;
    table_.lfnRename = NoRename;
    table_.lfnPrepareMove = NoPrepareMove;
    table_.openCompared = NoOpenCompared;
  }
  Laid.buffers = &buffers;
  Laid.beneath = &beneath;
  Laid.cache = &cache;
  Laid.here = AbsolutePath(".");
  Laid.open.clear();
  table_.open = Open;
  table_.openRead = OpenRead;
  table_.read = Read;
  table_.close = Close;
  table_.size = Size;
  table_.lookUp = LookUp;
}

OverlayHost::~OverlayHost() {
  Laid.buffers = nullptr;
  Laid.beneath = nullptr;
  Laid.cache = nullptr;
  Laid.open.clear();
}

std::string AbsolutePath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return AbsolutePath(name, "/");
  std::vector<char> here(4096);
  if (getcwd(here.data(), here.size()) == nullptr) return name;
  return AbsolutePath(name, here.data());
}

bool DiskText(const HostTable& beneath, DiskCache& cache, const std::string& path, std::string& text) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (const std::string* kept = Kept(beneath, cache, path.c_str(), path, false)) {
    text = *kept;
    return true;
  }
  return ReadBounded(beneath, path.c_str(), false, kMostKeptFileBytes, text);
}

namespace {

// The path with "." and ".." taken away by their spelling, for a folder
// that does not exist.
std::string Spelled(const std::string& whole) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= whole.size()) {
    size_t end = whole.find('/', at);
    if (end == std::string::npos) end = whole.size();
    const std::string part = whole.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string path;
  for (const std::string& part : parts) path += "/" + part;
  return path.empty() ? "/" : path;
}

}  // namespace

std::string AbsolutePath(const std::string& name, const std::string& folder) {
  const std::string whole = !name.empty() && name[0] == '/' ? name : folder + "/" + name;
  // The folder as the kernel reaches it, through links and "..": the name's
  // last part stays as it is, since it may name nothing yet.
  const size_t slash = whole.rfind('/');
  std::string last = whole.substr(slash + 1);
  std::string above = slash == 0 ? "/" : whole.substr(0, slash);
  if (last == "." || last == "..") {
    above = whole;
    last.clear();
  }
  char real[PATH_MAX];
  if (realpath(above.c_str(), real) == nullptr) return Spelled(whole);
  const std::string reached = real;
  if (last.empty()) return reached;
  return reached == "/" ? "/" + last : reached + "/" + last;
}
