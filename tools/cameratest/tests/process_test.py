#!/usr/bin/env python3
"""cameratest as a process over the stand-in camera library: start-up and
options, the test-suite server over its wire form, bad input from the socket,
picture and video files checked with ffmpeg's tools and djpeg, and the menus
over a pipe."""
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

PROGRAM = os.environ["CAMERATEST"]
NOSYM_DIR = os.environ["CAMERATEST_NOSYM_DIR"]
WAIT = 60.0  # seconds for an event that a busy machine may delay


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_pattern(path, width, height, frames):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    f"testsrc=size={width}x{height}:rate=30", "-frames:v", str(frames),
                    "-pix_fmt", "yuv420p", "-f", "rawvideo", path], check=True)


def pattern_frame(path, width, height, n):
    size = width * height * 3 // 2
    with open(path, "rb") as f:
        data = f.read()
    count = len(data) // size
    n %= count
    return data[n * size:(n + 1) * size]


class Camera:
    """One run of cameratest under its own root, log and scenario."""

    def __init__(self, case, scenario="", env=None):
        self.dir = tempfile.mkdtemp(prefix="camtest_")
        case.addCleanup(shutil.rmtree, self.dir, True)
        self.root = os.path.join(self.dir, "root")
        os.makedirs(os.path.join(self.root, "data"))
        self.log_path = os.path.join(self.dir, "log.json")
        self.scenario_path = os.path.join(self.dir, "scenario")
        with open(self.scenario_path, "w") as f:
            f.write(scenario)
        self.env = dict(os.environ)
        self.env.update({"HANDSET_ROOT": self.root, "HANDSET_CAMERA_LOG": self.log_path,
                         "HANDSET_CAMERA_SCENARIO": self.scenario_path,
                         "HANDSET_TIME_SCALE": "1000"})
        self.env.update(env or {})
        self.proc = None
        self.lines = []
        self.cond = threading.Condition()
        case.addCleanup(self.kill)

    def data(self, name=""):
        return os.path.join(self.root, "data", name)

    def run(self, args, stdin=b""):
        p = subprocess.run([PROGRAM] + args, input=stdin, env=self.env, capture_output=True,
                           timeout=WAIT, cwd=self.dir)
        return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")

    def start(self, args):
        self.proc = subprocess.Popen([PROGRAM] + args, env=self.env, stdout=subprocess.PIPE,
                                     stdin=subprocess.DEVNULL, cwd=self.dir)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            with self.cond:
                self.lines.append(raw.decode("latin-1").rstrip("\n"))
                self.cond.notify_all()
        with self.cond:
            self.lines.append(None)
            self.cond.notify_all()

    def wait_line(self, match, start=0):
        deadline = time.monotonic() + WAIT
        with self.cond:
            while True:
                for i in range(start, len(self.lines)):
                    if self.lines[i] is not None and match(self.lines[i]):
                        return i
                left = deadline - time.monotonic()
                if None in self.lines or left <= 0:
                    raise AssertionError(f"no such line in {self.lines[-20:]}")
                self.cond.wait(left)

    def wait_count(self, match, count):
        deadline = time.monotonic() + WAIT
        with self.cond:
            while sum(1 for l in self.lines if l is not None and match(l)) < count:
                left = deadline - time.monotonic()
                if None in self.lines or left <= 0:
                    raise AssertionError(f"fewer than {count} lines")
                self.cond.wait(left)

    def output(self):
        with self.cond:
            return [l for l in self.lines if l is not None]

    def wait(self):
        return self.proc.wait(timeout=WAIT)

    def kill(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def log(self, ev=None):
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path) as f:
            entries = [json.loads(l) for l in f if l.strip()]
        return [e for e in entries if ev is None or e["ev"] == ev]

    def wait_log(self, ev, count):
        deadline = time.monotonic() + WAIT
        while len(self.log(ev)) < count:
            if time.monotonic() > deadline:
                raise AssertionError(f"{ev}: {len(self.log(ev))} of {count}")
            time.sleep(0.01)

    def commands(self):
        return [(e["type"], e["value"]) for e in self.log("cmd")]

    def server(self, args=()):
        port = free_port()
        self.start(["-t", "-p", str(port)] + list(args))
        self.wait_line(lambda l: "listening on" in l)
        return port


class Client:
    def __init__(self, port):
        self.s = socket.create_connection(("127.0.0.1", port), timeout=WAIT)

    def send_raw(self, data):
        self.s.sendall(data)

    def send(self, text):
        data = text.encode() if isinstance(text, str) else text
        self.s.sendall(struct.pack("<I", len(data)) + data)

    def recv_exact(self, n):
        buf = b""
        while len(buf) < n:
            chunk = self.s.recv(n - len(buf))
            if not chunk:
                return None
            buf += chunk
        return buf

    def reply(self):
        head = self.recv_exact(4)
        if head is None:
            return None
        (n,) = struct.unpack("<I", head)
        body = self.recv_exact(n)
        assert body.endswith(b"\0"), body
        return body[:-1].decode()

    def cmd(self, text):
        self.send(text)
        return self.reply()

    def closed_by_peer(self):
        try:
            return self.s.recv(1) == b""
        except ConnectionResetError:
            return True

    def close(self):
        self.s.close()


