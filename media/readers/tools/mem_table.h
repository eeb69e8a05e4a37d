// The front end's memory I/O table over one buffer, for the tools, the fuzz
// target and the benchmark that drive a reader over bytes in memory.
#ifndef SREADERS_TOOLS_MEM_TABLE_H
#define SREADERS_TOOLS_MEM_TABLE_H

#include "sthmb/sthmb.h"

inline mfal_ops sreader_mem_table(sthmb_memsrc *src) {
  mfal_ops ops{};
  ops.open = sthmb_bitb_open;
  ops.close = sthmb_bitb_close;
  ops.read = sthmb_bitb_read;
  ops.tell = sthmb_bitb_tell;
  ops.seek = sthmb_bitb_seek;
  ops.skip = sthmb_bitb_skip;
  ops.size = sthmb_bitb_size;
  ops.priv = src;
  return ops;
}

#endif
