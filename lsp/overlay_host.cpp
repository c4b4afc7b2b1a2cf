#include "lsp/overlay_host.h"

#include <unistd.h>

#include <cstring>
#include <vector>


namespace {

// Handles of buffers are far above any descriptor of the host beneath.
constexpr HostHandle kFirstBufferHandle = 1 << 30;

struct OpenBuffer {
  const std::string* text = nullptr;  // null once closed
  size_t at = 0;
};

// The host's entries take no context: the overlay that lives keeps its
// state here.
struct Overlay {
  const Buffers* buffers = nullptr;
  const HostTable* beneath = nullptr;
  std::vector<OpenBuffer> open;
};
Overlay Laid;

const std::string* BufferOf(const char* name) {
  const auto found = Laid.buffers->find(AbsolutePath(name));
  return found == Laid.buffers->end() ? nullptr : found->second;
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

}  // namespace

OverlayHost::OverlayHost(const HostTable& beneath, const Buffers& buffers) : table_(beneath) {
  Laid.buffers = &buffers;
  Laid.beneath = &beneath;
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
  Laid.open.clear();
}

std::string AbsolutePath(const std::string& name) {
  std::string whole = name;
  if (whole.empty() || whole[0] != '/') {
    std::vector<char> here(4096);
    if (getcwd(here.data(), here.size()) == nullptr) return name;
    whole = std::string(here.data()) + "/" + name;
  }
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
