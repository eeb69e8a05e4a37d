// The simulated camera control node: control commands, buffer
// (un)registration and the get-picture request, each logged and answered as
// the scenario says.
#include <errno.h>
#include <string.h>

#include <string>

#include "stand_in.h"

namespace kamtrax {

namespace {

// Types the scenario does not list give 0, so a command succeeds unless it is scripted to fail.
// The get-picture request looks itself up here under type 0.
int scripted_result(int type) {
  auto it = scenario().cmd_result.find(type);
  return it == scenario().cmd_result.end() ? 0 : it->second;
}

// A driver result as the ioctl returns it: -1 alone means EIO.
int ioctl_result(int r) {
  // The node's handlers return negated errno values, in which a plain -1 would read as EPERM. A
  // scripted -22 therefore passes through as EINVAL, while -1 is turned into -EIO.
  if (r >= 0) return r;
  return r == -1 ? -EIO : r;
}

// What the driver does for a command that succeeded (state mutex held).
void run_command(CamCtrlCmd *cmd) {
  Camera &cam = camera();
  Scenario &s = scenario();
  switch (cmd->type) {
    case 1:
      if (cmd->value && cmd->length >= sizeof(CamDimension)) {
        // The record goes both ways: the caller's sizes are taken over whole, the processed and
        // raw sizes are then overwritten, and the result is copied back. get_picture later sizes
        // its buffers from these processed fields, so this command has to come before a picture.
        memcpy(&cam.dim, cmd->value, sizeof cam.dim);
        cam.dim.orig_picture_dx = cam.dim.picture_width;
        cam.dim.orig_picture_dy = cam.dim.picture_height;
        cam.dim.thumbnail_width = cam.dim.ui_thumbnail_width;
        cam.dim.thumbnail_height = cam.dim.ui_thumbnail_height;
        cam.dim.raw_picture_width = s.raw_width;
        cam.dim.raw_picture_height = s.raw_height;
        memcpy(cmd->value, &cam.dim, sizeof cam.dim);
      }
      break;
    case 47:
      if (cmd->value && cmd->length >= 4) {
        int32_t max = s.max_zoom;
        memcpy(cmd->value, &max, 4);
      }
      break;
    case 48:
      if (cmd->value) {
        auto *out = static_cast<uint8_t *>(cmd->value);
        // The length counts bytes and each ratio takes two, so a length of 7 yields three entries
        // and leaves the last byte alone. Entries past the scripted ones follow a line: index 3
        // gives 100 + 30 = 130.
        for (size_t i = 0; i < cmd->length / 2u; ++i) {
          uint16_t r =
              i < s.zoom_ratios.size() ? s.zoom_ratios[i] : static_cast<uint16_t>(100 + 10 * i);
          memcpy(out + 2 * i, &r, 2);
        }
      }
      break;
    case 49:
    case 53:
      if (cmd->value && cmd->length >= 4) {
        int32_t v = cmd->type == 49 ? 1234 : 17;
        memcpy(cmd->value, &v, 4);
      }
      break;
    case 38:
      cam.preview_on = false;
      break;
    case 39:
      cam.preview_on = true;
      break;
    case 57:
      cam.video_on = true;
      // A scripted time-out at once: reported as the video starts.
      if (s.timeout_after == 0 && camframe_timeout_callback) {
        log_line("\"ev\":\"timeout\",\"after\":0");
        camframe_timeout_callback();
      }
      break;
    case 58:
      cam.video_on = false;
      break;
    default:
      break;
  }
}

int control_command(CamCtrlCmd *cmd) {
  // Logged before the command runs, so the value shown is what the caller sent and not the answer
  // written over it.
  log_line("\"ev\":\"cmd\",\"type\":" + std::to_string(cmd->type) +
           ",\"len\":" + std::to_string(cmd->length) + ",\"value\":\"" +
           hex(cmd->value, cmd->length) + "\",\"timeout\":" + std::to_string(cmd->timeout_ms));
  std::lock_guard<std::recursive_mutex> lock(state_mutex());
  int r = scripted_result(cmd->type);
  auto st = scenario().cmd_status.find(cmd->type);
  if (r >= 0) run_command(cmd);
  // A scripted status wins even when the command failed, cut to its low byte, so -1 is stored as
  // 255. Without one, success stores 1 and failure leaves the caller's field as it was.
  if (st != scenario().cmd_status.end()) {
    cmd->status = static_cast<uint8_t>(st->second);
  } else if (r >= 0) {
    cmd->status = 1;
  }
  return ioctl_result(r);
}

// The mapped field tests only the first byte of the buffer; fill_snapshot checks the full ranges
// later.
std::string pmem_fields(const CamPmemInfo &p) {
  return ",\"kind\":" + std::to_string(p.type) + ",\"len\":" + std::to_string(p.len) +
         ",\"offset\":" + std::to_string(p.offset) + ",\"y_off\":" + std::to_string(p.y_off) +
         ",\"cbcr_off\":" + std::to_string(p.cbcr_off) + ",\"active\":" + std::to_string(p.active) +
         ",\"mapped\":" + (inside_mapping(p.vaddr, 1) ? "true" : "false");
}

// Entries are matched by address and kind together, so one address can be registered under two
// kinds. Any earlier match is removed first, which makes a repeated registration replace the old
// offsets instead of filling the buffer twice. Unregistering an unknown buffer still returns 0.
int register_pmem(CamPmemInfo *p, bool unregister) {
  log_line(std::string("\"ev\":\"") + (unregister ? "unreg\"" : "reg\"") + pmem_fields(*p));
  std::lock_guard<std::recursive_mutex> lock(state_mutex());
  auto &list = camera().registered;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->vaddr == p->vaddr && it->type == p->type) {
      list.erase(it);
      break;
    }
  }
  if (!unregister) list.push_back(*p);
  return 0;
}

