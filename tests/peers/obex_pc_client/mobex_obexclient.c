/* mobex_obexclient --fd N COMMAND...
 *
 * The PC suite's side of an m-obex session, spoken through libopenobex over
 * the USB port's pseudo-terminal (its master, inherited as descriptor N): the
 * AT hand-shake "AT+SYNCML=MOBEXSTART", then OBEX CONNECT, the commands in
 * order, and DISCONNECT. Names go out in OBEX's UTF-16BE form.
 *
 *   put TYPE NAME FILE [STOP]   PUT the file as Body in a stream (with Length);
 *                               STOP: exit at once, without a word to the phone,
 *                               once STOP bytes have been handed to the library
 *   get TYPE NAME FILE          GET; the reply body goes to FILE
 *   text TYPE NAME BODY         PUT of a short text body
 *   gettext TYPE NAME           GET; the reply body is printed
 *
 * NAME "-" sends no Name. Each command prints one line:
 *   <command> rsp=<hex> params=<hex> bytes=<n> [body=<text>]
 * The exit status is 0 when every command was answered. */
#include <errno.h>
#include <fcntl.h>
#include <openobex/obex.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

struct op {
  int done;
  int rsp;
  FILE *in;    /* PUT: the file streamed out */
  long stop;   /* PUT: bytes after which the client vanishes, or -1 */
  long handed; /* PUT: bytes handed to the library so far */
  FILE *out;   /* GET: where the body goes */
  size_t got;  /* GET: body bytes */
  char params[512];
  char text[4096];
  int keepText;
};

static struct op g_op;
static unsigned char g_chunk[8192];

static void hex(const unsigned char *p, size_t n, char *out, size_t size) {
  size_t at = 0;
  out[0] = 0;
  for (size_t i = 0; i < n && at + 3 < size; ++i)
    at += (size_t)snprintf(out + at, size - at, "%02x", p[i]);
}

static void readHeaders(obex_t *h, obex_object_t *obj) {
  uint8_t hi;
  obex_headerdata_t hv;
  uint32_t len;
  while (OBEX_ObjectGetNextHeader(h, obj, &hi, &hv, &len)) {
    if (hi == OBEX_HDR_APPARAM) hex(hv.bs, len, g_op.params, sizeof g_op.params);
    if (hi == OBEX_HDR_BODY) {
      if (g_op.out && len) fwrite(hv.bs, 1, len, g_op.out);
      if (g_op.keepText) {
        size_t n = len < sizeof g_op.text - 1 ? len : sizeof g_op.text - 1;
        memcpy(g_op.text, hv.bs, n);
        g_op.text[n] = 0;
      }
      g_op.got += len;
    }
  }
}

static void feed(obex_t *h, obex_object_t *obj) {
  obex_headerdata_t hv;
  size_t n = fread(g_chunk, 1, sizeof g_chunk, g_op.in);
  if (g_op.stop >= 0 && g_op.handed + (long)n >= g_op.stop) _exit(4); /* the PC goes away */
  g_op.handed += (long)n;
  hv.bs = g_chunk;
  OBEX_ObjectAddHeader(h, obj, OBEX_HDR_BODY, hv, (uint32_t)n,
                       n ? OBEX_FL_STREAM_DATA : OBEX_FL_STREAM_DATAEND);
}

static void event(obex_t *h, obex_object_t *obj, int mode, int ev, int cmd, int rsp) {
  (void)mode;
  (void)cmd;
  switch (ev) {
    case OBEX_EV_REQDONE:
      g_op.rsp = rsp;
      readHeaders(h, obj);
      g_op.done = 1;
      break;
    case OBEX_EV_STREAMEMPTY:
      feed(h, obj);
      break;
    case OBEX_EV_LINKERR:
    case OBEX_EV_PARSEERR:
    case OBEX_EV_ABORT:
      g_op.rsp = -1;
      g_op.done = 1;
      break;
    default:
      break;
  }
}

/* UTF-8 to UTF-16BE with the terminating zero unit; the byte count. */
static size_t utf16(const char *s, unsigned char *out, size_t size) {
  size_t at = 0;
  const unsigned char *p = (const unsigned char *)s;
  while (*p && at + 6 <= size) {
    unsigned cp = *p++;
    int more = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    if (more) cp &= 0x3Fu >> more;
    while (more-- > 0 && *p) cp = (cp << 6) | (*p++ & 0x3Fu);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unsigned hi = 0xD800 + (cp >> 10), lo = 0xDC00 + (cp & 0x3FF);
      out[at++] = (unsigned char)(hi >> 8);
      out[at++] = (unsigned char)hi;
      cp = lo;
    }
    out[at++] = (unsigned char)(cp >> 8);
    out[at++] = (unsigned char)cp;
  }
  out[at++] = 0;
  out[at++] = 0;
  return at;
}

static int run(obex_t *h, obex_object_t *obj) {
  if (OBEX_Request(h, obj) < 0) return -1;
  while (!g_op.done)
    if (OBEX_HandleInput(h, 60) <= 0) return -1;
  return g_op.rsp;
}

