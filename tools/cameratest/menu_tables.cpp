// The console's menu texts and size tables, and the printing of a menu.
#include "menu_tables.h"

#include <stdio.h>
#include <string.h>

#include "camtest.h"

// Holds the texts of the console's 15 menus and prints one of them, each row with its key. kMenus
// ties a menu number to a header, a prompt and rows, and camtest_print_menu walks those rows. The
// main menu derives a key from the row's id, while the sub-menus derive it from the row's
// position, so moving a sub-menu row changes what its key selects. Row counts are repeated in
// kMenus and in the ranges of step_submenu, and all of them must agree with the arrays. The HJR
// and lens shading flags are read at print time, so the menu shows their current state.
const CamMenuRow camera_main_menu_tbl[38] = {
    {1, "Taking snapshot without shutsound."},
    {2, "Taking snapshot and JPEG encoding without shutsound."},
    {3, "Stop preview/video and exit camera."},
    {4, "Smooth zoom changes."},
    {5, "Contrast changes."},
    {6, "Saturation changes."},
    {7, "Toggle special effect mode. Default Off."},
    {8, "Brightness changes."},
    {9, "EV changes."},
    {10, "Set Anti Flicker in sequence: Off/50Hz/60Hz. Default Off."},
    {11,
     "Set Auto White Balance in sequence: Auto/Daylight/Incandescent/Fluorescent. Default "
     "Auto."},
    {12, "Toggle exposure mode(Average/Weighted/Metering). Default Weighted"},
    {13, "ISO changes."},
    {14, "Take Raw Picture."},
    {15, "Sharpness changes."},
    {16, "HJR changes:"},
    {17, "Do Auto focus - Macro/Normal."},
    {18, "Lens Shading:"},
    {19, "Toggle LED mode(Off/Auto/On/Torch). Default Off."},
    {20, "AF sharpness."},
    {21, "Preview/Video Resolution: SQCIF/QCIF/QVGA/CIF/VGA/WVGA... Default WVGA."},
    {22, "SnapShot Resolution: MP1/MP2/MP3/MP5/MP12... Default 1MP."},
    {23, "Toggle motion iso (Off/On). Default On."},
    {24, "Toggle Hue (0/60/120/180/240/300). Default 0."},
    {25, "Cancel Auto Focus."},
    {26, "Get AF step."},
    {27, "Set AF step."},
    {28, "Enable AFD."},
    {29, "Auto/Fix FPS."},
    {30, "Set FPS."},
    {31, "Start Video Recording."},
    {32, "Stop Video Recording."},
    {33, "LUMA Enable/Disable."},
    {34, "Enable CAF.(This feature is enabled only during video recording)"},
    {35,
     "Simulate touch AEC - Enable ROI based AEC and test starting from region index 0. "
     "Default Off."},
    {36, "Set Backlight or Snow Scene Detection."},
    {37, "Toggle Jpeg rotation 0/90/180/270... Default 0."},
    {39, "Set Best Shot mode in sequence"},
};

// Row order is tied to kZoom in step_submenu: the fifth row has key E and runs action 4, which
// prints the maximum zoom. Moving a row here means moving its entry there.
const CamMenuRow camera_zoom_tbl[6] = {
    {1, "Increase smooth zoom."},
    {2, "Decrease smooth zoom."},
    {3, "Increase step smooth zoom."},
    {4, "Decrease step smooth zoom."},
    {5, "Print max zoom."},
    {6, "Print zoom ratios."},
};
// In the two-row menus listed in kRowActions the action is the menu's first action plus the row's
// position. Key B here gives 10 + 2 - 1 = 11, the decrease, so the increase row has to stay first.
const CamMenuRow camera_contrast_tbl[2] = {{1, "Increase Contrast by one step."},
                                           {2, "Decrease Contrast by one step."}};
const CamMenuRow camera_saturation_tbl[2] = {{1, "Increase Satuation by one step."},
                                             {2, "Decrease Satuation by one step."}};
const CamMenuRow camera_brightness_tbl[2] = {{1, "Increase Brightness by one step."},
                                             {2, "Decrease Brightness by one step."}};
const CamMenuRow camera_EV_tbl[2] = {{1, "Increase EV by one step."},
                                     {2, "Decrease EV by one step."}};
const CamMenuRow camera_ISO_tbl[2] = {{1, "Increase ISO."}, {2, "Decrease ISO."}};
const CamMenuRow camera_sharpness_tbl[2] = {{1, "Increase Sharpness."}, {2, "Decrease Sharpness."}};
const CamMenuRow camera_la_tbl[2] = {{1, "Enable Luma Adaptation."},
                                     {2, "Disable Luma Adaptation."}};
// Keys A to C become actions 46 to 48 by position.
const CamMenuRow camera_aecroi_tbl[3] = {
    {1, "Set ROI index."}, {2, "Set ROI location."}, {3, "Disable Aec ROI."}};
