// Self-tests of the V4L2 device that the test-suite server runs: format,
// cropping and controls as the driver reports them.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "camtest.h"
#include "handset/devices.h"
#include "kamtrax_v4l2.h"

// Sends V4L2 requests to the open camera descriptor camfd and prints what the driver answers, with
// -1 as the result of a failed request. Control tests take a text such as "V4L2_CID_CONTRAST,5",
// split it and translate the name through the command table. This variable holds the latest
// control description and is shared between calls: a menu query without a name works on the
// control it describes. A control must therefore have been queried before such a call.
v4l2_queryctrl queryctrl;

namespace {

// Tokens of a "name,first,end" text (split on ',' and ' ').
std::vector<std::string> split(const char *text) {
  std::vector<std::string> out;
  std::string cur;
  for (const char *p = text ? text : ""; *p; ++p) {
    if (*p == ',' || *p == ' ') {
      // Empty pieces are dropped, so "V4L2_CID_CONTRAST, 5" gives two tokens although a comma and
      // a space lie between them.
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  // The last token has no separator after it and would be lost without this step.
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Any name in the command table is accepted, including test commands with small numbers; whether
// the number is a real control is left to the driver. On failure *id is unchanged.
bool control_id(const std::string &name, uint32_t *id) {
  int r = camtest_ts_lookup(name.c_str());
  if (r < 0) return false;
  *id = static_cast<uint32_t>(r);
  return true;
}

// Replaces the shared description, clearing it first so that nothing of the previous control
// remains. The identifier comes by value, which lets a caller pass queryctrl.id itself even though
// the memset erases it.
bool query(uint32_t id) {
  memset(&queryctrl, 0, sizeof queryctrl);
  queryctrl.id = id;
  return handset_dev_ioctl(camfd, VIDIOC_QUERYCTRL, &queryctrl) == 0;
}

// Menu items first .. end (exclusive) of the control last queried.
int menu_items(const char *fn, int64_t first, int64_t end) {
  // Counting in 64 bits lets callers pass maximum + 1 even when maximum is the largest 32-bit
  // value. A menu from 0 to 3 is called with end 4 and prints four items; an empty range prints
  // nothing and returns 0.
  for (int64_t i = first; i < end; ++i) {
    v4l2_querymenu m = {};
    m.id = queryctrl.id;
    m.index = static_cast<uint32_t>(i);
    if (handset_dev_ioctl(camfd, VIDIOC_QUERYMENU, &m) != 0) {
      printf("%s failed\n", fn);
      return -1;
    }
    printf("%s: %s\n", fn, reinterpret_cast<const char *>(m.name));
  }
  return 0;
}

// Queries one control and prints its name and state under the caller's function name. A disabled
// control counts as a success. For a menu control the items are listed too, but a failure there
// does not change the result.
int query_one(const char *fn, uint32_t id) {
  if (!query(id)) {
    printf("%s failed id 0x%X \n", fn, id);
    return -1;
  }
  printf("%s: Control 0x%X %s", fn, id, reinterpret_cast<const char *>(queryctrl.name));
  if (queryctrl.flags & V4L2_CTRL_FLAG_DISABLED) {
    puts(" disabled");
    return 0;
  }
  puts(" OK");
  if (queryctrl.type == V4L2_CTRL_TYPE_MENU) {
    menu_items("ltq_v4l2_vidioc_querymenu", queryctrl.minimum,
               static_cast<int64_t>(queryctrl.maximum) + 1);
  }
  return 0;
}

bool to_long(const std::string &s, long *out) {
  char *end = nullptr;
  // Base 0 accepts decimal, hexadecimal and octal: "0x10" is 16 and "010" is 8. Trailing
  // characters make the conversion fail, so "5x" is rejected and *out keeps its value.
  long v = strtol(s.c_str(), &end, 0);
  if (end == s.c_str() || *end) return false;
  *out = v;
  return true;
}

}  // namespace

// An identifier of 0 marks that no control has been queried yet, and a menu query without a name
// is refused in that state.
void camtest_v4l2_selftest_reset() {
  memset(&queryctrl, 0, sizeof queryctrl);
}

int ltq_v4l2_vidioc_g_fmt() {
  v4l2_format f = {};
  f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (handset_dev_ioctl(camfd, VIDIOC_G_FMT, &f) != 0) {
    printf("%s failed\n", __func__);
    return -1;
  }
  printf("type:%d\n", f.type);
  printf("width:%d, height:%d, pixelformat:0x%X, field:%d\n", f.fmt.pix.width, f.fmt.pix.height,
         f.fmt.pix.pixelformat, f.fmt.pix.field);
  return 0;
}

int ltq_v4l2_vidioc_s_fmt() {
  v4l2_format f = {};
  f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  f.fmt.pix.width = 640;
  f.fmt.pix.height = 480;
  f.fmt.pix.pixelformat = V4L2_PIX_FMT_YVU420;
  f.fmt.pix.field = V4L2_FIELD_INTERLACED;
  if (handset_dev_ioctl(camfd, VIDIOC_S_FMT, &f) != 0) {
    printf("%s failed\n", __func__);
    return -1;
  }
  printf("%s success\n", __func__);
  return 0;
}

int ltq_v4l2_vidioc_cropcap() {
  v4l2_cropcap c = {};
  c.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (handset_dev_ioctl(camfd, VIDIOC_CROPCAP, &c) != 0) {
    printf("%s failed\n", __func__);
    return -1;
  }
  printf("type:%d\n", c.type);
  printf("bounds: left-%d, top-%d, width-%d, height-%d\n", c.bounds.left, c.bounds.top,
         c.bounds.width, c.bounds.height);
  printf("defrect: left-%d, top-%d, width-%d, height-%d\n", c.defrect.left, c.defrect.top,
         c.defrect.width, c.defrect.height);
  printf("pixelaspect: numerator-%d, denominator-%d\n", c.pixelaspect.numerator,
         c.pixelaspect.denominator);
  return 1;
}

int ltq_v4l2_vidioc_g_crop() {
  v4l2_crop c = {};
  c.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (handset_dev_ioctl(camfd, VIDIOC_G_CROP, &c) != 0) {
    printf("%s failed\n", __func__);
    return -1;
  }
  printf("type:%d\n", c.type);
  printf("left-%d, top-%d, width-%d, height-%d\n", c.c.left, c.c.top, c.c.width, c.c.height);
  return 0;
}

// Sets the crop rectangle to the driver's own default, which has to be read first. A complete run
// prints the success line twice, once for each request.
int ltq_v4l2_vidioc_s_crop() {
  v4l2_cropcap cap = {};
  cap.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (handset_dev_ioctl(camfd, VIDIOC_CROPCAP, &cap) != 0) {
    printf("%s failed\n", __func__);
    return -1;
  }
  printf("%s success\n", __func__);
  v4l2_crop c = {};
  c.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  c.c = cap.defrect;
  if (handset_dev_ioctl(camfd, VIDIOC_S_CROP, &c) != 0) {
    printf("%s failed\n", __func__);
    return -1;
  }
  printf("%s success\n", __func__);
  return 0;
}

// Checks that the driver answers a read of the named control. The value itself is not printed.
int ltq_v4l2_vidioc_g_ctrl(const char *name) {
  std::vector<std::string> t = split(name);
  uint32_t id = 0;
  if (t.empty() || !control_id(t[0], &id)) {
    printf("%s: invalid ID\n", __func__);
    return -1;
  }
  v4l2_control c = {};
  c.id = id;
  if (handset_dev_ioctl(camfd, VIDIOC_G_CTRL, &c) != 0) {
    printf("%s failed\n", __func__);
    return -1;
  }
  printf("%s successed\n", __func__);
  return 0;
}

int ltq_v4l2_vidioc_s_ctrl(const char *text) {
  std::vector<std::string> t = split(text);
  uint32_t id = 0;
  if (t.empty() || !control_id(t[0], &id)) {
    printf("%s: invalid ID\n", __func__);
    return -1;
  }
  long value = 0;
  // A missing or unreadable value is replaced by the control's default as the driver reports it.
  // "V4L2_CID_CONTRAST,5" writes 5, while the name alone writes the default. Only the second path
  // changes the shared queryctrl.
  if (t.size() < 2 || !to_long(t[1], &value)) {
    if (!query(id)) {
      printf("%s failed\n", __func__);
      return -1;
    }
    value = queryctrl.default_value;
  }
  v4l2_control c = {};
  c.id = id;
  c.value = static_cast<int32_t>(value);
  if (handset_dev_ioctl(camfd, VIDIOC_S_CTRL, &c) != 0) {
    printf("%s failed\n", __func__);
    return -1;
  }
  printf("%s successed\n", __func__);
  return 0;
}

// With a name it tests that control; with null or empty text it walks the 34 identifiers from
// 0x980900 to 0x980921. The walk goes on after a failure, and a single failure makes the final
// result -1.
int ltq_v4l2_vidioc_queryctrl(const char *name) {
  if (name && *name) {
    uint32_t id = 0;
    if (!control_id(split(name).empty() ? "" : split(name)[0], &id)) {
      printf("%s: invalid ID\n", __func__);
      return -1;
    }
    return query_one(__func__, id);
  }
  int result = 0;
  for (uint32_t id = V4L2_CID_BASE; id <= 0x980921; ++id) {
    if (query_one(__func__, id) != 0) result = -1;
  }
  return result;
}

// Lists menu items of the named control, or of the one queried last if the text has no tokens.
// Either way the control is queried afresh, so the limits used below are current.
int ltq_v4l2_vidioc_querymenu(const char *text) {
  std::vector<std::string> t = split(text);
  if (!t.empty()) {
    uint32_t id = 0;
    if (!control_id(t[0], &id) || !query(id)) {
      printf("%s not supported\n", text);
      return -1;
    }
  } else if (queryctrl.id == 0 || !query(queryctrl.id)) {
    printf("%s not supported\n", text ? text : "");
    return -1;
  }
  long first = 0, end = 0;
  // The range applies when both numbers are readable, and its end is exclusive:
  // "V4L2_CID_CONTRAST,0,2" asks for items 0 and 1. Otherwise the whole menu is listed, with 1
  // added because the driver's maximum is inclusive.
  if (t.size() >= 3 && to_long(t[1], &first) && to_long(t[2], &end)) {
    return menu_items(__func__, first, end);
  }
  return menu_items(__func__, queryctrl.minimum, static_cast<int64_t>(queryctrl.maximum) + 1);
}
