#!/usr/bin/env python3
"""Checks the profile catalogue format.dat.

  check_catalogue.py [--ffmpeg] [--jobs N] [--keep DIR] [--only ID,...] [format.dat]

Without options the file is read exactly as the application's loader reads it
(values by line position; element names are not looked at where the loader
does not look at them), then every record is checked for values the settings
dialog and the argument builder can use. Errors make the exit status 1.

With --ffmpeg every profile is also converted by the ffmpeg tool: a short lavfi
test source (640x360, 25 fps, 5.1 sound at 48 kHz) goes through the options the
argument builder would give for the profile (builder rules reproduced below,
without crop, padding, trims and stream copy), and ffprobe checks that the
output has the expected container, codecs, frame size, frame rate, sample rate
and channels.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_FILE = os.path.normpath(os.path.join(HERE, "..", "..", "data", "format.dat"))

SMART = "Smart Fit"
CATEGORY_NAMES = ["Custom", "Recent", "Video", "Audio", "HD", "DVD/VCD", "Web", "Apple",
                  "Samsung", "HTC", "Blackberry", "Nokia", "Sony", "Others"]

# The menu icons the application carries.
PICTURES = """3GP 3GP2 AAC AC3 AIFF APPLETV APPLETV2 ASF AU AVI CAPTIVATE CURVE DESIRE DROID
DROIDDNA DV DVDNTSC DVDPAL E63 E7 E72 EPIC4G EVO4G FACEBOOK FASCINSTE FLAC FLV FLYER
GALAXYNOTE GALAXYNOTE2 GALAXYS GALAXYS2 GALAXYS3 GALAXYS4 GALAXYTAB HDAVI HDMKV HDMOV
HDMP4 HDMPG HDTS HDWMV HTCONE HTCONESV INOKIA5530 INTERCEPT IPAD IPAD2 IPAD4 IPADMINI
IPHONE3GS IPHONE4 IPHONE4S IPHONE5 IPHONE5C IPHONE5S IPODCLASSIC IPODNANO ITOUCH4 ITOUCH5
LUMIA1020 LUMIA620 LUMIA900 LUMIA920 LUMIA928 M4A M4V MESMERIZE MKA MKV MOV MP3 MP4 MPG
MYSPACE N8 N9 N900 N97 N98 NEWAPPLETV NEWIPAD NEXUS7 NOTE3 OGG OGV PLAYBOOK PS3 PSP PSVITA Q10 RM
SAMSUNGTV SENSATION SNOKIA5230 STORM SURFACEPRO SURFACERT SWF TITAN2 TORCH TOUR VCDNTSC
VCDPAL VIVAZ VIVID WALKMAN WAV WILDFIRE WMA WMV WP8 X6 XBOX XMNOKIA5800 XPERIAX10 XPERIAX8
XPERIAZULTRA YAHOO YOUTUBE Z10 ZUNE""".split()

AUDIO_EXTS = {".mp3", ".aac", ".ac3", ".m4a", ".wma", ".wav", ".flac", ".mka", ".au", ".aiff",
              ".ogg"}
VIDEO_EXTS = {".mp4", ".m4v", ".mov", ".mkv", ".avi", ".wmv", ".asf", ".flv", ".swf", ".webm",
              ".ogg", ".3gp", ".3g2", ".mpg", ".vob", ".dv", ".psp", ".ipod", ".rm", ".rm10",
              ".vcd", ".svcd", ".dvd", ".ts"}
DISC_EXTS = {".vcd", ".svcd", ".dvd"}

# What the engine picks for a file name's extension when no encoder is given
# (FFmpeg 5.1 with libx264, libvorbis, libopus, libmp3lame and libvpx-vp9 built in).
DEFAULT_AUDIO = {
    ".mp4": "aac", ".m4v": "aac", ".mov": "aac", ".mkv": "libvorbis", ".avi": "libmp3lame",
    ".wmv": "wmav2", ".asf": "libmp3lame", ".flv": "libmp3lame", ".swf": "libmp3lame",
    ".webm": "libopus", ".ogg": "libvorbis", ".3gp": "", ".3g2": "", ".mpg": "ac3",
    ".vob": "mp2", ".dv": "pcm_s16le", ".psp": "aac", ".rm": "ac3", ".ts": "mp2",
    ".dvd": "mp2", ".svcd": "", ".vcd": "", ".ipod": "", ".rm10": "",
    ".mp3": "libmp3lame", ".aac": "aac", ".ac3": "ac3", ".m4a": "aac", ".wma": "wmav2",
    ".wav": "pcm_s16le", ".flac": "flac", ".mka": "libvorbis", ".au": "pcm_s16be",
    ".aiff": "pcm_s16be",
}

# Encoders a container rule forces whatever the profile says (audio, video).
FORCED = {
    ".mp4": ("aac", None), ".m4v": ("aac", None), ".psp": ("aac", "mpeg4"),
    ".ipod": ("aac", "mpeg4"), ".ogg": ("libvorbis", "libtheora"),
    ".webm": ("libvorbis", "libvpx"), ".wmv": ("wmav2", "wmv2"), ".mkv": (None, "libx264"),
    ".rm": (None, "rv20"), ".rm10": (None, "rv10"), ".wma": ("wmav2", None),
}

# Encoder names as the builder maps them before "-c:a" / "-c:v".
AUDIO_NAME_MAP = {"dts": "dca", "mp3": "libmp3lame"}
VIDEO_NAME_MAP = {"xvid": "libxvid", "x264": "libx264", "h264": "libx264", "divx": "mpeg4"}

# Encoders of Debian 12's FFmpeg 5.1 that the catalogue may name; used when
# the ffmpeg tool is not at hand.
KNOWN_ENCODERS = set("""aac ac3 alac flac libmp3lame libopus libvorbis mp2 pcm_mulaw
pcm_s16be pcm_s16le pcm_s24le wmav2 real_144 dca dvvideo flv h263 h263p libx264 libx265
libtheora libvpx libvpx-vp9 libxvid mpeg1video mpeg2video mpeg4 msmpeg4 rv10 rv20 wmv1
wmv2""".split())

CHANNEL_TEXTS = {"1 Channel Mono": 1, "2 Channels Stereo": 2, "6 Channels": 6}
CHANNEL_TEXTS_6 = "6 Channels"

INT_RE = re.compile(r"^-?[0-9]+$")


class GrammarError(Exception):
    def __init__(self, line, msg):
        super().__init__("line %d: %s" % (line + 1, msg))
        self.line = line


# ------------------------------------------------------------------ grammar

def parse(lines):
    """Reads records as the loader does; raises GrammarError on the first break."""
    recs = []
    i = 1

    def get(k):
        if k >= len(lines):
            raise GrammarError(k, 'lines run out before "</Product>"')
        return lines[k]

    def value(k):
        s = get(k)
        a = s.find(">")
        b = s.find("<", a + 1) if a >= 0 else -1
        if a < 0 or b < 0:
            raise GrammarError(k, "no value between '>' and '<': %r" % s.strip())
        return s[a + 1:b]

    def integer(k, what):
        v = value(k)
        if not INT_RE.match(v):
            raise GrammarError(k, "%s is not a decimal integer: %r" % (what, v))
        return int(v)

    while True:
        head = get(i)
        if "</Product>" in head:
            break
        q = [m.start() for m in re.finditer('"', head)]
        if len(q) < 10:
            raise GrammarError(i, "record header has %d double quotes, needs 10: %r"
                               % (len(q), head.strip()))
        hv = [head[q[2 * n] + 1:q[2 * n + 1]] for n in range(5)]
        for n in (0, 4):
            if not INT_RE.match(hv[n]):
                raise GrammarError(i, "header value %d is not a decimal integer: %r"
                                   % (n + 1, hv[n]))
        r = dict(line=i, Id=int(hv[0]), Ext=hv[1], ShortName=hv[2], Picture=hv[3],
                 categoryid=int(hv[4]))
        r["Name"] = value(i + 1)
        r["_skip2"] = get(i + 2)
        for off, f in enumerate(["Note", "SizeList", "FrameRateList", "VideoBitrateList",
                                 "AudioBitrateList", "SampleRateList", "ChannelList"]):
            r[f] = value(i + 3 + off)
        j = i + 10
        r["AudioEnclist"] = r["VideoEnclist"] = ""
        for f in ("AudioEnclist", "VideoEnclist"):
            if "<%s>" % f in get(j):
                r[f] = value(j)
                j += 1
            if "<%s/>" % f in get(j):
                j += 1
        r["_skip_before_width"] = get(j)
        j += 1
        r["Width"] = integer(j, "Width")
        j += 1
        r["_skip_after_width"] = get(j)
        j += 1
        for f in ("Height", "Video_Bitrate", "Frame_Rate", "Sample_Rate", "Audio_Bitrate",
                  "Channels", "Interpolation", "ResizeStyle", "Zoom"):
            r[f] = integer(j, f)
            j += 1
        r["FrameRateRaw"] = r["Frame_Rate"]
        r["Frame_Rate"] = r["Frame_Rate"] / 1000.0
        r["AudioEncoder"] = r["VideoEncoder"] = ""
        r["Norm"] = r["Formate"] = 0
        for f in ("AudioEncoder", "VideoEncoder"):
            if "<%s>" % f in get(j):
                r[f] = value(j)
                j += 1
            elif "<%s/>" % f in get(j):
                j += 1
        for f in ("Norm", "Formate"):
            if "<%s>" % f in get(j):
                r[f] = integer(j, f)
                j += 1
        r["_closing"] = (get(j), get(j + 1))
        j += 2
        r["end"] = j
        recs.append(r)
        i = j
    return recs, i


def load_catalogue_order(recs):
    """Stable sort and renumbering as the loader does; returns the page of each record."""
    order = list(recs)
    for a in range(len(order)):
        for b in range(len(order) - 1 - a):
            if order[b]["categoryid"] > order[b + 1]["categoryid"]:
                order[b], order[b + 1] = order[b + 1], order[b]
    cats = [r["categoryid"] for r in order]
    last, counter = 0, 2
    for k in range(1, len(cats)):
        if cats[k] != cats[k - 1] and cats[k] != last:
            last = cats[k]
            counter += 1
        if cats[k] == last:
            cats[k] = counter
    return order, cats


# ------------------------------------------------------------------ helpers

def float_text(v):
    return "%.15g" % v


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def split_list(s):
    return s.split(",") if s != "" else []


def encoder_is_default(e):
    return e in ("", "-1", SMART)


# ------------------------------------------------------------------ lint

class Report:
    def __init__(self):
        self.errors = []
        self.warnings = []

    def err(self, r, msg):
        self.errors.append("%s: %s" % (where(r), msg))

    def warn(self, r, msg):
        self.warnings.append("%s: %s" % (where(r), msg))


def where(r):
    if r is None:
        return "catalogue"
    return "line %d, Id %d %r" % (r["line"] + 1, r["Id"], r["Name"])


LIST_FORMS = {
    "SizeList": re.compile(r"^[0-9]+\*[0-9]+$"),
    "FrameRateList": re.compile(r"^[0-9]+(\.[0-9]+)? fps$"),
    "VideoBitrateList": re.compile(r"^[0-9]+ kbps$"),
    "AudioBitrateList": re.compile(r"^[0-9]+(\.[0-9]+)? kbps$"),
    "SampleRateList": re.compile(r"^[0-9]+ Hz$"),
}


def selection_text(r, field):
    """The entry the settings dialog looks for when it shows the profile's value."""
    if field == "SizeList":
        return "%d*%d" % (r["Width"], r["Height"])
    if field == "VideoBitrateList":
        return "%d kbps" % trunc_div(r["Video_Bitrate"], 1000)
    if field == "FrameRateList":
        return float_text(r["Frame_Rate"]) + " fps"
    if field == "AudioBitrateList":
        return float_text(r["Audio_Bitrate"] / 1000.0) + " kbps"
    if field == "SampleRateList":
        return "%d Hz" % r["Sample_Rate"]
    if field == "ChannelList":
        c = r["Channels"]
        return {1: "1 Channel Mono", 2: "2 Channels Stereo", 6: "6 Channels"}.get(c, str(c))
    raise KeyError(field)