USAGE = """usage: {0} [-l|-h-t] [-d <dir name>] [-f <autotest.txt>] [-a <ip address>] [-p <port>]
-l:   Use V4L2 instead of native interface.      
-t:   Using automation testsuite instead.
-f:   Using automation test script file.
-a:   server ip address. By default it is 127.0.0.1
-p:   server port number. By default it is 9009
-h:   Show this usage message.                   
-d:   specify path to store file, by default the file'll be stored into /data (flash memory)
-o:   use overlay fb display driver
run adb port forwarding for android target:
    adb forward tcp:9009 tcp:9009
"""


class StartUp(unittest.TestCase):
    def test_usage_touches_no_device(self):
        for opt in ("-h", "-v", "-x"):
            cam = Camera(self)
            rc, out, _ = cam.run([opt])
            self.assertEqual(rc, 0)
            self.assertEqual(out, USAGE.format(PROGRAM))
            self.assertEqual(cam.log(), [])

    def test_missing_symbol_ends_with_255_and_no_output(self):
        cam = Camera(self, env={"LD_LIBRARY_PATH": NOSYM_DIR})
        rc, out, err = cam.run(["-t"])
        self.assertEqual((rc, out, err), (255, "", ""))

    def test_configuration_failure_ends_with_1(self):
        for scenario in ("conf=-1\n", "conf_ready=-1\n"):
            cam = Camera(self, scenario)
            rc, out, _ = cam.run([], b"C\n")
            self.assertEqual(rc, 1, scenario)
            self.assertNotIn("Please enter", out)
            self.assertEqual(cam.commands(), [])

    def test_no_option_runs_native_menus_with_pictures_under_data(self):
        cam = Camera(self, "video_frames=0\n")
        rc, out, _ = cam.run([], b"A\nC\n")
        self.assertEqual(rc, 0)
        self.assertEqual(cam.log("conf")[0]["mode"], "native")
        self.assertEqual(cam.log("v4l2"), [])
        types = [t for t, _ in cam.commands()]
        self.assertEqual(types[-1], 43)
        self.assertEqual(sorted(os.listdir(cam.data())), ["mainimg_1.yuv", "thumbnail_1.yuv"])

    def test_v4l2_server_on_the_given_port(self):
        cam = Camera(self)
        port = cam.server(["-l"])
        out = cam.output()
        self.assertIn("server_ip: 127.0.0.1", out)
        self.assertIn(f"server_port: {port}", out)
        c = Client(port)
        self.assertEqual(c.cmd("TS_SERVER_EXIT"), "OK")
        c.close()
        self.assertEqual(cam.wait(), 0)
        self.assertEqual(cam.log("conf")[0]["mode"], "v4l2")
        self.assertEqual(cam.log()[-1]["ev"], "conf_release")

    def test_default_port_is_moved_by_the_settings(self):
        port = free_port()
        cam = Camera(self, env={"HANDSET_PORT_9009": str(port)})
        cam.start(["-t"])
        cam.wait_line(lambda l: "listening on" in l)
        self.assertIn(f"server_port: {port}", cam.output())
        c = Client(port)
        self.assertEqual(c.cmd("TS_SERVER_EXIT()"), "OK")
        c.close()
        self.assertEqual(cam.wait(), 0)

    def test_overlong_directory_makes_every_save_fail(self):
        cam = Camera(self, "video_frames=0\n")
        longdir = os.path.join(cam.root, "x" * 300)
        rc, _, _ = cam.run(["-d", longdir], b"A\nB\nN\nC\n")
        self.assertEqual(rc, 0)
        self.assertEqual(os.listdir(cam.root), ["data"])
        self.assertEqual(os.listdir(cam.data()), [])
        self.assertIn(40, [t for t, _ in cam.commands()])