static obex_object_t *request(obex_t *h, int cmd, const char *type, const char *name) {
  obex_object_t *obj = OBEX_ObjectNew(h, (uint8_t)cmd);
  obex_headerdata_t hv;
  if (!obj) return NULL;
  hv.bs = (const uint8_t *)type;
  OBEX_ObjectAddHeader(h, obj, OBEX_HDR_TYPE, hv, (uint32_t)strlen(type) + 1, 0);
  if (strcmp(name, "-") != 0) {
    static unsigned char wide[4096];
    size_t n = utf16(name, wide, sizeof wide);
    hv.bs = wide;
    OBEX_ObjectAddHeader(h, obj, OBEX_HDR_NAME, hv, (uint32_t)n, 0);
  }
  return obj;
}

static void report(const char *what) {
  printf("%s rsp=%02x params=%s bytes=%zu", what, g_op.rsp & 0xFF, g_op.params, g_op.got);
  if (g_op.keepText) printf(" body=%s", g_op.text);
  printf("\n");
  fflush(stdout);
}

/* "AT+SYNCML=MOBEXSTART" and the phone's OK. */
static int handshake(int fd) {
  const char *at = "AT+SYNCML=MOBEXSTART\r";
  char got[256];
  size_t n = 0;
  if (write(fd, at, strlen(at)) != (ssize_t)strlen(at)) return -1;
  while (n < sizeof got - 1) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0) return -1;
    ssize_t r = read(fd, got + n, 1);
    if (r <= 0) return -1;
    n += (size_t)r;
    got[n] = 0;
    if (strstr(got, "OK\r\n")) return 0;
    if (strstr(got, "ERROR")) return -1;
  }
  return -1;
}

int main(int argc, char **argv) {
  if (argc < 3 || strcmp(argv[1], "--fd") != 0) {
    fprintf(stderr, "usage: %s --fd N COMMAND...\n", argv[0]);
    return 2;
  }
  int fd = atoi(argv[2]);
  int fl = fcntl(fd, F_GETFL);
  if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  if (handshake(fd) != 0) {
    fprintf(stderr, "no m-obex session\n");
    return 1;
  }
  obex_t *h = OBEX_Init(OBEX_TRANS_FD, event, 0);
  if (!h || FdOBEX_TransportSetup(h, fd, fd, 0) < 0) return 1;
  OBEX_SetTransportMTU(h, 10240, 10240);
  memset(&g_op, 0, sizeof g_op);
  if (run(h, OBEX_ObjectNew(h, OBEX_CMD_CONNECT)) != OBEX_RSP_SUCCESS) {
    fprintf(stderr, "CONNECT refused\n");
    return 1;
  }
  int status = 0;
  for (int i = 3; i < argc;) {
    const char *cmd = argv[i];
    memset(&g_op, 0, sizeof g_op);
    g_op.stop = -1;
    obex_object_t *obj = NULL;
    int rc;
    if (strcmp(cmd, "put") == 0 && i + 3 < argc) {
      g_op.in = fopen(argv[i + 3], "rb");
      if (!g_op.in) return 1;
      int extra = i + 4 < argc && argv[i + 4][0] >= '0' && argv[i + 4][0] <= '9';
      if (extra) g_op.stop = atol(argv[i + 4]);
      struct stat st;
      fstat(fileno(g_op.in), &st);
      obj = request(h, OBEX_CMD_PUT, argv[i + 1], argv[i + 2]);
      obex_headerdata_t hv;
      hv.bq4 = (uint32_t)st.st_size;
      OBEX_ObjectAddHeader(h, obj, OBEX_HDR_LENGTH, hv, 4, 0);
      hv.bs = NULL;
      OBEX_ObjectAddHeader(h, obj, OBEX_HDR_BODY, hv, 0, OBEX_FL_STREAM_START);
      rc = run(h, obj);
      fclose(g_op.in);
      i += 4 + extra;
    } else if (strcmp(cmd, "text") == 0 && i + 3 < argc) {
      obj = request(h, OBEX_CMD_PUT, argv[i + 1], argv[i + 2]);
      obex_headerdata_t hv;
      hv.bs = (const uint8_t *)argv[i + 3];
      OBEX_ObjectAddHeader(h, obj, OBEX_HDR_BODY, hv, (uint32_t)strlen(argv[i + 3]), 0);
      g_op.keepText = 1;
      rc = run(h, obj);
      i += 4;
    } else if (strcmp(cmd, "get") == 0 && i + 3 < argc) {
      g_op.out = fopen(argv[i + 3], "wb");
      if (!g_op.out) return 1;
      rc = run(h, request(h, OBEX_CMD_GET, argv[i + 1], argv[i + 2]));
      fclose(g_op.out);
      i += 4;
    } else if (strcmp(cmd, "gettext") == 0 && i + 2 < argc) {
      g_op.keepText = 1;
      rc = run(h, request(h, OBEX_CMD_GET, argv[i + 1], argv[i + 2]));
      i += 3;
    } else {
      fprintf(stderr, "bad command at %s\n", cmd);
      return 2;
    }
    report(cmd);
    if (rc != OBEX_RSP_SUCCESS) status = 1;
  }
  memset(&g_op, 0, sizeof g_op);
  run(h, OBEX_ObjectNew(h, OBEX_CMD_DISCONNECT));
  OBEX_Cleanup(h);
  return status;
}