// Keeps the order of kTexts in step_submenu, which echoes the choice, and of actions 50 to 53.
const CamMenuRow bl_n_snow_detect_tbl[4] = {
    {1, "Backlight Detection on."},
    {2, "Backlight Detection off."},
    {3, "Snow Scene Detection on."},
    {4, "Snow Scene Detection off."},
};
// The 17 rows get keys A to Q. The menu step hands on the row's position counted from 0, so key A
// yields parameter 0 and key Q yields 16.
const CamMenuRow bestshot_mode_tbl[17] = {
    {0, "Bestshot Mode: Off"},
    {1, "Bestshot Mode: Landscape"},
    {3, "Bestshot Mode: Beach"},
    {2, "Bestshot Mode: Snow"},
    {4, "Bestshot Mode: Sunset"},
    {5, "Bestshot Mode: Night"},
    {6, "Bestshot Mode: Portrait"},
    {7, "Bestshot Mode: Backlight"},
    {8, "Bestshot Mode: Sports"},
    {9, "Bestshot Mode: Antishake"},
    {10, "Bestshot Mode: Flowers"},
    {11, "Bestshot Mode: Candlelight"},
    {12, "Bestshot Mode: Fireworks"},
    {13, "Bestshot Mode: Party"},
    {14, "Bestshot Mode: Night_Portrait"},
    {15, "Bestshot Mode: Theatre"},
    {16, "Bestshot Mode: Action"},
};

// The choice goes to camtest_set_preview_size as a number counted from 1, equal to the id here:
// key F is 6, the WVGA row. Printing indexes the same row from 0, so ids must stay consecutive and
// in row order.
const CamSizeRow preview_video_dimension_tbl[9] = {
    {1, 128, 96, "SQCIF", "Preview/Video Resolution: SQCIF <128x96>"},
    {2, 176, 144, "QCIF", "Preview/Video Resolution: QCIF <176x144>"},
    {3, 320, 240, "QVGA", "Preview/Video Resolution: QVGA <320x240>"},
    {4, 352, 288, "CIF", "Preview/Video Resolution: CIF <352x288>"},
    {5, 640, 480, "VGA", "Preview/Video Resolution: VGA <640x480>"},
    {6, 800, 480, "WVGA", "Preview/Video Resolution: WVGA <800x480>"},
    {7, 800, 600, "SVGA", "Preview/Video Resolution: SVGA <800x600>"},
    {8, 1024, 768, "XGA", "Preview/Video Resolution: XGA <1024x768>"},
    {9, 1280, 720, "HD720", "Preview/Video Resolution: HD720 <1280x720>"},
};

// Numbered like the preview sizes, but with 16 rows, so the keys run from A to P; key K is 11, the
// 1280x960 row.
const CamSizeRow snapshot_dimension_tbl[16] = {
    {1, 128, 96, "SQCIF", "SnapShot Resolution: SQCIF <128x96>"},
    {2, 176, 144, "QCIF", "SnapShot Resolution: QCIF <176x144>"},
    {3, 320, 240, "QVGA", "SnapShot Resolution: QVGA <320x240>"},
    {4, 352, 288, "CIF", "SnapShot Resolution: CIF <352x288>"},
    {5, 640, 480, "VGA", "SnapShot Resolution: VGA <640x480>"},
    {6, 800, 480, "WVGA", "SnapShot Resolution: WVGA <800x480>"},
    {7, 800, 600, "SVGA", "SnapShot Resolution: SVGA <800x600>"},
    {8, 1024, 768, "XGA", "SnapShot Resolution: XGA <1024x768>"},
    {9, 1280, 720, "HD720", "SnapShot Resolution: HD720 <1280x720>"},
    {10, 1280, 768, "WXGA", "SnapShot Resolution: WXGA <1280x768>"},
    {11, 1280, 960, "1MP", "SnapShot Resolution: MP1 <1280x960>"},
    {12, 1600, 1200, "2MP", "SnapShot Resolution: MP2 (UXGA) <1600x1200>"},
    {13, 1920, 1080, "HD1080", "SnapShot Resolution: HD1080 <1920x1080>"},
    {14, 2048, 1536, "3MP", "SnapShot Resolution: MP3 (QXGA) <2048x1536>"},
    {15, 2592, 1944, "5MP", "SnapShot Resolution: MP5 <2592x1944>"},
    {16, 4000, 3000, "12MP", "SnapShot Resolution:MP12 <4000x3000>"},
};

// The value itself, not the row number, becomes the action's parameter: key C is choice 3, which
// reads index 2 and passes 15.
const uint16_t camera_fps_tbl[6] = {30, 20, 15, 12, 10, 5};