class Server(unittest.TestCase):
    def test_commands_and_replies(self):
        cam = Camera(self, "video_frames=0\n")
        port = cam.server()
        c = Client(port)
        cases = [
            ("TS_COUNT()", "OK"),
            ("TS_PREVIEW_START(0)0", "OK"),
            ("TS_PREVIEW_START(0)", "OK"),
            ("TS_SYSTEM_INIT", "OK"),
            ("TS_SNAPSHOT_RESOLUTION(11)0", "OK"),
            ("TS_SNAPSHOT_RESOLUTION(16)0", "FAILED"),
            ("TS_SYSTEM_DESTROY", "OK"),
            ("TS_CONTRAST_INCREASE(0)5", "FAILED"),
            ("TS_CONTRAST_INCREASE(0)0", "OK"),
            ("TS_CONTRAST_DECREASE()5", "OK"),
            ("TS_MSLEEP", "OK"),
            ("TS_SLEEP(-5)", "OK"),
            ("TEST_VIDIOC_G_CTRL", "FAILED"),
            ("TEST_VIDIOC_S_CTRL", "FAILED"),
            ("TS_TIME_MARKER", "OK"),
            ("TS_TIME_SINCE_MARKER", "OK"),
        ]
        for request, expected in cases:
            self.assertEqual(c.cmd(request), expected, request)
        cam.wait_line(lambda l: l == "    1] ---")
        # An unknown name: no reply; the next command's reply comes next.
        c.send("NO_SUCH_COMMAND(1)2")
        self.assertEqual(c.cmd("TS_COUNT()"), "OK")
        n = cam.wait_line(lambda l: l == "Invalid command received")
        cam.wait_line(lambda l: l == "    2] ---", n)
        c.close()
        # Another client after a close that was not TS_SERVER_EXIT.
        n = cam.wait_line(lambda l: "test cases executed" in l)
        self.assertEqual(cam.output()[n], "testsuite_server: 11 test cases executed, failures 4")
        c = Client(port)
        self.assertEqual(c.cmd("TS_SERVER_EXIT"), "OK")
        c.close()
        self.assertEqual(cam.wait(), 0)
        self.assertEqual(cam.commands()[-1][0], 43)

    def test_results_follow_the_camera(self):
        for scenario, request, expected in [
            ("cmd.39=-1\n", "TS_PREVIEW_START(0)0", "FAILED"),
            ("cmd.39=-1\n", "TS_PREVIEW_START(0)-1", "OK"),
            ("raw=1024x768\n", "TS_SNAPSHOT_RESOLUTION(11)0", "FAILED"),
            ("raw=1280x960\n", "TS_SNAPSHOT_RESOLUTION(11)0", "OK"),
        ]:
            cam = Camera(self, "video_frames=0\n" + scenario)
            c = Client(cam.server())
            self.assertEqual(c.cmd("TS_SYSTEM_INIT"), "OK")
            self.assertEqual(c.cmd(request), expected, (scenario, request))
            self.assertEqual(c.cmd("TS_SYSTEM_DESTROY"), "OK")
            self.assertEqual(c.cmd("TS_SERVER_EXIT"), "OK")
            c.close()
            self.assertEqual(cam.wait(), 0)

    def test_bad_input_from_the_socket(self):
        cam = Camera(self, "video_frames=0\n")
        port = cam.server()

        def executed():
            return sum(1 for l in cam.output() if l.startswith("received command"))

        closing = [
            struct.pack("<I", 100) + b"0123456789",
            struct.pack("<I", 64 * 1024 + 1) + b"TS_COUNT()",
            struct.pack("<I", 0x7FFFFFFF),
            struct.pack("<I", 0x80000000),
            struct.pack("<I", 0xFFFFFFFF),
            b"\x01\x00",
        ]
        for data in closing:
            before = executed()
            c = Client(port)
            c.send_raw(data)
            if data.startswith(struct.pack("<I", 100)) or len(data) < 4:
                c.s.shutdown(socket.SHUT_WR)
            self.assertTrue(c.closed_by_peer(), data[:8])
            c.close()
            c = Client(port)
            self.assertEqual(c.cmd("TS_COUNT()"), "OK")
            c.close()
            # The reply can come before the reader has the printed line.
            cam.wait_count(lambda l: l.startswith("received command"), before + 1)
            self.assertEqual(executed(), before + 1, data[:8])
        c = Client(port)
        for request in [b"", b"()", b"NOT_A_COMMAND", b"\r\n\r\n", b"\x00TS_COUNT()"]:
            c.send(request)
            self.assertEqual(c.cmd("TS_COUNT_RESET"), "OK", request)
        for request, expected in [(b"TS_COUNT\x00junk()", "OK"), (b"\r\n\r\nTS_COUNT\r\n\r\n", "OK"),
                                  (b"(\r\nTS_COUNT_RESET)", "OK"),
                                  (b"TS_MSLEEP", "OK"), (b"TS_SLEEP(-5)", "OK"),
                                  (b"TEST_VIDIOC_S_CTRL", "FAILED"),
                                  (b"TEST_VIDIOC_G_CTRL()", "FAILED"),
                                  (b"TEST_VIDIOC_QUERYMENU", "FAILED"),
                                  (b"TS_SNAPSHOT_RESOLUTION", "FAILED"),
                                  (b"TS_COUNT(((((((" + b")" * 5000, "OK")]:
            self.assertEqual(c.cmd(request), expected, request[:40])
        cam.wait_count(lambda l: l.startswith("received command: TS_SNAPSHOT_RESOLUTION"), 1)
        self.assertFalse([l for l in cam.output() if l.startswith("received command: (")])
        self.assertEqual(c.cmd("TS_SERVER_EXIT"), "OK")
        c.close()
        self.assertEqual(cam.wait(), 0)


