#include "lsp/overlay_host.h"

#include <sys/stat.h>
#include <unistd.h>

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

int64_t Nanoseconds(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

bool SameStatus(const KeptFile& kept, const struct stat& st) {
  return kept.device == st.st_dev && kept.inode == st.st_ino && kept.size == static_cast<uint64_t>(st.st_size) &&
         kept.modified == Nanoseconds(st.st_mtim) && kept.changed == Nanoseconds(st.st_ctim);
}

// The file's bytes as an earlier check read them, while its status is the
// same; else read now through the host beneath and kept when small. Null
// where it is not kept: the host beneath then opens it as always.
const std::string* KeptBytes(const char* name) {
  const std::string path = AbsolutePath(name, Laid.here);
  struct stat st;
  if (stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  auto& files = Laid.cache->files;
  const auto found = files.find(path);
  if (found != files.end()) {
    if (SameStatus(found->second, st)) return &found->second.bytes;
    Laid.cache->bytes -= found->second.bytes.size();
    files.erase(found);
  }
  const auto size = static_cast<size_t>(st.st_size);
  if (size > kMostKeptFileBytes || Laid.cache->bytes + size > kMostKeptBytes) return nullptr;
  HostHandle handle;
  uint64_t opened = 0;
  bool hasSize = false;
  if (Laid.beneath->open(name, &handle, &opened, &hasSize) != 0) return nullptr;
  KeptFile kept = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                   static_cast<uint64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim), ""};
  std::vector<char> block(kKeepBlock);
  uint16_t got = 0;
  uint16_t code = 0;
  while ((code = Laid.beneath->read(handle, block.data(), kKeepBlock, &got)) == 0 && got > 0)
    kept.bytes.append(block.data(), got);
  Laid.beneath->close(handle);
  // A file that changed while it was read is read again next time.
  struct stat after;
  if (code != 0 || stat(name, &after) != 0 || !SameStatus(kept, after)) return nullptr;
  Laid.cache->bytes += kept.bytes.size();
  return &(files[path] = std::move(kept)).bytes;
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

std::string AbsolutePath(const std::string& name, const std::string& folder) {
  const std::string whole = !name.empty() && name[0] == '/' ? name : folder + "/" + name;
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
