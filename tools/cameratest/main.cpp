// Process entry of the camera test console.
#include "camtest.h"

int main(int argc, char **argv) {
  return camtest_main(argc, argv);
}
