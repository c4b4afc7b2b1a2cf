// The process entry on POSIX.
#include "run/driver.h"
#include "support/host_posix.h"

int main(int argc, char** argv) {
  PosixHostStart(argc, argv);
  RunMain();
}