def as_source(r, field):
    return {"SizeList": r["Width"] == -1 or r["Height"] == -1,
            "VideoBitrateList": r["Video_Bitrate"] == -1,
            "FrameRateList": r["Frame_Rate"] <= 0,
            "AudioBitrateList": r["Audio_Bitrate"] == -1,
            "SampleRateList": r["Sample_Rate"] == -1,
            "ChannelList": r["Channels"] == -1}[field]


def lint(recs, raw, rep, encoders):
    if any(ord(c) > 127 for c in raw):
        rep.err(None, "the file holds non-ASCII characters")
    if "\r" in raw:
        rep.err(None, "the file holds carriage returns")
    if "\t" in raw:
        rep.warn(None, "the file holds tab characters")

    ids = {}
    for r in recs:
        if r["Id"] in ids:
            rep.warn(r, "Id %d already used at line %d" % (r["Id"], ids[r["Id"]] + 1))
        ids.setdefault(r["Id"], r["line"])
        lint_record(r, rep, encoders)

    cats = sorted({r["categoryid"] for r in recs})
    missing = [c for c in range(2, 14) if c not in cats]
    if missing:
        rep.err(None, "no profile in categories %s: renumbering would move later pages"
                % ", ".join("%d %s" % (c, CATEGORY_NAMES[c]) for c in missing))
    order, newcats = load_catalogue_order(recs)
    for r, c in zip(order, newcats):
        if c != r["categoryid"]:
            rep.err(r, "category %d becomes %d after loading" % (r["categoryid"], c))
            break

    # The ShortName is the label under a menu icon: a page whose labels
    # repeat shows profiles that cannot be told apart.
    seen = {}
    for r in recs:
        key = (r["categoryid"], r["ShortName"])
        if key in seen:
            rep.err(r, "ShortName %r repeats Id %d on the same menu page" % (r["ShortName"], seen[key]))
        seen.setdefault(key, r["Id"])

    used = {r["Picture"] for r in recs}
    unused = [p for p in PICTURES if p not in used]
    if unused:
        rep.err(None, "picture names without a profile: %s" % " ".join(unused))