class Files(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="camtest_patterns_")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def pattern(self, width, height, frames):
        path = os.path.join(self.dir, f"{width}x{height}.yuv")
        if not os.path.exists(path):
            make_pattern(path, width, height, frames)
        return path

    def ffprobe_frames(self, path, width, height):
        out = subprocess.run(["ffprobe", "-v", "error", "-f", "rawvideo", "-video_size",
                              f"{width}x{height}", "-pixel_format", "yuv420p", "-count_frames",
                              "-show_entries", "stream=nb_read_frames,width,height", "-of",
                              "json", path], capture_output=True, check=True).stdout
        s = json.loads(out)["streams"][0]
        return int(s["nb_read_frames"]), s["width"], s["height"]

    def test_video_frames_0_to_10_are_written(self):
        video = self.pattern(800, 480, 12)
        cam = Camera(self, f"video_frames=12\npattern.800x480={video}\n")
        c = Client(cam.server())
        self.assertEqual(c.cmd("TS_SYSTEM_INIT"), "OK")
        self.assertEqual(c.cmd("TS_VIDEO_START"), "OK")
        cam.wait_log("frame", 12)
        cam.wait_log("free_video", 4 + 12)
        self.assertEqual(c.cmd("TS_SYSTEM_DESTROY"), "OK")
        self.assertEqual(c.cmd("TS_SERVER_EXIT"), "OK")
        c.close()
        self.assertEqual(cam.wait(), 0)
        names = sorted(os.listdir(cam.data()), key=lambda n: int(n.split("_")[0]))
        self.assertEqual(names, [f"{n}_v.yuv" for n in range(11)])
        for n in range(11):
            with open(cam.data(f"{n}_v.yuv"), "rb") as f:
                self.assertEqual(f.read(), pattern_frame(video, 800, 480, n), n)
        self.assertEqual(self.ffprobe_frames(cam.data("10_v.yuv"), 800, 480), (1, 800, 480))

    def test_v4l2_makes_no_video_buffers(self):
        cam = Camera(self)
        c = Client(cam.server(["-l"]))
        self.assertEqual(c.cmd("TS_SYSTEM_INIT"), "OK")
        self.assertEqual(c.cmd("TS_VIDEO_START"), "FAILED")
        self.assertEqual(c.cmd("TS_SNAPSHOT_RAW_PICTURE"), "OK")
        cam.wait_line(lambda l: l == "RAWSNAPSHOT not supported with V4L2")
        self.assertEqual(c.cmd("TS_SYSTEM_DESTROY"), "OK")
        self.assertEqual(c.cmd("TS_SERVER_EXIT"), "OK")
        c.close()
        self.assertEqual(cam.wait(), 0)
        self.assertEqual(len(cam.log("mmap")), 4)
        self.assertEqual(cam.log("free_video"), [])
        self.assertEqual(os.listdir(cam.data()), [])

    def test_snapshots_equal_their_pattern_frames(self):
        thumb = self.pattern(320, 240, 3)
        main = self.pattern(1280, 960, 3)
        cam = Camera(self, f"video_frames=0\nraw=1280x960\npattern.320x240={thumb}\n"
                           f"pattern.1280x960={main}\n")
        c = Client(cam.server())
        for request in ["TS_SYSTEM_INIT", "TS_SNAPSHOT_YUV_PICTURE", "TS_SNAPSHOT_RAW_PICTURE",
                        "TS_SNAPSHOT_JPEG_PICTURE", "TS_SYSTEM_DESTROY", "TS_SERVER_EXIT"]:
            self.assertEqual(c.cmd(request), "OK", request)
        c.close()
        self.assertEqual(cam.wait(), 0)
        self.assertEqual(sorted(os.listdir(cam.data())),
                         ["mainimg_1.yuv", "mainimg_2.raw", "snapshot_1.jpg", "thumbnail_1.yuv"])
        with open(cam.data("thumbnail_1.yuv"), "rb") as f:
            self.assertEqual(f.read(), pattern_frame(thumb, 320, 240, 0))
        with open(cam.data("mainimg_1.yuv"), "rb") as f:
            self.assertEqual(f.read(), pattern_frame(main, 1280, 960, 0))
        with open(cam.data("mainimg_2.raw"), "rb") as f:
            self.assertEqual(f.read(), pattern_frame(main, 1280, 960, 1)[:1280 * 960])
        self.assertEqual(self.ffprobe_frames(cam.data("thumbnail_1.yuv"), 320, 240), (1, 320, 240))
        self.assertEqual(self.ffprobe_frames(cam.data("mainimg_1.yuv"), 1280, 960), (1, 1280, 960))
        jpeg = cam.log("jpeg")
        self.assertEqual(len(jpeg), 1)
        with open(cam.data("snapshot_1.jpg"), "rb") as f:
            data = f.read()
        import zlib
        self.assertEqual(len(data), jpeg[0]["size"])
        self.assertEqual(zlib.crc32(data), jpeg[0]["crc32"])
        out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=width,height",
                              "-of", "csv=p=0", cam.data("snapshot_1.jpg")], capture_output=True,
                             check=True).stdout.decode().strip()
        self.assertEqual(out, "1280,960")
        ppm = subprocess.run(["djpeg", cam.data("snapshot_1.jpg")], capture_output=True, check=True)
        self.assertTrue(ppm.stdout.startswith(b"P6\n1280 960\n"))

    def test_an_encoder_failure_does_not_hang(self):
        for scenario, snapshots in (("jpeg=refuse\n", 2), ("jpeg=nofinal\n", 1), ("jpeg_init=0\n", 2)):
            cam = Camera(self, "video_frames=0\n" + scenario)
            c = Client(cam.server())
            for request in (["TS_SYSTEM_INIT"] + ["TS_SNAPSHOT_JPEG_PICTURE"] * snapshots +
                            ["TS_SYSTEM_DESTROY", "TS_SERVER_EXIT"]):
                self.assertEqual(c.cmd(request), "OK", (scenario, request))
            c.close()
            self.assertEqual(cam.wait(), 0)

    def test_teardown_with_frames_queued(self):
        video = self.pattern(800, 480, 12)
        cam = Camera(self, f"pattern.800x480={video}\nfps=1000\n")
        c = Client(cam.server())
        self.assertEqual(c.cmd("TS_SYSTEM_INIT"), "OK")
        self.assertEqual(c.cmd("TS_VIDEO_START"), "OK")
        cam.wait_log("frame", 20)
        self.assertEqual(c.cmd("TS_SYSTEM_DESTROY"), "OK")
        self.assertEqual(c.cmd("TS_SYSTEM_INIT"), "OK")
        self.assertEqual(c.cmd("TS_SYSTEM_DESTROY"), "OK")
        self.assertEqual(c.cmd("TS_SERVER_EXIT"), "OK")
        c.close()
        self.assertEqual(cam.wait(), 0)


