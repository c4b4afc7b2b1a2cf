// A file's path as a file URI and back, percent-encoded as editors send them.
#pragma once

#include <string>

// The path of a file URI; false for any other scheme.
bool PathOfUri(const std::string& uri, std::string& path);

std::string UriOfPath(const std::string& path);