def lint_record(r, rep, encoders):
    ext = r["Ext"]
    audio_only = r["Width"] == 0 and r["Height"] == 0

    # Text fields the loader slices on quotes and angle brackets.
    for f in ("Name", "Note", "ShortName"):
        if any(c in r[f] for c in '<>&"'):
            rep.err(r, "%s holds one of < > & \"" % f)
        if r[f].strip() != r[f] or r[f] == "":
            rep.err(r, "%s is empty or has outer blanks" % f)
    if len(r["ShortName"]) > 14:
        rep.warn(r, "ShortName %r is long for the format button" % r["ShortName"])

    if not 2 <= r["categoryid"] <= 13:
        rep.err(r, "categoryid %d is not a catalogue page (2..13)" % r["categoryid"])
    if r["Picture"] not in PICTURES:
        rep.err(r, "picture %r has no menu icon" % r["Picture"])
    if ext != ext.lower() or not ext.startswith("."):
        rep.err(r, "extension %r must be lower case with its dot" % ext)
    if audio_only and ext not in AUDIO_EXTS:
        rep.err(r, "audio-only profile with video extension %s" % ext)
    if not audio_only and ext not in VIDEO_EXTS:
        rep.err(r, "video profile with extension %s" % ext)

    # Lines the loader skips: they echo the header so that a reader is not misled.
    if "<Icon>" in r["_skip2"] and r["_skip2"].strip() != "<Icon>%s</Icon>" % r["Picture"]:
        rep.warn(r, "Icon line does not match the header picture")
    if "<categoryid>" in r["_skip_after_width"] and \
            r["_skip_after_width"].strip() != "<categoryid>%d</categoryid>" % r["categoryid"]:
        rep.warn(r, "categoryid line does not match the header")
    for s in (r["_skip_before_width"], r["_skip_after_width"], r["_skip2"]):
        for name in ("Width", "Height", "Name", "Note", "Enclist", "Encoder", "Bitrate"):
            if "<%s" % name in s and name not in ("Icon",):
                rep.err(r, "a skipped line holds %r: the record is misaligned" % s.strip())
    if "</" not in r["_closing"][0] and "/>" not in r["_closing"][0]:
        rep.warn(r, "first closing line %r does not close anything" % r["_closing"][0].strip())

    # Output values.
    w, h = r["Width"], r["Height"]
    if audio_only:
        if r["Video_Bitrate"] != 0 or r["FrameRateRaw"] != 0:
            rep.warn(r, "audio-only profile with a video bit rate or frame rate")
        for f in ("SizeList", "FrameRateList", "VideoBitrateList", "VideoEnclist"):
            if r[f]:
                rep.warn(r, "audio-only profile offers %s" % f)
    else:
        if (w == -1) != (h == -1):
            rep.err(r, "only one of Width and Height is as the source")
        if w != -1 and (w <= 0 or h <= 0 or w % 2 or h % 2):
            rep.err(r, "frame size %dx%d is not an even size" % (w, h))
        if r["Video_Bitrate"] <= 0 and r["Video_Bitrate"] != -1:
            rep.err(r, "Video_Bitrate %d" % r["Video_Bitrate"])
        raw = r["FrameRateRaw"]
        if raw <= 0 and raw != -1000:
            rep.warn(r, "Frame_Rate %d: write -1000 for as the source (only -1.0 counts as "
                        "'as source' for MPG and stream copy)" % raw)
    if r["Sample_Rate"] <= 0 and r["Sample_Rate"] != -1:
        rep.err(r, "Sample_Rate %d" % r["Sample_Rate"])
    if r["Audio_Bitrate"] <= 0 and r["Audio_Bitrate"] != -1:
        rep.err(r, "Audio_Bitrate %d" % r["Audio_Bitrate"])
    if r["Channels"] not in (-1, 1, 2, 6):
        rep.err(r, "Channels %d (use 1, 2, 6 or -1)" % r["Channels"])
    if not 0 <= r["Norm"] <= 2:
        rep.err(r, "Norm %d is not an index of Auto, PAL, NTSC" % r["Norm"])

    # Value lists in the forms the settings dialog parses.
    list_fields = ["AudioBitrateList", "SampleRateList", "ChannelList"]
    if not audio_only:
        list_fields = ["SizeList", "FrameRateList", "VideoBitrateList"] + list_fields
    for f in ("SizeList", "FrameRateList", "VideoBitrateList", "AudioBitrateList",
              "SampleRateList", "ChannelList"):
        entries = split_list(r[f])
        if len(set(entries)) != len(entries):
            rep.warn(r, "%s repeats an entry" % f)
        for e in entries:
            if e == "" or e.strip() != e:
                rep.err(r, "%s has an empty entry or outer blanks" % f)
            elif SMART in e:
                continue
            elif f == "ChannelList":
                if e not in CHANNEL_TEXTS:
                    rep.err(r, "ChannelList entry %r is not one of %s" % (e, list(CHANNEL_TEXTS)))
            elif not LIST_FORMS[f].match(e):
                rep.err(r, "%s entry %r has not the dialog's form" % (f, e))
    for f in list_fields:
        entries = split_list(r[f])
        if not entries:
            rep.err(r, "%s is empty" % f)
            continue
        if as_source(r, f):
            if entries[0] != SMART:
                rep.err(r, "%s: the value is as the source, so the list must start with %r"
                        % (f, SMART))
        elif selection_text(r, f) not in entries:
            rep.err(r, "%s does not offer the profile's own value %r"
                    % (f, selection_text(r, f)))

    # Encoders.
    if not r["AudioEnclist"]:
        rep.err(r, "no AudioEnclist: the dialog would offer \"Default\", which is not an "
                   "encoder name")
    if not audio_only and not r["VideoEnclist"]:
        rep.warn(r, "no VideoEnclist")
    for kind, field, lst, name_map in (("audio", "AudioEncoder", "AudioEnclist", AUDIO_NAME_MAP),
                                       ("video", "VideoEncoder", "VideoEnclist", VIDEO_NAME_MAP)):
        enc = r[field]
        entries = split_list(r[lst])
        if entries:
            if encoder_is_default(enc):
                if "-1" not in entries and entries[0] not in ("-1", SMART):
                    rep.err(r, "%s is the default but %s does not start with %r"
                            % (field, lst, SMART))
            elif enc not in entries:
                rep.err(r, "%s %r is not offered by %s" % (field, enc, lst))
        for e in entries + ([enc] if not encoder_is_default(enc) else []):
            if encoder_is_default(e):
                continue
            real = name_map.get(e.lower(), e.lower())
            if encoders is not None and real not in encoders:
                rep.err(r, "%s encoder %r (%s) is not an FFmpeg encoder" % (kind, e, real))
            forced = FORCED.get(ext if not (audio_only and ext == ".ogg") else ".ogg")
            if forced:
                fa, fv = forced
                f_enc = fa if kind == "audio" else fv
                if f_enc and real != f_enc:
                    rep.warn(r, "%s offers %s encoder %r, but %s always uses %s"
                             % (lst, kind, e, ext, f_enc))
    if CHANNEL_TEXTS_6 in split_list(r["ChannelList"]):
        eff = DEFAULT_AUDIO.get(ext, "") if encoder_is_default(r["AudioEncoder"]) \
            else r["AudioEncoder"].lower()
        offers = [eff] + [e.lower() for e in split_list(r["AudioEnclist"])]
        if not any("ac3" in e or "aac" in e for e in offers):
            rep.warn(r, "offers 6 channels, but only AC3 and AAC get more than 2 channels")
    if ext in (".3gp", ".3g2") and encoder_is_default(r["AudioEncoder"]):
        rep.err(r, "%s has no default audio encoder in this FFmpeg (AMR); name one" % ext)

    # Values the container rules override anyway.
    if ext in (".psp", ".ipod") and (w, h) != (320, 240):
        rep.warn(r, "%s always converts to 320x240" % ext)
    if ext == ".psp" and r["Sample_Rate"] != 24000:
        rep.warn(r, ".psp always uses 24000 Hz")
    if ext in DISC_EXTS and ext != ".svcd":
        want = {(".vcd", 1): (352, 288), (".vcd", 2): (352, 240),
                (".dvd", 1): (720, 576), (".dvd", 2): (720, 480)}.get((ext, r["Norm"]))
        if want is None:
            rep.warn(r, "%s with the norm Auto gives NTSC" % ext)
        elif (w, h) != want:
            rep.warn(r, "%s with norm %d converts to %dx%d" % ((ext, r["Norm"]) + want))
    if ext in (".3gp", ".3g2") and (r["Channels"], r["Sample_Rate"], r["Audio_Bitrate"]) != \
            (1, 8000, 12200):
        rep.warn(r, "%s always gives mono 8000 Hz at 12.2 kbps" % ext)
    if ext in (".flv", ".swf"):
        for e in split_list(r["SampleRateList"]) + ["%d Hz" % r["Sample_Rate"]]:
            if e not in ("11025 Hz", "22050 Hz", "44100 Hz", "-1 Hz", SMART):
                rep.warn(r, "%s turns %s into 44100 Hz" % (ext, e))
    lo, hi = {".mpg": (128, 192), ".mkv": (128, 256)}.get(ext, (64, 256))
    eff = DEFAULT_AUDIO.get(ext, "") if encoder_is_default(r["AudioEncoder"]) \
        else r["AudioEncoder"].lower()
    lossless = eff.startswith("pcm") or eff in ("flac", "alac")
    if ext not in (".3gp", ".3g2") and not lossless:
        for e in split_list(r["AudioBitrateList"]):
            m = re.match(r"^([0-9.]+) kbps$", e)
            if m and not lo <= float(m.group(1)) <= hi:
                rep.warn(r, "%s clamps audio bit rates to %d..%d kbps; %r is changed"
                         % (ext, lo, hi, e))