def menu_text(header, rows, prompt, rule=43):
    out = "\n" + "=" * rule + "\n" + header + "\n" + "=" * rule + "\n\n"
    out += "".join(f"{k}.  {t}\n" for k, t in rows)
    return out + prompt


MAIN_ROWS = [
    ("A", "Taking snapshot without shutsound."),
    ("B", "Taking snapshot and JPEG encoding without shutsound."),
    ("C", "Stop preview/video and exit camera."), ("D", "Smooth zoom changes."),
    ("E", "Contrast changes."), ("F", "Saturation changes."),
    ("G", "Toggle special effect mode. Default Off."), ("H", "Brightness changes."),
    ("I", "EV changes."), ("J", "Set Anti Flicker in sequence: Off/50Hz/60Hz. Default Off."),
    ("K", "Set Auto White Balance in sequence: Auto/Daylight/Incandescent/Fluorescent. Default Auto."),
    ("L", "Toggle exposure mode(Average/Weighted/Metering). Default Weighted"),
    ("M", "ISO changes."), ("N", "Take Raw Picture."), ("O", "Sharpness changes."),
    ("P", "HJR changes:\n    HJR is Disabled"), ("Q", "Do Auto focus - Macro/Normal."),
    ("R", "Lens Shading:\n    Lens Shading is Enable"),
    ("S", "Toggle LED mode(Off/Auto/On/Torch). Default Off."), ("T", "AF sharpness."),
    ("U", "Preview/Video Resolution: SQCIF/QCIF/QVGA/CIF/VGA/WVGA... Default WVGA."),
    ("V", "SnapShot Resolution: MP1/MP2/MP3/MP5/MP12... Default 1MP."),
    ("W", "Toggle motion iso (Off/On). Default On."),
    ("X", "Toggle Hue (0/60/120/180/240/300). Default 0."), ("Y", "Cancel Auto Focus."),
    ("Z", "Get AF step."), ("1", "Set AF step."), ("2", "Enable AFD."), ("3", "Auto/Fix FPS."),
    ("4", "Set FPS."), ("5", "Start Video Recording."), ("6", "Stop Video Recording."),
    ("7", "LUMA Enable/Disable."),
    ("8", "Enable CAF.(This feature is enabled only during video recording)"),
    ("9", "Simulate touch AEC - Enable ROI based AEC and test starting from region index 0. Default Off."),
    ("a", "Set Backlight or Snow Scene Detection."),
    ("b", "Toggle Jpeg rotation 0/90/180/270... Default 0."), ("d", "Set Best Shot mode in sequence"),
]
MAIN = menu_text("      Camera is in preview/video mode now        ", MAIN_ROWS,
                 "\nPlease enter your choice: ")


