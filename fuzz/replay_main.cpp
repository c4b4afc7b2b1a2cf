// Replays files through a fuzz target's entry point, so that its corpus and
// its regression cases run in the ordinary build, without the fuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

static void Replay(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Every path named must exist, and a folder must hold an input: a corpus or
// a regression folder that went missing would otherwise pass unseen.
int main(int argc, char** argv) {
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    if (!fs::exists(argv[i])) {
      fprintf(stderr, "no such corpus: %s\n", argv[i]);
      return 1;
    }
    if (!fs::is_directory(argv[i])) {
      Replay(argv[i]);
      ++count;
      continue;
    }
    int inFolder = 0;
    for (auto& entry : fs::directory_iterator(argv[i]))
      if (entry.is_regular_file() && entry.path().extension() != ".md") Replay(entry.path()), ++inFolder;
    if (inFolder == 0) {
      fprintf(stderr, "no input in %s\n", argv[i]);
      return 1;
    }
    count += inFolder;
  }
  printf("replayed %d inputs\n", count);
  return count > 0 ? 0 : 1;
}
