// The process entry on POSIX.
#include "host/posix/host.h"
#include "run/driver.h"

int main(int argc, char** argv) {
  PosixHostStart(argc, argv);
  RunMain();
}
