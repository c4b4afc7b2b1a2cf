// A file's path as a file URI and back, percent-encoded as editors send them.
#pragma once

#include <string>

// The path of a file URI on this machine; false for any other scheme, another
// host, or a path with a zero byte.
bool PathOfUri(const std::string& uri, std::string& path);

std::string UriOfPath(const std::string& path);
