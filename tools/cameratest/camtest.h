// State the camera test console's parts share: the program globals, the
// streams, the JPEG output, the menus' actions and the test-suite server.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <atomic>

#include "intrfc.h"
#include "kamtrax.h"

// Interface kinds.
enum { CAMTEST_NATIVE = 1, CAMTEST_V4L2 = 2 };

extern void *libvcamera;
extern int interfaceType;
extern int camfd;
extern int ctrlfd;
extern char sdcard_path[256];
// Set to -1 by the library's time-out callback (a library thread).
extern std::atomic<int> camtest_error_flag;
// Where the menus and prompts read keys and numbers (standard input).
extern FILE *camtest_input;

extern void (*LINK_camframe_free_video)(CamFrame *);
extern void (*LINK_cam_frame_flush_free_video)(void);
extern cam_frame_callback_t *LINK_camframe_video_callback;
extern cam_frame_callback_t *LINK_camframe_callback;
extern cam_void_callback_t *LINK_camframe_timeout_callback;
extern cam_void_callback_t *LINK_kxcamera_shutter_callback;
extern cam_jpegfragment_callback_t *LINK_jpegfragment_callback;
extern cam_void_callback_t *LINK_jpeg_callback;

// Entry of the program; the status main returns.
int camtest_main(int argc, char **argv);

// Streams (per menu run or test-suite session).
extern CamDimension *dimension;
extern CamFrame frames[4];
extern CamFrame video_frames[8];
extern CamCropInfo cropInfo;
extern int32_t *sharpness_AF;
extern int preview_video_resolution_flag;
extern uint32_t raw_snapshot_buffer_size;
int camtest_setup_streams();
int camtest_teardown_streams();
int camtest_take_snapshot(int mode);
int camtest_take_raw_snapshot();
void camtest_streams_reset();

// Bounded "%s/<name>" file names; false when the result does not fit.
bool camtest_file_name(char (&out)[256], const char *dir, const char *format, int counter);
// Writes `len` bytes to a new or truncated file (mode 0777); 0 or -1.
int camtest_write_file(const char *path, const void *data, size_t len);

// JPEG output, handed over between the main thread and the encoder.
extern FILE *jpege_fout;
int camtest_jpeg_open_output(const char *path);
void camtest_jpeg_wait();
void camtest_jpeg_abandon();
void test_app_jpeg_fwrite(uint8_t *data, uint32_t len);
void test_app_jpeg_fclose();

// Video writer.
void test_app_kxcamera_videoframe_callback(CamFrame *frame);
void camtest_video_enqueue(CamFrame *frame);
CamFrame *camtest_video_dequeue();
void camtest_video_flush();
int camtest_video_writer_start();
void camtest_video_writer_stop();
void camtest_video_write_frame(CamFrame *frame);
void camtest_video_frame_release(CamFrame *frame);
void camtest_video_reset();

// Start and stop wrappers: 0, or -1 when the result's low byte is 0.
int camtest_start_video();
int camtest_stop_video();
int camtest_start_recording();
int camtest_stop_recording();
int camtest_start_preview();
int camtest_stop_preview();

// Actions shared by the menus and the test-suite server.
int camtest_print_max_zoom();
int camtest_print_zoom_ratios();
int camtest_zoom_in(bool smooth);
int camtest_zoom_out(bool smooth);
int camtest_contrast_up();
int camtest_contrast_down();
int camtest_saturation_up();
int camtest_saturation_down();
int camtest_brightness_up();
int camtest_brightness_down();
int camtest_sharpness_up();
int camtest_sharpness_down();
int camtest_ev_up();
int camtest_ev_down();
int camtest_iso_up();
int camtest_iso_down();
int camtest_cycle_effect();
int camtest_cycle_antibanding();
int camtest_cycle_white_balance();
int camtest_cycle_aec_mode();
int camtest_cycle_led_mode();
int camtest_cycle_hue();
int camtest_cycle_focus_rect();
int camtest_rotate_jpeg();
int camtest_toggle_hjr();
int camtest_toggle_lens_shading();
int camtest_toggle_fps_mode();
int camtest_toggle_motion_iso();
int camtest_toggle_caf();
int camtest_toggle_af_mode();
int camtest_step_af();
int camtest_print_af_step();
int camtest_print_af_sharpness();
int camtest_cancel_af();
int camtest_enable_afd();
int camtest_enable_la();
int camtest_disable_la();
int camtest_aec_roi_index_prompt();
int camtest_aec_roi_location_prompt();
int camtest_aec_roi_disable();
int camtest_bl_detection(int on);
int camtest_snow_detection(int on);
int camtest_set_bestshot(int row);
int camtest_set_preview_size(int id);
int camtest_set_snapshot_size(int id);
int camtest_set_fps(int fps);
void camtest_settings_reset();
extern int hjr_status;
extern int lens_shading_enabled;
extern int iso;

// Menus.
int camtest_key_to_choice(int c);
void camtest_print_menu(int menu);
int camtest_menu_step(int menu, int key, int *action, int *parameter);
int camtest_menu_loop();

// V4L2 self-tests.
int ltq_v4l2_vidioc_g_fmt();
int ltq_v4l2_vidioc_s_fmt();
int ltq_v4l2_vidioc_cropcap();
int ltq_v4l2_vidioc_g_crop();
int ltq_v4l2_vidioc_s_crop();
int ltq_v4l2_vidioc_g_ctrl(const char *name);
int ltq_v4l2_vidioc_s_ctrl(const char *text);
int ltq_v4l2_vidioc_queryctrl(const char *name);
int ltq_v4l2_vidioc_querymenu(const char *text);
void camtest_v4l2_selftest_reset();

// Test-suite server.
struct CamTsCommand {
  const char *name;
  int id;
};
extern const CamTsCommand string_to_id_table[119];
int camtest_ts_lookup(const char *name);
int testsuite_server_setup(const char *address, const char *port);
int testsuite_server_manager(const char *address, const char *port);
int testsuite_server(int client);
int camtest_ts_recv(int sock, char **text);
int camtest_ts_send(int sock, const char *text);
int camtest_ts_parse(char *text, const char **argument, const char **expected);
int camtest_ts_execute(int id, const char *argument, const char *expected);
int camtest_ts_dispatch(int id, const char *argument);
int camtest_ts_read_script(const char *path, char *line);
void camtest_ts_list_commands();
void camtest_ts_reset();
