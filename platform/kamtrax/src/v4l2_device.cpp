// The simulated V4L2 capture device of the camera driver: format, cropping,
// a table of controls with menus, user-pointer buffers, streaming and the
// driver's private snapshot requests, with the kernel's records.
#include <errno.h>
#include <string.h>

#include <string>
#include <vector>

#include "kamtrax_v4l2.h"
#include "stand_in.h"

namespace kamtrax {

namespace {

// Answers V4L2 requests from one process-wide Device, reached through the open and ioctl callbacks
// that v4l2_device_ops hands out. Opening reloads the scenario and resets the format, control
// values and buffer queue. A known request with an argument is logged, checked against the
// scenario's scripted errors and only then passed to handle under the state mutex. Snapshot
// buffers gather in the queue through QBUF until the get-picture request fills and drops them. A
// fixed table describes the controls, while the Device stores just the values that were set.
// Errors come back as negative errno values.
struct Control {
  uint32_t id;
  uint32_t type;
  const char *name;
  int32_t minimum, maximum, step, default_value;
  uint32_t flags;
  std::vector<const char *> items;  // menu controls
};

// Standard ids are the V4L2 base 0x980900 plus their offsets.
const std::vector<Control> &controls() {
  // For a menu the maximum must be the index of the last item, as in Exposure with 0 to 4 and five
  // names: S_CTRL checks against the maximum, QUERYMENU against the item count. Volume is listed
  // but disabled, so QUERYCTRL describes it while G_CTRL and S_CTRL answer -EINVAL.
  static const std::vector<Control> table = {
      {0x980900, V4L2_CTRL_TYPE_INTEGER, "Brightness", 0, 6, 1, 3, 0, {}},
      {0x980901, V4L2_CTRL_TYPE_INTEGER, "Contrast", 0, 10, 1, 5, 0, {}},
      {0x980902, V4L2_CTRL_TYPE_INTEGER, "Saturation", 0, 10, 1, 5, 0, {}},
      {0x980903, V4L2_CTRL_TYPE_INTEGER, "Hue", 0, 300, 60, 0, 0, {}},
      {0x980905, V4L2_CTRL_TYPE_INTEGER, "Volume", 0, 100, 1, 50, V4L2_CTRL_FLAG_DISABLED, {}},
      {0x980911,
       V4L2_CTRL_TYPE_MENU,
       "Exposure",
       0,
       4,
       1,
       2,
       0,
       {"EV -2", "EV -1", "EV 0", "EV +1", "EV +2"}},
      {0x980912,
       V4L2_CTRL_TYPE_MENU,
       "Auto Exposure Mode",
       0,
       2,
       1,
       1,
       0,
       {"Average", "Center Weighted", "Spot Metering"}},
      {0x980913, V4L2_CTRL_TYPE_INTEGER, "ISO", 0, 5, 1, 0, 0, {}},
      {0x980918,
       V4L2_CTRL_TYPE_MENU,
       "Power Line Frequency",
       0,
       2,
       1,
       0,
       0,
       {"Disabled", "50 Hz", "60 Hz"}},
      {0x98091b, V4L2_CTRL_TYPE_INTEGER, "Sharpness", 0, 30, 2, 10, 0, {}},
      {CAM_V4L2_CID_MOTION_ISO, V4L2_CTRL_TYPE_BOOLEAN, "Motion ISO", 0, 1, 1, 0, 0, {}},
      {CAM_V4L2_CID_SPECIAL_EFFECT, V4L2_CTRL_TYPE_INTEGER, "Special Effect", 0, 8, 1, 0, 0, {}},
      {CAM_V4L2_CID_HJR, V4L2_CTRL_TYPE_BOOLEAN, "HJR", 0, 1, 1, 0, 0, {}},
      {CAM_V4L2_CID_LED_MODE, V4L2_CTRL_TYPE_INTEGER, "LED Mode", 0, 3, 1, 0, 0, {}},
      {CAM_V4L2_CID_PREPARE_SNAPSHOT, V4L2_CTRL_TYPE_BUTTON, "Prepare Snapshot", 0, 0, 0, 0, 0, {}},
  };
  return table;
}

// The pointer stays valid because the table is static and constant. Callers turn null into
// -EINVAL.
const Control *find_control(uint32_t id) {
  for (const Control &c : controls()) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

// An id missing from values means that the control still has its table default.
struct Device {
  v4l2_pix_format fmt{};
  std::map<uint32_t, int32_t> values;
  // Notes from one QBUF call. The memory at ptr stays the caller's and must remain mapped until a
  // picture request has used it or the device is opened again.
  struct Queued {
    uintptr_t ptr;
    uint32_t bytes;
    uint32_t flags;
  };
  std::vector<Queued> queued;
};

// v4l2_open and v4l2_ioctl take the state mutex before they ask for this reference.
Device &device() {
  static Device d;
  return d;
}

// The names are also the keys of the scenario's "v4l2." lines, so renaming one changes which
// scripts match. A request added to handle needs an entry here too, since v4l2_ioctl refuses
// whatever has no name.
const char *request_name(unsigned long request) {
  switch (request) {
    case VIDIOC_G_FMT:
      return "G_FMT";
    case VIDIOC_S_FMT:
      return "S_FMT";
    case VIDIOC_CROPCAP:
      return "CROPCAP";
    case VIDIOC_G_CROP:
      return "G_CROP";
    case VIDIOC_S_CROP:
      return "S_CROP";
    case VIDIOC_QUERYCTRL:
      return "QUERYCTRL";
    case VIDIOC_QUERYMENU:
      return "QUERYMENU";
    case VIDIOC_G_CTRL:
      return "G_CTRL";
    case VIDIOC_S_CTRL:
      return "S_CTRL";
    case VIDIOC_QBUF:
      return "QBUF";
    case VIDIOC_STREAMON:
      return "STREAMON";
    case VIDIOC_STREAMOFF:
      return "STREAMOFF";
    case CAM_VIDIOC_START_SNAPSHOT:
      return "START_SNAPSHOT";
    case CAM_VIDIOC_GET_PICTURE:
      return "GET_PICTURE";
    case CAM_VIDIOC_STOP_SNAPSHOT:
      return "STOP_SNAPSHOT";
    default:
      return nullptr;
  }
}

// The fields a request names, for the log.
std::string fields(unsigned long request, const void *arg) {
  // Each text starts with a comma because v4l2_ioctl appends it to the request name. The argument
  // is cast by request, so it must be non-null and of that request's type.
  switch (request) {
    case VIDIOC_S_FMT: {
      auto *f = static_cast<const v4l2_format *>(arg);
      return ",\"width\":" + std::to_string(f->fmt.pix.width) +
             ",\"height\":" + std::to_string(f->fmt.pix.height) +
             ",\"pixelformat\":" + std::to_string(f->fmt.pix.pixelformat) +
             ",\"field\":" + std::to_string(f->fmt.pix.field);
    }
    case VIDIOC_S_CROP: {
      auto *c = static_cast<const v4l2_crop *>(arg);
      return ",\"left\":" + std::to_string(c->c.left) + ",\"top\":" + std::to_string(c->c.top) +
             ",\"width\":" + std::to_string(c->c.width) +
             ",\"height\":" + std::to_string(c->c.height);
    }
    case VIDIOC_QUERYCTRL:
      return ",\"id\":" + std::to_string(static_cast<const v4l2_queryctrl *>(arg)->id);
    case VIDIOC_QUERYMENU: {
      auto *m = static_cast<const v4l2_querymenu *>(arg);
      return ",\"id\":" + std::to_string(m->id) + ",\"index\":" + std::to_string(m->index);
    }
    // The log is written before the request runs, so for G_CTRL this value is what the caller left
    // in the field, not the answer.
    case VIDIOC_G_CTRL:
    case VIDIOC_S_CTRL: {
      auto *c = static_cast<const v4l2_control *>(arg);
      return ",\"id\":" + std::to_string(c->id) + ",\"value\":" + std::to_string(c->value);
    }
    case VIDIOC_QBUF: {
      auto *b = static_cast<const v4l2_buffer *>(arg);
      return ",\"bytesused\":" + std::to_string(b->bytesused) +
             ",\"flags\":" + std::to_string(b->flags) + ",\"memory\":" + std::to_string(b->memory) +
             ",\"length\":" + std::to_string(b->length);
    }
    default:
      return "";
  }
}

// The flags tell the buffers apart, and entries with other flags are dropped unfilled. Clearing
// the queue keeps the next picture request from writing to old buffers. The count rises even when
// nothing was queued.
void fill_queued_snapshots(Device &d) {
  for (const Device::Queued &q : d.queued) {
    CamPmemInfo buf{};
    buf.vaddr = reinterpret_cast<void *>(q.ptr);
    if (q.flags == 0x201) {
      buf.type = CAM_PMEM_MAINIMG;
      // Chroma follows one luma byte per pixel: at 640 x 480 it starts at 307200.
      buf.cbcr_off = d.fmt.width * d.fmt.height;
      fill_snapshot(buf, d.fmt.width, d.fmt.height);
    } else if (q.flags == 0x101) {
      buf.type = CAM_PMEM_THUMBNAIL;
      // The queue holds no thumbnail size, only a byte count, so the buffer is described as a
      // single row of that many pixels with the chroma after it.
      buf.cbcr_off = q.bytes;
      fill_snapshot(buf, q.bytes, 1);
    }
  }
  d.queued.clear();
  ++camera().snapshot_count;
}

// Needs the state mutex held and a non-null arg, both ensured by v4l2_ioctl. Each error return
// comes before the first write to the caller's structure.
int handle(Device &d, unsigned long request, void *arg) {
  Scenario &s = scenario();
  switch (request) {
    case VIDIOC_G_FMT:
    case VIDIOC_S_FMT: {
      auto *f = static_cast<v4l2_format *>(arg);
      if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return -EINVAL;
      // S_FMT stores these four fields as given, without a size check. Both requests then report
      // the stored format, so fields such as bytesperline and sizeimage come back as 0.
      if (request == VIDIOC_S_FMT) {
        d.fmt.width = f->fmt.pix.width;
        d.fmt.height = f->fmt.pix.height;
        d.fmt.pixelformat = f->fmt.pix.pixelformat;
        d.fmt.field = f->fmt.pix.field;
      }
      v4l2_pix_format out = d.fmt;
      out.priv = f->fmt.pix.priv;  // the driver's word: never read here
      f->fmt.pix = out;
      return 0;
    }
    case VIDIOC_CROPCAP: {
      auto *c = static_cast<v4l2_cropcap *>(arg);
      if (c->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return -EINVAL;
      // The bounds follow the scenario's "raw" key, 2592 x 1944 when it is not set.
      c->bounds = v4l2_rect{0, 0, s.raw_width, s.raw_height};
      c->defrect = c->bounds;
      c->pixelaspect = v4l2_fract{1, 1};
      return 0;
    }
    case VIDIOC_G_CROP: {
      // The driver reports its zoom range in the crop width.
      auto *c = static_cast<v4l2_crop *>(arg);
      if (c->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return -EINVAL;
      c->c = v4l2_rect{0, 0, static_cast<uint32_t>(s.max_zoom), s.raw_height};
      return 0;
    }
    case VIDIOC_S_CROP:
      // The rectangle is not stored. It shows up in the log, and a later G_CROP still answers from
      // the scenario.
      return static_cast<v4l2_crop *>(arg)->type == V4L2_BUF_TYPE_VIDEO_CAPTURE ? 0 : -EINVAL;
    case VIDIOC_QUERYCTRL: {
      auto *q = static_cast<v4l2_queryctrl *>(arg);
      const Control *c = find_control(q->id);
      if (!c) return -EINVAL;
      // Wipes the caller's id as well, so the lookup has to come first. It also zeroes the
      // reserved fields.
      memset(q, 0, sizeof *q);
      q->id = c->id;
      q->type = c->type;
      snprintf(reinterpret_cast<char *>(q->name), sizeof q->name, "%s", c->name);
      q->minimum = c->minimum;
      q->maximum = c->maximum;
      q->step = c->step;
      q->default_value = c->default_value;
      q->flags = c->flags;
      return 0;
    }
    case VIDIOC_QUERYMENU: {
      auto *m = static_cast<v4l2_querymenu *>(arg);
      const Control *c = find_control(m->id);
      // The index is unsigned, so one comparison covers the range. With three items, index 3 gives
      // -EINVAL, which tells a program listing the menu that it has reached the end.
      if (!c || c->type != V4L2_CTRL_TYPE_MENU || m->index >= c->items.size()) return -EINVAL;
      // The structure is both input and output, so its two inputs are saved before it is cleared.
      uint32_t id = m->id, index = m->index;
      memset(m, 0, sizeof *m);
      m->id = id;
      m->index = index;
      snprintf(reinterpret_cast<char *>(m->name), sizeof m->name, "%s", c->items[index]);
      return 0;
    }
    case VIDIOC_G_CTRL:
    case VIDIOC_S_CTRL: {
      auto *v = static_cast<v4l2_control *>(arg);
      const Control *c = find_control(v->id);
      if (!c || (c->flags & V4L2_CTRL_FLAG_DISABLED)) return -EINVAL;
      if (request == VIDIOC_G_CTRL) {
        auto it = d.values.find(c->id);
        v->value = it == d.values.end() ? c->default_value : it->second;
        return 0;
      }
      // A button triggers an action and its value has no meaning, so it skips the range check. For
      // Brightness, 0 to 6 pass and 7 gives -ERANGE.
      if (c->type != V4L2_CTRL_TYPE_BUTTON && (v->value < c->minimum || v->value > c->maximum)) {
        return -ERANGE;
      }
      d.values[c->id] = v->value;
      return 0;
    }
    case VIDIOC_QBUF: {
      auto *b = static_cast<v4l2_buffer *>(arg);
      if (b->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || b->memory != V4L2_MEMORY_USERPTR)
        return -EINVAL;
      d.queued.push_back({static_cast<uintptr_t>(b->m.userptr), b->bytesused, b->flags});
      return 0;
    }
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF:
      // The argument points to a plain int holding the buffer type, not to a structure.
      if (*static_cast<int *>(arg) != V4L2_BUF_TYPE_VIDEO_CAPTURE) return -EINVAL;
      camera().preview_on = request == VIDIOC_STREAMON;
      return 0;
    case CAM_VIDIOC_START_SNAPSHOT:
    // Accepted without effect: the buffers are filled by GET_PICTURE alone.
    case CAM_VIDIOC_STOP_SNAPSHOT:
      return 0;
    case CAM_VIDIOC_GET_PICTURE:
      fill_queued_snapshots(d);
      return 0;
    default:
      return -ENOTTY;
  }
}

// The order matters. The null test must precede fields, which reads through arg, and logging
// precedes the scripted error, so requests made to fail are logged too.
int v4l2_ioctl(void *, unsigned long request, void *arg) {
  const char *name = request_name(request);
  if (!name) return -ENOTTY;
  if (!arg) return -EFAULT;
  log_line(std::string("\"ev\":\"v4l2\",\"req\":\"") + name + "\"" + fields(request, arg));
  std::lock_guard<std::recursive_mutex> lock(state_mutex());
  auto it = scenario().v4l2_errno.find(name);
  if (it != scenario().v4l2_errno.end() && it->second != 0) {
    // A script may give the errno with either sign: 5 and -5 both return -5.
    return it->second > 0 ? -it->second : it->second;
  }
  return handle(device(), request, arg);
}

int v4l2_open(void *) {
  // Called before the lock is taken here, so reading the file does not hold up other threads.
  load_scenario();
  std::lock_guard<std::recursive_mutex> lock(state_mutex());
  device() = Device{};
  device().fmt.width = 640;
  device().fmt.height = 480;
  device().fmt.pixelformat = V4L2_PIX_FMT_YVU420;
  device().fmt.field = V4L2_FIELD_NONE;
  return 0;
}

}  // namespace

handset_dev_ops v4l2_device_ops() {
  return handset_dev_ops{v4l2_open, nullptr, v4l2_ioctl};
}

}  // namespace kamtrax