def two(mode, up, down, what):
    return menu_text(f"      Camera is in {mode} change mode now       ", [("A", up), ("B", down)],
                     f"\nPlease enter your choice for {what} changes: ")


SIZES = ["SQCIF <128x96>", "QCIF <176x144>", "QVGA <320x240>", "CIF <352x288>", "VGA <640x480>",
         "WVGA <800x480>", "SVGA <800x600>", "XGA <1024x768>", "HD720 <1280x720>"]
SNAP = SIZES + ["WXGA <1280x768>", "MP1 <1280x960>", "MP2 (UXGA) <1600x1200>", "HD1080 <1920x1080>",
                "MP3 (QXGA) <2048x1536>", "MP5 <2592x1944>"]
BESTSHOT = ["Off", "Landscape", "Beach", "Snow", "Sunset", "Night", "Portrait", "Backlight", "Sports",
            "Antishake", "Flowers", "Candlelight", "Fireworks", "Party", "Night_Portrait", "Theatre",
            "Action"]
KEYS = "ABCDEFGHIJKLMNOPQ"
SUBMENUS = {
    "D": menu_text("      Camera is in zoom change mode now       ",
                   list(zip(KEYS, ["Increase smooth zoom.", "Decrease smooth zoom.",
                                   "Increase step smooth zoom.", "Decrease step smooth zoom.",
                                   "Print max zoom.", "Print zoom ratios."])),
                   "\nPlease enter your choice for zoom changes: "),
    "E": two("contrast", "Increase Contrast by one step.", "Decrease Contrast by one step.", "contrast"),
    "F": two("saturation", "Increase Satuation by one step.", "Decrease Satuation by one step.",
             "saturation"),
    "H": two("brightness", "Increase Brightness by one step.", "Decrease Brightness by one step.",
             "brightness"),
    "I": two("EV", "Increase EV by one step.", "Decrease EV by one step.", "EV"),
    "M": two("ISO", "Increase ISO.", "Decrease ISO.", "ISO"),
    "O": two("sharpness", "Increase Sharpness.", "Decrease Sharpness.", "sharpness"),
    "U": menu_text("      Camera is in preview/video resolution mode       ",
                   [(k, "Preview/Video Resolution: " + s) for k, s in zip(KEYS, SIZES)],
                   "\nPlease enter your choice for Preview/Video Resolution: ", 58),
    "V": menu_text("      Camera is in snapshot resolution mode       ",
                   [(k, "SnapShot Resolution: " + s) for k, s in zip(KEYS, SNAP)] +
                   [("P", "SnapShot Resolution:MP12 <4000x3000>")],
                   "\nPlease enter your choice for Snapshot Resolution: "),
    "4": menu_text("      Camera is in fps change mode now       ",
                   [(k, f"{f} FPS") for k, f in zip(KEYS, [30, 20, 15, 12, 10, 5])],
                   "\nPlease enter your choice for fps changes: "),
    "7": two("Luma Adaptation", "Enable Luma Adaptation.", "Disable Luma Adaptation.",
             "Luma Adaptation"),
    "9": menu_text("      Camera is in touch AEC test mode now       ",
                   list(zip(KEYS, ["Set ROI index.", "Set ROI location.", "Disable Aec ROI."])),
                   "\nPlease enter your choice for AEC ROI changes: "),
    "a": menu_text("   Camera is in bl_n_snow_detection change mode now",
                   list(zip(KEYS, ["Backlight Detection on.", "Backlight Detection off.",
                                   "Snow Scene Detection on.", "Snow Scene Detection off."])),
                   "\nPlease enter your choice: ", 51),
    "d": menu_text("      Camera is in set besthot mode now       ",
                   [(k, "Bestshot Mode: " + b) for k, b in zip(KEYS, BESTSHOT)],
                   "\nPlease enter your choice of Bestshot Mode: "),
}


def le32(v):
    return struct.pack("<i", v).hex()