# ------------------------------------------------------------------ ffmpeg sweep

SRC_W, SRC_H, SRC_FPS, SRC_SR, SRC_CH = 640, 360, 25.0, 48000, 6
SRC_VBR, SRC_ABR = 2000000, 384000


def rule51(aenc, adef):
    e = (adef if encoder_is_default(aenc) else aenc).lower()
    if "ac3" in e:
        e = "ac3"
    elif "aac" in e:
        e = "aac"
    return ("6", e) if e in ("ac3", "aac") else ("2", None)


def build_options(r, norm_text):
    """The output options of the argument builder for this profile and the test source."""
    opts = []
    ext = r["Ext"].lower()
    out_w = SRC_W if r["Width"] == -1 else r["Width"]
    out_h = SRC_H if r["Height"] == -1 else r["Height"]
    venc = r["VideoEncoder"] if r["VideoEncoder"] == SMART else r["VideoEncoder"].upper()
    aenc = r["AudioEncoder"] if r["AudioEncoder"] == SMART else r["AudioEncoder"].upper()
    adef = DEFAULT_AUDIO.get(ext, "")
    acodec = vcodec = ""
    size = fps = ch = ""
    w1, h1 = 0, 0
    audio_only = out_w + out_h == 0

    c = r["Channels"]
    if c in (1, 2):
        ch = str(c)
    elif c >= 3 or SRC_CH > 2:
        ch, a = rule51(aenc, adef)
        acodec = a or ""
    sr = str(r["Sample_Rate"] if r["Sample_Rate"] > 0 else SRC_SR)
    if out_w > 0 and out_h > 0:
        size = "%dx%d" % (out_w, out_h)
        w1, h1 = out_w, out_h
    if not audio_only:
        if r["Frame_Rate"] > 0:
            fps = float_text(r["Frame_Rate"])
        elif SRC_FPS < 12 or SRC_FPS >= 30:
            fps = "23.976"
        else:
            fps = float_text(int(SRC_FPS * 100) / 100.0)
        if ext == ".mpg":
            b = SRC_FPS if r["Frame_Rate"] == -1 else r["Frame_Rate"]
            fps = "29.97" if b > 29.97 else ("23.97" if b < 23.97 else float_text(b))
        h264_target = venc in ("H264", "AVC1") or ext == ".mkv" or \
            (ext in (".mp4", ".m4v", ".mov") and encoder_is_default(venc))
        if r["Video_Bitrate"] > 0:
            opts.append("-b:v %dk" % (r["Video_Bitrate"] // 1000))
        else:
            f = 0.5 if h264_target else 1
            opts.append("-b:v %dk" % (round(SRC_VBR * f) // 1000))
    a = SRC_ABR if r["Audio_Bitrate"] == -1 else r["Audio_Bitrate"]
    if ext == ".mpg":
        ab = r["Audio_Bitrate"]
        opts.append("-b:a %dk" % (128 if ab == -1 or ab < 128000 else min(ab, 192000) // 1000))
    elif ext == ".mkv":
        opts.append("-b:a %dk" % (128 if a < 128000 else min(a, 256000) // 1000))
    elif ext not in (".3gp", ".3g2"):
        opts.append("-b:a %dk" % (64 if a < 64000 else min(a, 256000) // 1000))

    venc = "" if venc in ("-1", SMART) else venc.lower()
    aenc = "" if aenc in ("-1", SMART) else aenc.lower()
    if venc:
        vcodec = venc
    if aenc:
        acodec = aenc
    elif ext == ".mkv":
        acodec = "ac3"
    opts.append("-vol 200")

    forced_target = None
    out_ext = ext
    if ext in (".flv", ".swf"):
        if sr not in ("11025", "22050", "44100"):
            sr = "44100"
    elif ext == ".ogg":
        acodec, vcodec = "libvorbis", "libtheora"
    elif ext == ".psp":
        opts.append("-f psp")
        vcodec, acodec = "mpeg4", "aac"
        size, w1, h1 = "320x240", 320, 240
        sr, fps, out_ext = "24000", "15000/1001", "_psp.mp4"
    elif ext == ".ipod":
        vcodec, acodec = "mpeg4", "aac"
        size, w1, h1 = "320x240", 320, 240
        fps = fps or "15000/1001"
        out_ext = "_ipod.mp4"
    elif ext == ".mp4":
        acodec = "aac"
        vcodec = vcodec or "libx264"
    elif ext == ".m4v":
        acodec = "aac"
    elif ext == ".avi":
        acodec = acodec or "mp3"
    elif ext == ".mov":
        if encoder_is_default(r["AudioEncoder"]):  # the first list entry is chosen
            acodec = "aac"
    elif ext == ".rm10":
        vcodec, out_ext = "rv10", "_rv10.rm"
    elif ext == ".rm":
        vcodec, out_ext = "rv20", "_rv20.rm"
    elif ext == ".webm":
        opts.append("-f webm")
        vcodec, acodec = "libvpx", "libvorbis"
    elif ext == ".wmv":
        vcodec, acodec = "wmv2", "wmav2"
    elif ext == ".mkv":
        vcodec = "libx264"
    elif ext == ".wma":
        opts.append("-vn")
        acodec = "wmav2"
    elif ext in (".3gp", ".3g2"):
        ch, sr = "1", "8000"
        opts.append("-b:a 12.2k")
    elif ext == ".dv":
        fps = ""
    elif ext in DISC_EXTS:
        fps = ""
        target = {".vcd": "vcd", ".svcd": "svcd"}.get(ext, "dvd")
        if target == "dvd" and acodec == "mp2":
            acodec = "aac"
        if norm_text == "PAL":
            w1, h1 = {"vcd": (352, 288), "dvd": (720, 576)}.get(target, (w1, h1))
            target = "pal-" + target
        else:
            w1, h1 = {"vcd": (352, 240), "dvd": (720, 480)}.get(target, (w1, h1))
            target = "ntsc-" + target
        size = "%dx%d" % (w1, h1)
        forced_target = target
        opts.append("-target " + target)
        out_ext = "_%s_%s.mpg" % (norm_text.lower(), ext[1:])
    elif ext == ".vob":
        fps = ""
        if acodec == "mp2":
            acodec = "ac3"
        forced_target = ("pal-" if norm_text == "PAL" else "ntsc-") + "dvd"
        opts.append("-target " + forced_target)

    for o, v in (("-ac", ch), ("-ar", sr), ("-r", fps)):
        if v not in ("", "0", "-1"):
            opts.append("%s %s" % (o, v))
    acodec = {"dts": "dca", "mp3": "libmp3lame"}.get(acodec, acodec)
    if acodec:
        opts.append("-c:a " + acodec)
        if acodec == "aac":
            opts.append("-strict:a experimental")   # the builder's -astrict
    vcodec = {"xvid": "libxvid", "x264": "libx264", "h264": "libx264"}.get(vcodec, vcodec)
    if vcodec == "divx":
        vcodec = ""
        opts.append("-c:v mpeg4 -tag:v DIVX -strict:v unofficial")
        if not fps:
            opts.append("-r 15000/1001")
    if vcodec:
        opts.append("-c:v " + vcodec)
    if audio_only:
        opts.append("-vn")
    opts.append("-t 1 -sn")
    if size and not audio_only:
        opts.append("-vf scale=" + size.replace("x", ":"))
    expect = dict(audio_only=audio_only, w=w1 if size else SRC_W, h=h1 if size else SRC_H,
                  fps=fps, sr=int(sr), ch=int(ch) if ch else SRC_CH, vcodec=vcodec,
                  acodec=acodec, target=forced_target)
    return " ".join(opts).split(), out_ext, expect


CODEC_OF = {"libx264": "h264", "libxvid": "mpeg4", "flv": "flv1", "libvpx": "vp8",
            "libtheora": "theora", "msmpeg4": "msmpeg4v3", "libmp3lame": "mp3",
            "libvorbis": "vorbis", "wmav2": "wmav2"}
TARGET_VIDEO = {"vcd": ("mpeg1video", 1150), "svcd": ("mpeg2video", 2040),
                "dvd": ("mpeg2video", 6000)}


# Pixel formats the engine has to choose itself because the builder names none
# and FFmpeg's automatic choice is refused: NTSC DV25 is 4:1:1 only.
ENGINE_PIX_FMT = {(".dv", 720, 480): "yuv411p"}


def run_one(r, workdir, ffmpeg, ffprobe):
    norm_text = ["Auto", "PAL", "NTSC"][r["Norm"]]
    opts, out_ext, exp = build_options(r, norm_text)
    src_fps = "25"
    if r["Ext"] == ".dv" and r["Norm"] == 2:
        src_fps = "30000/1001"   # DV keeps the source rate: test NTSC DV with an NTSC source
    out = os.path.join(workdir, "p%03d%s" % (r["Id"], out_ext))
    cmd = [ffmpeg, "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
           "-f", "lavfi", "-i", "testsrc=size=%dx%d:rate=%s:duration=2" % (SRC_W, SRC_H, src_fps),
           "-f", "lavfi", "-i",
           "sine=frequency=440:sample_rate=%d:duration=2,"
           "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0" % SRC_SR]
    cmd += ["-map", "1:a"] if exp["audio_only"] else ["-map", "0:v", "-map", "1:a"]
    shown = " ".join(opts)
    pix = ENGINE_PIX_FMT.get((r["Ext"], exp["w"], exp["h"]))
    if pix:
        opts = opts + ["-pix_fmt", pix]
        shown += " (engine picks %s)" % pix
    cmd += ["-threads", "2"] + opts + [out]
    p = subprocess.run(cmd, capture_output=True, text=True)
    if p.returncode != 0 or not os.path.exists(out):
        tail = " | ".join(p.stderr.strip().splitlines()[-3:])
        return False, "%s -> ffmpeg failed: %s" % (shown, tail)
    q = subprocess.run([ffprobe, "-v", "error", "-print_format", "json", "-show_format",
                        "-show_streams", out], capture_output=True, text=True)
    if q.returncode != 0:
        return False, "%s -> ffprobe failed: %s" % (shown, q.stderr.strip()[-200:])
    info = json.loads(q.stdout)
    vs = [s for s in info["streams"] if s["codec_type"] == "video"]
    as_ = [s for s in info["streams"] if s["codec_type"] == "audio"]
    problems = []
    if not as_:
        problems.append("no audio stream")
    if exp["audio_only"] and vs:
        problems.append("video stream in an audio profile")
    if not exp["audio_only"] and not vs:
        problems.append("no video stream")
    summary = info["format"]["format_name"]
    if vs:
        v = vs[0]
        num, den = (int(x) for x in v.get("avg_frame_rate", "0/1").split("/"))
        rate = num / den if den else 0.0
        summary += " %s %dx%d %.3gfps" % (v["codec_name"], v["width"], v["height"], rate)
        if (v["width"], v["height"]) != (exp["w"], exp["h"]):
            problems.append("size %dx%d, expected %dx%d" % (v["width"], v["height"],
                                                            exp["w"], exp["h"]))
        want_fps = None
        if exp["fps"]:
            n, _, d = exp["fps"].partition("/")
            want_fps = float(n) / float(d or 1)
        elif exp["target"]:
            want_fps = 25.0 if exp["target"].startswith("pal") else 30000 / 1001
        if want_fps and rate and abs(rate - want_fps) > 0.02 * want_fps:
            problems.append("frame rate %.3f, expected %.3f" % (rate, want_fps))
        want_v = exp["vcodec"]
        if exp["target"] and not want_v:
            want_v = TARGET_VIDEO[exp["target"].split("-")[1]][0]
        if want_v and CODEC_OF.get(want_v, want_v) != v["codec_name"]:
            problems.append("video codec %s, expected %s" % (v["codec_name"], want_v))
    if as_:
        a = as_[0]
        summary += " | %s %sHz %dch" % (a["codec_name"], a["sample_rate"], a["channels"])
        if not exp["target"] or exp["target"].endswith("dvd"):
            if int(a["sample_rate"]) != exp["sr"]:
                problems.append("sample rate %s, expected %d" % (a["sample_rate"], exp["sr"]))
            if a["channels"] != exp["ch"]:
                problems.append("%d channels, expected %d" % (a["channels"], exp["ch"]))
        want_a = exp["acodec"]
        if want_a and CODEC_OF.get(want_a, want_a) != a["codec_name"]:
            problems.append("audio codec %s, expected %s" % (a["codec_name"], want_a))
    if problems:
        return False, "%s -> %s: %s" % (shown, summary, "; ".join(problems))
    return True, "%s -> %s" % (shown, summary)


def ffmpeg_encoders(ffmpeg):
    p = subprocess.run([ffmpeg, "-hide_banner", "-encoders"], capture_output=True, text=True)
    names = set()
    for line in p.stdout.splitlines():
        m = re.match(r"^ [VAS][A-Z.]{5} (\S+)", line)
        if m:
            names.add(m.group(1))
    return names


def sweep(recs, jobs, keep, only):
    ffmpeg, ffprobe = shutil.which("ffmpeg"), shutil.which("ffprobe")
    if not ffmpeg or not ffprobe:
        print("error: --ffmpeg needs the ffmpeg and ffprobe tools", file=sys.stderr)
        return 1
    workdir = keep or tempfile.mkdtemp(prefix="catalogue-")
    os.makedirs(workdir, exist_ok=True)
    todo = [r for r in recs if not only or r["Id"] in only]
    failed = 0
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            futs = [pool.submit(run_one, r, workdir, ffmpeg, ffprobe) for r in todo]
            for r, fut in zip(todo, futs):
                ok, text = fut.result()
                failed += not ok
                print("%s Id %3d %-40s %s" % ("ok  " if ok else "FAIL", r["Id"], r["Name"], text))
    finally:
        if not keep:
            shutil.rmtree(workdir, ignore_errors=True)
    print("ffmpeg sweep: %d of %d profiles converted as expected" % (len(todo) - failed, len(todo)))
    return 1 if failed else 0


# ------------------------------------------------------------------ main

def main():
    ap = argparse.ArgumentParser(description="Check the profile catalogue format.dat.")
    ap.add_argument("file", nargs="?", default=DEFAULT_FILE)
    ap.add_argument("--ffmpeg", action="store_true", help="convert every profile with ffmpeg")
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--keep", metavar="DIR", help="keep the converted files in DIR")
    ap.add_argument("--only", metavar="IDS", help="comma-separated profile Ids to convert")
    ap.add_argument("-q", "--quiet", action="store_true", help="do not list warnings")
    args = ap.parse_args()

    try:
        with open(args.file, "rb") as f:
            data = f.read()
    except OSError as e:
        print("error: cannot read %s: %s" % (args.file, e), file=sys.stderr)
        return 1
    raw = data.decode("latin-1")
    lines = raw.split("\n")
    try:
        recs, end = parse(lines)
    except GrammarError as e:
        print("%s: grammar: %s" % (args.file, e))
        return 1

    rep = Report()
    encoders = ffmpeg_encoders(shutil.which("ffmpeg")) if shutil.which("ffmpeg") else KNOWN_ENCODERS
    lint(recs, raw, rep, encoders)
    rest = [l for l in lines[end + 1:] if l.strip()]
    if rest:
        rep.warn(None, "%d non-empty lines after \"</Product>\" are never read" % len(rest))

    per_cat = {}
    for r in recs:
        per_cat[r["categoryid"]] = per_cat.get(r["categoryid"], 0) + 1
    print("%s: %d profiles" % (args.file, len(recs)))
    for c in sorted(per_cat):
        name = CATEGORY_NAMES[c] if 0 <= c < len(CATEGORY_NAMES) else "?"
        print("  %2d %-10s %3d" % (c, name, per_cat[c]))
    if not args.quiet:
        for w in rep.warnings:
            print("warning: " + w)
    for e in rep.errors:
        print("error: " + e)
    print("%d errors, %d warnings" % (len(rep.errors), len(rep.warnings)))
    status = 1 if rep.errors else 0

    if args.ffmpeg:
        only = {int(x) for x in args.only.split(",")} if args.only else None
        status |= sweep(recs, args.jobs, args.keep, only)
    return status


if __name__ == "__main__":
    sys.exit(main())
