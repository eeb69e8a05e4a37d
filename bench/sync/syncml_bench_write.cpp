// Writes the benchmark's message to a file, for the tool comparison script.
#include <stdio.h>

#include "syncml_bench_message.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s out.wbxml\n", argv[0]);
    return 2;
  }
  std::vector<uint8_t> m = syncmlBenchMessage();
  FILE *f = fopen(argv[1], "wb");
  if (f == nullptr || fwrite(m.data(), 1, m.size(), f) != m.size()) return 1;
  return fclose(f) == 0 ? 0 : 1;
}
