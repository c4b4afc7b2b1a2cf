/*
 * Turns file URIs into paths and back, byte by byte, without regard to the character encoding.
 * UriOfPath escapes whatever Unreserved does not pass, the percent sign included, so PathOfUri
 * gets the same absolute path back.
 */
#include "lsp/uri.h"

namespace {

constexpr char kFileScheme[] = "file://";
constexpr char kLocalHost[] = "localhost";

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

// A wrong scheme or host leaves path as it was; a zero byte is found only after decoding, when
// path is already overwritten.
bool PathOfUri(const std::string& uri, std::string& path) {
  constexpr size_t kSchemeLength = sizeof kFileScheme - 1;
  if (uri.size() < kSchemeLength || Lower(uri.substr(0, kSchemeLength)) != kFileScheme) return false;
  // After the scheme, an authority and the path; only an empty one, or
  // localhost, is this machine.
  const size_t slash = uri.find('/', kSchemeLength);
  if (slash == std::string::npos) return false;
  const std::string authority = Lower(uri.substr(kSchemeLength, slash - kSchemeLength));
  if (!authority.empty() && authority != kLocalHost) return false;
  path.clear();
  for (size_t i = slash; i < uri.size(); ++i) {
    // Both digits must lie inside the string, or the percent sign is kept as it is. Decoding is
    // done once: %2541 gives %41, not A.
    if (uri[i] == '%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 && HexValue(uri[i + 2]) >= 0) {
      path += static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  // A zero byte would end the name where the system reads it.
  return path.find('\0') == std::string::npos;
}

std::string UriOfPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = kFileScheme;
  for (const char c : path) {
    // Without the cast a byte from 80h up could be negative and index before kHex; C3h gives 12
    // and 3, so %C3.
    const auto b = static_cast<unsigned char>(c);
    if (Unreserved(b)) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[b >> 4];
      uri += kHex[b & 15];
    }
  }
  return uri;
}