int get_picture(CamCtrlCmd *cmd) {
  log_line("\"ev\":\"picture\",\"len\":" + std::to_string(cmd->length) +
           ",\"timeout\":" + std::to_string(cmd->timeout_ms));
  std::lock_guard<std::recursive_mutex> lock(state_mutex());
  int r = scripted_result(0);
  if (r < 0) return ioctl_result(r);
  const CamDimension &d = camera().dim;
  // Each registered still-picture buffer is filled at the size of its own kind; preview and video
  // registrations are passed over. A kind whose width or height is zero gets nothing.
  for (const CamPmemInfo &buf : camera().registered) {
    if (buf.type == CAM_PMEM_THUMBNAIL) fill_snapshot(buf, d.thumbnail_width, d.thumbnail_height);
    if (buf.type == CAM_PMEM_MAINIMG) fill_snapshot(buf, d.orig_picture_dx, d.orig_picture_dy);
    if (buf.type == CAM_PMEM_RAW_MAINIMG) {
      fill_snapshot(buf, d.raw_picture_width, d.raw_picture_height);
    }
  }
  // Raised after the loop, so all buffers of one picture are drawn with the same number and the
  // next picture gets another. A scripted failure returns earlier and does not count.
  ++camera().snapshot_count;
  return r;
}

int node_open(void *) {
  load_scenario();
  return 0;
}

int node_ioctl(void *, unsigned long request, void *arg) {
  // Checked ahead of the request code because the handlers dereference the argument without a test
  // of their own.
  if (!arg) return -EFAULT;
  switch (request) {
    case CAM_IOCTL_CTRL_COMMAND:
      return control_command(static_cast<CamCtrlCmd *>(arg));
    case CAM_IOCTL_REGISTER_PMEM:
      return register_pmem(static_cast<CamPmemInfo *>(arg), false);
    case CAM_IOCTL_UNREGISTER_PMEM:
      return register_pmem(static_cast<CamPmemInfo *>(arg), true);
    case CAM_IOCTL_GET_PICTURE:
      return get_picture(static_cast<CamCtrlCmd *>(arg));
    default:
      return -ENOTTY;
  }
}

}  // namespace

handset_dev_ops control_node_ops() {
  return handset_dev_ops{node_open, nullptr, node_ioctl};
}

// Luma, then chroma at the registered offsets; raw pictures are luma only.
void fill_snapshot(const CamPmemInfo &buf, unsigned width, unsigned height) {
  // Widened before multiplying so that the product is computed in size_t.
  size_t luma = static_cast<size_t>(width) * height;
  if (!luma) return;
  std::vector<uint8_t> frame = pattern_frame(width, height, camera().snapshot_count);
  auto *base = static_cast<uint8_t *>(buf.vaddr);
  bool raw = buf.type == CAM_PMEM_RAW_MAINIMG;
  size_t chroma = raw ? 0 : frame.size() - luma;
  // Both planes are checked before either is written, so a refused buffer keeps its old content in
  // full instead of receiving luma alone.
  if (!inside_mapping(base + buf.y_off, luma) ||
      (chroma && !inside_mapping(base + buf.cbcr_off, chroma))) {
    log_line("\"ev\":\"fill_refused\",\"kind\":" + std::to_string(buf.type));
    return;
  }
  memcpy(base + buf.y_off, frame.data(), luma);
  if (chroma) memcpy(base + buf.cbcr_off, frame.data() + luma, chroma);
  log_line("\"ev\":\"filled\",\"kind\":" + std::to_string(buf.type) +
           ",\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
           ",\"crc32\":" + std::to_string(crc32(frame.data(), luma + chroma)));
}

}  // namespace kamtrax