namespace {

struct MenuText {
  const char *header;
  const char *prompt;
  // Must stay below 64, the size of the buffer in rule(), to leave room for the terminator.
  int rule;  // length of the '=' lines
  // Null for menus 8 to 10, whose rows are read from the size and fps tables instead.
  const CamMenuRow *rows;
  // Bounds the print loop even where rows is null, so it must not exceed the length of the table
  // that is really read.
  int count;
};

// The index is the menu number that submenu_of returns, with 0 for the main menu. Entries can't be
// reordered without changing that table, the cases of step_submenu and the number checks in
// camtest_print_menu.
const MenuText kMenus[15] = {
    {"      Camera is in preview/video mode now        ", "\nPlease enter your choice: ", 43,
     camera_main_menu_tbl, 38},
    {"      Camera is in zoom change mode now       ",
     "\nPlease enter your choice for zoom changes: ", 43, camera_zoom_tbl, 6},
    {"      Camera is in contrast change mode now       ",
     "\nPlease enter your choice for contrast changes: ", 43, camera_contrast_tbl, 2},
    {"      Camera is in saturation change mode now       ",
     "\nPlease enter your choice for saturation changes: ", 43, camera_saturation_tbl, 2},
    {"      Camera is in brightness change mode now       ",
     "\nPlease enter your choice for brightness changes: ", 43, camera_brightness_tbl, 2},
    {"      Camera is in EV change mode now       ",
     "\nPlease enter your choice for EV changes: ", 43, camera_EV_tbl, 2},
    {"      Camera is in ISO change mode now       ",
     "\nPlease enter your choice for ISO changes: ", 43, camera_ISO_tbl, 2},
    {"      Camera is in sharpness change mode now       ",
     "\nPlease enter your choice for sharpness changes: ", 43, camera_sharpness_tbl, 2},
    {"      Camera is in preview/video resolution mode       ",
     "\nPlease enter your choice for Preview/Video Resolution: ", 58, nullptr, 9},
    {"      Camera is in snapshot resolution mode       ",
     "\nPlease enter your choice for Snapshot Resolution: ", 43, nullptr, 16},
    {"      Camera is in fps change mode now       ",
     "\nPlease enter your choice for fps changes: ", 43, nullptr, 6},
    {"      Camera is in Luma Adaptation change mode now       ",
     "\nPlease enter your choice for Luma Adaptation changes: ", 43, camera_la_tbl, 2},
    {"      Camera is in touch AEC test mode now       ",
     "\nPlease enter your choice for AEC ROI changes: ", 43, camera_aecroi_tbl, 3},
    {"   Camera is in bl_n_snow_detection change mode now", "\nPlease enter your choice: ", 51,
     bl_n_snow_detect_tbl, 4},
    {"      Camera is in set besthot mode now       ",
     "\nPlease enter your choice of Bestshot Mode: ", 43, bestshot_mode_tbl, 17},
};

// The key of choice number `choice` (the inverse of camtest_key_to_choice).
char choice_key(int choice) {
  // The three ranges join without a gap: 26 is 'Z', 27 is '1', 35 is '9' and 36 is 'a'. The main
  // menu's last id, 39, therefore gets 'd', and no row shows 'c' because the table has no id 38.
  if (choice >= 1 && choice <= 26) return static_cast<char>('A' + choice - 1);
  if (choice >= 27 && choice <= 35) return static_cast<char>('1' + choice - 27);
  if (choice >= 36 && choice <= 61) return static_cast<char>('a' + choice - 36);
  // camtest_key_to_choice turns '?' into 0, so a row printed with it could not be chosen.
  return '?';
}

// Prints n '=' signs and a newline. n must be from 0 to 63, since neither the fill nor the
// terminator is checked against the buffer.
void rule(int n) {
  char line[64];
  memset(line, '=', static_cast<size_t>(n));
  line[n] = '\0';
  puts(line);
}

}  // namespace

void camtest_print_menu(int menu) {
  // An unknown number prints nothing, not even a prompt. The bound 14 is the last index of kMenus.
  if (menu < 0 || menu > 14) return;
  const MenuText &m = kMenus[menu];
  printf("\n");
  rule(m.rule);
  puts(m.header);
  rule(m.rule);
  printf("\n");
  for (int i = 0; i < m.count; ++i) {
    // The id is read for the main menu alone, which keeps the null rows of menus 8 to 10
    // untouched. Sub-menu keys start at 'A' for row 0, matching the choice numbers from 1 that
    // step_submenu expects; the longest has 17 rows, so letters suffice.
    char key = menu == 0 ? choice_key(m.rows[i].id) : static_cast<char>('A' + i);
    if (menu == 8) {
      printf("%c.  %s\n", key, preview_video_dimension_tbl[i].description);
    } else if (menu == 9) {
      printf("%c.  %s\n", key, snapshot_dimension_tbl[i].description);
    } else if (menu == 10) {
      printf("%c.  %d FPS\n", key, camera_fps_tbl[i]);
    } else {
      printf("%c.  %s\n", key, m.rows[i].text);
    }
    // Ids 16 and 18 are toggles, so their present state is printed below the row. Any value other
    // than 1 shows as disabled.
    if (menu == 0 && m.rows[i].id == 16) {
      puts(hjr_status == 1 ? "    HJR is Enabled" : "    HJR is Disabled");
    }
    if (menu == 0 && m.rows[i].id == 18) {
      puts(lens_shading_enabled == 1 ? "    Lens Shading is Enable"
                                     : "    Lens Shading is Disable");
    }
  }
  printf("%s", m.prompt);
  // The prompt ends without a newline, so a line-buffered stdout could hold it back while the
  // console already waits for input.
  fflush(stdout);
}