class Menus(unittest.TestCase):
    def run_menu(self, keys, scenario="", args=()):
        cam = Camera(self, "video_frames=0\n" + scenario)
        rc, out, _ = cam.run(list(args), "".join(k + "\n" for k in keys).encode())
        self.assertEqual(rc, 0, keys)
        return cam, out

    def test_each_menu_as_printed(self):
        for key, text in SUBMENUS.items():
            leave = "C" if key in "V" else "A"
            cam, out = self.run_menu([key, leave, "C"])
            self.assertEqual(out.count(text), 1, key)
            self.assertTrue(out.startswith(MAIN + text), key)

    def sent(self, cam, types):
        return [(t, v) for t, v in cam.commands() if t in types]

    def test_keys_and_what_they_send(self):
        # keys, console text that must appear, command types watched, their
        # (type, value) in order
        cases = [
            (["E", "A", "E", "B"], ["Increase CONTRAST to 6\n", "Decrease CONTRAST to 5\n"], {6},
             [(6, le32(6)), (6, le32(5))]),
            (["H", "A", "H", "A", "H", "A", "H", "A"],
             ["Increase BRIGHTNESS to 6\n", "Reached max BRIGHTNESS. "], {7},
             [(7, le32(4)), (7, le32(5)), (7, le32(6)), (7, le32(6))]),
            (["F", "B"], ["Decrease SATURATION to 4\n"], {11}, [(11, le32(4))]),
            (["O", "A"], ["Increase SHARPNESS to 12\n"], {9}, [(9, le32(12))]),
            (["I", "A", "I", "B", "I", "B"], ["Increase EV to 1\n", "Decrease EV to -1\n"], {8},
             [(8, le32(0x10006)), (8, le32(6)), (8, le32(-0x10000 | 6))]),
            (["J", "J", "J", "J"], ["Turn off anti flicking", "Set anti flicking 50Hz",
                                    "Set anti flicking 60Hz"], {21},
             [(21, le32(2)), (21, le32(1)), (21, le32(0)), (21, le32(2))]),
            (["K", "K", "K", "K"], ["Set auto white balance to daylight.",
                                    "Set auto white balance to incandescent",
                                    "Set auto white balance to fluorescent",
                                    "Set auto white balance to auto"], {14},
             [(14, le32(5)), (14, le32(3)), (14, le32(4)), (14, le32(1))]),
            (["G", "L", "S", "L", "L"], [], {15, 12, 50},
             [(15, le32(1)), (12, le32(2)), (50, le32(1)), (12, le32(0)), (12, le32(1))]),
            (["M", "A", "M", "B"], ["Increase ISO to 1\n", "Decrease ISO to 0\n"], {26},
             [(26, le32(1)), (26, le32(0))]),
            (["P"], [], {36, 26}, [(36, "01"), (26, le32(1))]),
            (["R"], ["    Lens Shading is Disable"], {37}, [(37, "00")]),
            (["T", "Z", "1"], ["\n\n AF sharpness = 1234\n", "\n\n Get AF step = 17\n",
                               "\n\n Moved to 35, step is -1\n"], {49, 53, 23},
             [(49, le32(0)), (53, le32(0)), (23, le32(-1))]),
            (["W", "X", "3", "8"], ["\n\n Motion iso = 1\n", "\n\n Hue = 60\n",
                                    "\n\n Fps mode = 1,(AUTO=0, FIXED=1)\n", "\n\n CAF = 1\n"],
             {51, 10, 56, 62}, [(51, le32(1)), (10, le32(60)), (56, le32(1)), (62, le32(1))]),
            (["Y", "2", "5", "6"], ["Cancel Auto Focus"], {52, 54, 59, 60},
             [(52, ""), (54, ""), (59, ""), (60, "")]),
            (["4", "C", "4", "X"], ["\n\n Set fps = 15\n"], {16}, [(16, "0f00")]),
            (["7", "A", "7", "B"], [], {5}, [(5, le32(1)), (5, le32(0))]),
            (["a", "A", "a", "D", "a", "X", "B"],
             ["BL_DETECTION_ON", "SNOW_DETECTION_OFF", "Invalidate Id", "BL_DETECTION_OFF"], {63, 64},
             [(63, "01"), (64, "00"), (63, "00")]),
            (["d", "Q", "d", "C"], [], {27}, [(27, "10"), (27, "02")]),
            (["D", "C", "D", "D"], ["Increase zoom: value is 3 \n", "Decrease zoom: value is 0 \n"],
             {2}, [(2, le32(3)), (2, le32(0))]),
            (["D", "E"], ["main: Max Zoom value is: 60 \n"], {47}, [(47, le32(0))]),
            (["c", "c"], [], {6, 7, 8}, []),
        ]
        for keys, texts, types, expected in cases:
            cam, out = self.run_menu(keys + ["C"])
            for t in texts:
                self.assertIn(t, out, keys)
            self.assertEqual(self.sent(cam, types), expected, keys)
            self.assertEqual(cam.commands()[-1][0], 43, keys)

    def test_zoom_ratios_and_their_failure(self):
        cam, out = self.run_menu(["D", "F"], "maxzoom=3\nzoomratios=100,150,200\n")
        self.assertIn("ZoomRatios[0] = 100 \nZoomRatios[1] = 150 \nZoomRatios[2] = 200 \n", out)
        self.assertEqual(self.sent(cam, {47, 48}), [(47, le32(0)), (48, "000000000000")])
        cam, out = self.run_menu(["D", "F"], "maxzoom=2\ncmd.48=-1\n")
        self.assertIn("Failed to get zoomratios...report upper layers accordingly\n"
                      "ZoomRatios[0] = 0 \nZoomRatios[1] = 0 \n", out)

    def test_smooth_zoom_stores_one_step_past(self):
        cam, out = self.run_menu(["D", "A", "D", "C"], "maxzoom=9\n")
        zoom = [v for t, v in self.sent(cam, {2})]
        self.assertEqual(zoom, [le32(3), le32(6), le32(9)])
        self.assertIn("Increase zoom: the value is maximum now", out)

    def test_snapshot_keys(self):
        cam, out = self.run_menu(["A", "B", "N"])
        self.assertIn("pmemBuf.cbcr_off 1228800 \n", out)
        regs = [e["kind"] for e in cam.log("reg") if e["kind"] in (3, 4, 5)]
        self.assertEqual(regs, [3, 4, 3, 4, 5])
        self.assertEqual(sorted(os.listdir(cam.data())),
                         ["mainimg_1.yuv", "mainimg_2.raw", "snapshot_1.jpg", "thumbnail_1.yuv"])
        types = [t for t, _ in cam.commands()]
        self.assertEqual(types[types.index(55):types.index(55) + 4], [55, 58, 40, 57])
        cam, out = self.run_menu(["P", "N"])
        self.assertIn("RAWSNAPSHOT not supported with HJR ON!!!!", out)
        cam, out = self.run_menu(["N"], args=["-l"])
        self.assertNotIn("RAWSNAPSHOT", out)  # the run ended: no video under V4L2

    def test_snapshot_size_above_the_sensor(self):
        cam, out = self.run_menu(["V", "P", "V", "K"])
        self.assertIn("snapshot resolution input is wrong, fail to select!!!\n"
                      "sensor doesn't support higher snapshot dimension\n", out)
        dims = [e for e in cam.log("cmd") if e["type"] == 1]
        self.assertEqual(len(dims), 2)  # setup, then 1280x960 only
        self.assertEqual(dims[1]["value"][8:16], struct.pack("<HH", 1280, 960).hex())
        self.assertEqual(dims[1]["value"][32:40], struct.pack("<HH", 240, 320).hex())

    def test_preview_size_restarts_the_run(self):
        cam, out = self.run_menu(["U", "C"])
        self.assertEqual(out.count(MAIN), 2)
        dims = [e["value"] for e in cam.log("cmd") if e["type"] == 1]
        self.assertEqual(dims[1][16:24], struct.pack("<HH", 320, 240).hex())
        self.assertEqual(dims[1][0:8], struct.pack("<HH", 320, 240).hex())

    def test_aec_region_prompts(self):
        cam, out = self.run_menu(["9", "A", "7", "9", "A", "300", "9", "A", "x", "9", "B", "10", "20",
                                  "9", "C"])
        self.assertIn("Enter the ROI Index (Between 0 and 255):CurrROIindx is 7\n", out)
        self.assertIn("Incorrect index entered, returning..", out)
        self.assertIn("DECREASE_STEP_ROI_INDEX\nEnter the ROI x (Between 0 and 800):x is 10\n"
                      "Enter the ROI y (Between 0 and 480):y is 20\n", out)
        self.assertIn("Disable aec ROI", out)
        roi = [v for t, v in self.sent(cam, {61})]
        self.assertEqual(roi, [le32(1) + le32(0) + le32(7) + le32(0),
                               le32(1) + le32(1) + le32(10) + le32(20), le32(0) * 4])

    def test_auto_focus_reports(self):
        for status, text in [(0, "AF is sucessful"), (-1, "AF is failed or rejected"),
                             (-2, "AF is aborted"), (5, "Invalid AF status")]:
            cam, out = self.run_menu(["Q", "Q"], f"af={status}\n")
            self.assertIn(f"Auto focus: Macro Mode.\n\nafStatus_ctrl: {text}\n", out)
            self.assertIn("Auto focus: Normal Mode.", out)
            self.assertEqual([e["mode"] for e in cam.log("af")], [1, 0])

    def test_jpeg_rotation(self):
        cam, out = self.run_menu(["b", "b", "b", "b"])
        self.assertIn("\n\n Jpeg Rotation = 270\n", out)
        self.assertEqual([e["degrees"] for e in cam.log("rotation")], [90, 180, 270, 0])

    def test_time_out_closes_the_run(self):
        cam, out = self.run_menu(["G", "G"], "timeout_after=0\n")
        self.assertIn("Preview/Video ERROR condition reported Closing Camera APP", out)
        self.assertEqual(self.sent(cam, {15}), [])
        self.assertEqual(cam.commands()[-1][0], 43)

    def test_end_of_input_stops_and_exits(self):
        cam, out = self.run_menu(["E"])
        self.assertEqual(out.count(MAIN), 1)
        self.assertEqual([t for t, _ in cam.commands()][-2:], [58, 43])


if __name__ == "__main__":
    unittest.main(verbosity=1)
