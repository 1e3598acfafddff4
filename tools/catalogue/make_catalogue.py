#!/usr/bin/env python3
"""Writes data/format.dat, the built-in profile catalogue, from the table below.

The loader reads format.dat by line position, not by element name, so the
record layout written by emit_record() must not change shape. Regenerate
data/format.dat after every edit: the tests compare the two byte for byte and
check every record through the program's own loader.

Usage: make_catalogue.py [output]   (default: data/format.dat of this tree)
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "..", "data", "format.dat"))

SMART = "Smart Fit"
AS_SOURCE_FPS = -1000  # thousandths: -1.0 fps, the value "Smart Fit" gives too

# Menu pages.
VIDEO, AUDIO, HD, DISC, WEB, APPLE, SAMSUNG, HTC, BLACKBERRY, NOKIA, SONY, OTHERS = range(2, 14)

# Frame sizes offered below a profile's own size.
SIZE_LADDER = [
    (1920, 1080), (1280, 720), (1136, 640), (1024, 768), (1024, 576), (960, 640),
    (960, 540), (854, 480), (800, 480), (720, 480), (640, 480), (640, 360),
    (480, 360), (480, 320), (480, 272), (400, 240), (320, 240), (320, 180),
    (176, 144),
]
GENERIC_SIZES = [SMART, "1920*1080", "1280*720", "1024*576", "854*480", "720*576",
                 "720*480", "640*480", "640*360", "480*360", "320*240"]

VIDEO_RATES_K = [15000, 12000, 10000, 8000, 6000, 5000, 4000, 3000, 2500, 2000,
                 1500, 1200, 1000, 800, 768, 600, 500, 384, 256, 192, 128, 64]
GENERIC_VIDEO_RATES = [SMART, "8000 kbps", "6000 kbps", "4000 kbps", "3000 kbps",
                       "2000 kbps", "1500 kbps", "1000 kbps", "768 kbps", "512 kbps"]

# Constant quality: the settings dialog's entries, and the Video_Bitrate
# values that name them in format.dat (the grammar has no line of its own
# for a quality; the loader reads -2..-4 as these and -1 as the bit rate).
QUALITY_ENTRIES = ["Quality: high", "Quality: standard", "Quality: small"]
QUALITY_STANDARD = -3

FPS_AS_SOURCE = [SMART, "23.976 fps", "24 fps", "25 fps", "29.97 fps", "30 fps"]
FPS_FIXED = ["10 fps", "12 fps", "15 fps", "20 fps", "23.976 fps", "24 fps", "25 fps",
             "29.97 fps", "30 fps"]

SAMPLE_RATES = ["22050 Hz", "32000 Hz", "44100 Hz", "48000 Hz"]
CH_TEXT = {1: "1 Channel Mono", 2: "2 Channels Stereo", 6: "6 Channels"}

# Audio bit rates a codec sensibly offers (kbps). The builder clamps most
# containers to 64..256 kbps, so nothing outside that range is offered there.
AUDIO_RATES = {
    "std": [64, 96, 128, 160, 192, 224, 256],
    "mpg": [128, 160, 192],
    "mkv": [128, 160, 192, 224, 256],
    "disc": [128, 160, 192, 224, 256],
}

# Encoder lists per extension: only choices the builder actually honours for
# that container (several containers force their encoders).
ENC = {
    ".mp4": ("Smart Fit,aac,opus", "Smart Fit,h264,h265,av1,mpeg4,xvid"),
    ".m4v": ("Smart Fit,aac", "Smart Fit,h264,mpeg4"),
    ".mov": ("Smart Fit,aac,ac3,pcm_s16le", "Smart Fit,h264,h265,mpeg4"),
    ".mkv": ("ac3,aac,mp3,libvorbis,flac,opus", "Smart Fit,h264,h265,av1,vp9"),
    ".avi": ("Smart Fit,mp3,ac3,mp2,pcm_s16le", "Smart Fit,xvid,divx,mpeg4,h264,msmpeg4"),
    ".wmv": ("Smart Fit,wmav2", "Smart Fit,wmv2"),
    ".asf": ("wmav2,mp3", "wmv2,wmv1,msmpeg4"),
    ".flv": ("Smart Fit,mp3,aac", "Smart Fit,flv,h264"),
    ".swf": ("Smart Fit,mp3", "Smart Fit,flv"),
    ".webm": ("Smart Fit,libvorbis,opus", "Smart Fit,libvpx,vp9,av1"),
    ".ogg": ("Smart Fit,libvorbis,opus", "Smart Fit,libtheora"),
    ".3gp": ("aac", "h263,mpeg4,h264"),
    ".3g2": ("aac", "h263,mpeg4,h264"),
    ".mpg": ("mp2,ac3", "mpeg2video,mpeg1video"),
    ".ts": ("ac3,aac,mp2", "h264,mpeg2video"),
    ".vob": ("Smart Fit,ac3", "Smart Fit,mpeg2video"),
    ".dvd": ("ac3,Smart Fit", "Smart Fit,mpeg2video"),
    ".vcd": ("Smart Fit,mp2", "Smart Fit,mpeg1video"),
    ".svcd": ("Smart Fit,mp2", "Smart Fit,mpeg2video"),
    ".dv": ("Smart Fit,pcm_s16le", "Smart Fit,dvvideo"),
    ".psp": ("Smart Fit,aac", "Smart Fit,mpeg4"),
    ".ipod": ("Smart Fit,aac", "Smart Fit,mpeg4"),
    ".rm": ("Smart Fit,ac3", "Smart Fit,rv20"),
    ".rm10": ("Smart Fit,ac3", "Smart Fit,rv10"),
    # audio only
    ".mp3": ("Smart Fit,mp3", ""),
    ".aac": ("Smart Fit,aac", ""),
    ".ac3": ("Smart Fit,ac3", ""),
    ".m4a": ("Smart Fit,aac,alac", ""),
    ".wma": ("Smart Fit,wmav2", ""),
    ".wav": ("Smart Fit,pcm_s16le,pcm_s24le", ""),
    ".flac": ("Smart Fit,flac", ""),
    ".mka": ("Smart Fit,libvorbis,flac,ac3,aac,mp3", ""),
    ".au": ("Smart Fit,pcm_s16be,pcm_mulaw", ""),
    ".aiff": ("Smart Fit,pcm_s16be", ""),
    ".ogga": ("Smart Fit,libvorbis,opus", ""),
    ".opus": ("Smart Fit,opus", ""),
}


def float_text(v):
    return "%.15g" % v


def size_list(w, h, extra=()):
    if w <= 0:
        return list(GENERIC_SIZES)
    out = ["%d*%d" % (w, h)]
    for e in extra:
        if e not in out:
            out.append(e)
    for lw, lh in SIZE_LADDER:
        if len(out) >= 7:
            break
        s = "%d*%d" % (lw, lh)
        if lw <= w and lh <= h and lw * lh < w * h and s not in out:
            out.append(s)
    return out


def video_rate_list(vb):
    if vb == QUALITY_STANDARD:
        return QUALITY_ENTRIES + GENERIC_VIDEO_RATES
    if vb <= 0:
        return list(GENERIC_VIDEO_RATES)
    k = vb // 1000
    picks = [r for r in VIDEO_RATES_K if k * 0.3 <= r <= k * 1.6 or r == k]
    picks = sorted(set(picks + [k]), reverse=True)
    return ["%d kbps" % r for r in picks[:8]]


def fps_list(fps):
    if fps <= 0:
        return list(FPS_AS_SOURCE)
    own = float_text(fps / 1000.0) + " fps"
    out = list(FPS_FIXED)
    if own not in out:
        out.append(own)
    return out


def audio_rate_list(ab, kind):
    if ab < 0:
        return [SMART] + ["%d kbps" % r for r in AUDIO_RATES[kind]]
    own = float_text(ab / 1000.0) + " kbps"
    rates = ["%d kbps" % r for r in AUDIO_RATES[kind]]
    return rates if own in rates else [own] + rates


def sample_rate_list(sr):
    if sr < 0:
        return [SMART] + SAMPLE_RATES
    own = "%d Hz" % sr
    return SAMPLE_RATES if own in SAMPLE_RATES else [own] + SAMPLE_RATES


def channel_list(ch, surround):
    opts = [CH_TEXT[1], CH_TEXT[2]] + ([CH_TEXT[6]] if surround else [])
    return ([SMART] if ch < 0 else []) + opts


PROFILES = []
# Records added after the first release carry added="N" in their header: the
# loader sorts them after the earlier ones, whose indexes users' settings keep.
ADDED = 0


def add(cat, ext, short, pic, name, note, w, h, vb, fps, sr, ab, ch,
        aenc="-1", venc="-1", norm=0, sizes=None, vbr=None, fpsl=None, abl=None,
        srl=None, chl=None, akind="std", surround=False, aenclist=None, venclist=None):
    audio_only = w == 0 and h == 0
    enc_key = ".ogga" if (audio_only and ext == ".ogg") else ext
    d_aenc, d_venc = ENC[enc_key]
    rec = dict(
        cat=cat, ext=ext, short=short, pic=pic, name=name, note=note,
        sizes=sizes if sizes is not None else ([] if audio_only else size_list(w, h)),
        fpsl=fpsl if fpsl is not None else ([] if audio_only else fps_list(fps)),
        vbr=vbr if vbr is not None else ([] if audio_only else video_rate_list(vb)),
        abl=abl if abl is not None else audio_rate_list(ab, akind),
        srl=srl if srl is not None else sample_rate_list(sr),
        chl=chl if chl is not None else channel_list(ch, surround or ch == 6),
        aenclist=aenclist if aenclist is not None else d_aenc,
        venclist=venclist if venclist is not None else d_venc,
        w=w, h=h, vb=vb, fps=fps, sr=sr, ab=ab, ch=ch, aenc=aenc, venc=venc, norm=norm,
        added=ADDED)
    PROFILES.append(rec)


def device(cat, short, pic, name, note, w, h, vbk, venc="-1", ext=".mp4", fps=AS_SOURCE_FPS,
           sr=44100, abk=128, ch=2, **kw):
    add(cat, ext, short, pic, name, note, w, h, vbk * 1000, fps, sr, abk * 1000, ch,
        venc=venc, **kw)


def audio(cat, ext, short, pic, name, note, sr, ab, ch, aenc="-1", **kw):
    add(cat, ext, short, pic, name, note, 0, 0, 0, 0, sr, ab, ch, aenc=aenc, **kw)


# ---------------------------------------------------------------- Video (2)
add(VIDEO, ".mp4", "MP4 H.264", "MP4", "MP4 Video (H.264/AAC)",
    "Generic MP4 with H.264 video and AAC audio at the source size; plays almost everywhere",
    -1, -1, -1, AS_SOURCE_FPS, -1, -1, -1, surround=True)
add(VIDEO, ".mp4", "MP4 MPEG-4", "MP4", "MP4 Video (MPEG-4/AAC)",
    "MP4 with MPEG-4 Part 2 video for older players and phones that lack H.264",
    -1, -1, -1, AS_SOURCE_FPS, -1, -1, -1, venc="mpeg4", surround=True)
add(VIDEO, ".m4v", "M4V", "M4V", "M4V Video (H.264/AAC)",
    "iTunes style M4V with H.264 video and AAC audio at the source size",
    -1, -1, -1, AS_SOURCE_FPS, -1, -1, -1, surround=True)
add(VIDEO, ".mov", "MOV", "MOV", "QuickTime MOV Video (H.264/AAC)",
    "QuickTime movie with H.264 video and AAC audio for Mac and iMovie",
    -1, -1, -1, AS_SOURCE_FPS, -1, -1, -1, surround=True)
add(VIDEO, ".mkv", "MKV", "MKV", "MKV Video (H.264/AC3)",
    "Matroska with H.264 video and AC3 audio; keeps 5.1 sound and subtitles",
    -1, -1, -1, AS_SOURCE_FPS, -1, -1, -1, aenc="ac3", akind="mkv", surround=True)
add(VIDEO, ".avi", "AVI Xvid", "AVI", "AVI Video (Xvid/MP3)",
    "AVI with Xvid video and MP3 audio for DVD players and older software",
    -1, -1, -1, AS_SOURCE_FPS, 44100, 128000, 2, aenc="mp3", venc="xvid")
add(VIDEO, ".avi", "AVI DivX", "AVI", "DivX AVI Video (MP3)",
    "AVI tagged as DivX for DivX certified DVD players and TVs",
    -1, -1, -1, AS_SOURCE_FPS, 44100, 128000, 2, aenc="mp3", venc="divx")
add(VIDEO, ".avi", "AVI H.264", "AVI", "AVI Video (H.264/MP3)",
    "AVI with H.264 video for players that read H.264 in AVI",
    -1, -1, -1, AS_SOURCE_FPS, 44100, 128000, 2, aenc="mp3", venc="h264")
add(VIDEO, ".wmv", "WMV", "WMV", "WMV Video (WMV8/WMA)",
    "Windows Media Video 8 with WMA audio for Windows Media Player",
    -1, -1, 2000000, AS_SOURCE_FPS, 44100, 128000, 2)
add(VIDEO, ".asf", "ASF", "ASF", "ASF Video (WMV8/WMA)",
    "Advanced Systems Format stream with Windows Media video and audio",
    -1, -1, 2000000, AS_SOURCE_FPS, 44100, 128000, 2, aenc="wmav2", venc="wmv2")
add(VIDEO, ".mpg", "MPG MPEG-2", "MPG", "MPEG-2 Video (MPG)",
    "MPEG-2 program stream with MP2 audio for players and editors",
    -1, -1, 6000000, AS_SOURCE_FPS, 48000, 192000, 2, aenc="mp2", venc="mpeg2video",
    akind="mpg")
add(VIDEO, ".mpg", "MPG MPEG-1", "MPG", "MPEG-1 Video (MPG)",
    "MPEG-1 program stream with MP2 audio; the most widely readable format",
    -1, -1, 2000000, AS_SOURCE_FPS, 44100, 192000, 2, aenc="mp2", venc="mpeg1video",
    akind="mpg")
add(VIDEO, ".ogg", "OGG Theora", "OGV", "OGG Video (Theora/Vorbis)",
    "Ogg with Theora video and Vorbis audio, free formats for Linux players",
    -1, -1, -1, AS_SOURCE_FPS, 44100, 160000, 2)
add(VIDEO, ".3gp", "3GP H.263", "3GP", "3GP Video (H.263/AAC)",
    "3GPP for basic mobile phones: H.263 QCIF video, mono AAC at 8 kHz",
    176, 144, 128000, 15000, 8000, 12200, 1, aenc="aac", venc="h263",
    sizes=["176*144", "128*96", "352*288"], abl=["12.2 kbps"], srl=["8000 Hz"],
    chl=[CH_TEXT[1]])
add(VIDEO, ".3gp", "3GP MPEG-4", "3GP", "3GP Video (MPEG-4/AAC)",
    "3GPP with MPEG-4 video at QVGA for camera phones",
    320, 240, 384000, 15000, 8000, 12200, 1, aenc="aac", venc="mpeg4",
    sizes=["320*240", "176*144", "352*288"], abl=["12.2 kbps"], srl=["8000 Hz"],
    chl=[CH_TEXT[1]])
add(VIDEO, ".3g2", "3G2 H.263", "3GP2", "3G2 Video (H.263/AAC)",
    "3GPP2 for CDMA phones: H.263 QCIF video, mono AAC at 8 kHz",
    176, 144, 128000, 15000, 8000, 12200, 1, aenc="aac", venc="h263",
    sizes=["176*144", "128*96", "352*288"], abl=["12.2 kbps"], srl=["8000 Hz"],
    chl=[CH_TEXT[1]])
add(VIDEO, ".3g2", "3G2 MPEG-4", "3GP2", "3G2 Video (MPEG-4/AAC)",
    "3GPP2 with MPEG-4 video at QVGA for CDMA camera phones",
    320, 240, 384000, 15000, 8000, 12200, 1, aenc="aac", venc="mpeg4",
    sizes=["320*240", "176*144", "352*288"], abl=["12.2 kbps"], srl=["8000 Hz"],
    chl=[CH_TEXT[1]])
add(VIDEO, ".dv", "DV PAL", "DV", "DV Video (PAL)",
    "DV25 for camcorders and editing, 720x576 at 25 fps with 48 kHz PCM sound",
    720, 576, 25000000, 25000, 48000, 1536000, 2, norm=1,
    sizes=["720*576"], vbr=["25000 kbps"], fpsl=["25 fps"], abl=["1536 kbps"],
    srl=["48000 Hz", "32000 Hz"], chl=[CH_TEXT[2]])
add(VIDEO, ".dv", "DV NTSC", "DV", "DV Video (NTSC)",
    "DV25 for camcorders and editing, 720x480 at 29.97 fps with 48 kHz PCM sound",
    720, 480, 25000000, 29970, 48000, 1536000, 2, norm=2,
    sizes=["720*480"], vbr=["25000 kbps"], fpsl=["29.97 fps"], abl=["1536 kbps"],
    srl=["48000 Hz", "32000 Hz"], chl=[CH_TEXT[2]])
add(VIDEO, ".rm", "RM RV20", "RM", "RealMedia Video (RV20)",
    "RealMedia with RealVideo 2.0 for old RealPlayer installations",
    320, 240, 500000, AS_SOURCE_FPS, 44100, 128000, 2,
    sizes=["320*240", "352*288", "640*480", "176*144"])
add(VIDEO, ".rm10", "RM RV10", "RM", "RealMedia Video (RV10)",
    "RealMedia with RealVideo 1.0 for the oldest RealPlayer versions",
    320, 240, 400000, AS_SOURCE_FPS, 44100, 96000, 2,
    sizes=["320*240", "352*288", "176*144"])

# ---------------------------------------------------------------- Audio (3)
audio(AUDIO, ".mp3", "MP3 192k", "MP3", "MP3 Audio",
      "MP3 audio at 192 kbps for every music player", 44100, 192000, 2)
audio(AUDIO, ".mp3", "MP3 256k", "MP3", "MP3 Audio (High Quality)",
      "MP3 audio at 256 kbps, the highest rate offered", 44100, 256000, 2)
audio(AUDIO, ".aac", "AAC", "AAC", "AAC Audio",
      "Raw AAC (ADTS) audio at 160 kbps", 44100, 160000, 2, surround=True)
audio(AUDIO, ".ac3", "AC3", "AC3", "AC3 Audio (Dolby Digital)",
      "AC3 audio at 48 kHz; choose 6 channels to keep 5.1 sound", 48000, 192000, 2,
      srl=["32000 Hz", "44100 Hz", "48000 Hz"], surround=True)
audio(AUDIO, ".m4a", "M4A AAC", "M4A", "M4A Audio (AAC)",
      "AAC in an MPEG-4 file for iTunes, iPod and phones", 44100, 128000, 2, surround=True)
audio(AUDIO, ".m4a", "M4A ALAC", "M4A", "M4A Apple Lossless (ALAC)",
      "Lossless Apple audio in an M4A file for iTunes", 44100, 1411200, 2, aenc="alac",
      abl=["1411.2 kbps"])
audio(AUDIO, ".wma", "WMA", "WMA", "WMA Audio",
      "Windows Media Audio 2 at 128 kbps", 44100, 128000, 2,
      abl=["64 kbps", "96 kbps", "128 kbps", "160 kbps", "192 kbps"])
audio(AUDIO, ".wav", "WAV", "WAV", "WAV Audio (PCM)",
      "Uncompressed 16-bit PCM WAV, CD quality", 44100, 1411200, 2,
      abl=["1411.2 kbps"])
audio(AUDIO, ".flac", "FLAC", "FLAC", "FLAC Audio (Lossless)",
      "Lossless FLAC at the sample rate and channels of the source", -1, -1, -1,
      abl=[SMART])
audio(AUDIO, ".mka", "MKA", "MKA", "MKA Audio (Matroska)",
      "Matroska audio file, Vorbis by default", 44100, 192000, 2, surround=True)
audio(AUDIO, ".au", "AU", "AU", "AU Audio (Sun)",
      "Sun/NeXT audio, 16-bit big-endian PCM", 44100, 1411200, 2,
      abl=["1411.2 kbps"])
audio(AUDIO, ".aiff", "AIFF", "AIFF", "AIFF Audio (PCM)",
      "Uncompressed Audio Interchange File Format for Mac", 44100, 1411200, 2,
      abl=["1411.2 kbps"])
audio(AUDIO, ".ogg", "OGG Vorbis", "OGG", "OGG Vorbis Audio",
      "Ogg Vorbis audio at 160 kbps", 44100, 160000, 2)

# ---------------------------------------------------------------- HD (4)
for hp, (hw, hh, vbk) in (("720p", (1280, 720, 5000)), ("1080p", (1920, 1080, 8000))):
    add(HD, ".mp4", "HD MP4 " + hp, "HDMP4", "HD MP4 Video %s (H.264/AAC)" % hp,
        "High definition MP4, %dx%d H.264 with AAC sound" % (hw, hh),
        hw, hh, vbk * 1000, AS_SOURCE_FPS, 48000, 192000, -1, surround=True)
    add(HD, ".mkv", "HD MKV " + hp, "HDMKV", "HD MKV Video %s (H.264/AC3)" % hp,
        "High definition Matroska, %dx%d H.264 with AC3 sound, keeps 5.1" % (hw, hh),
        hw, hh, vbk * 1000, AS_SOURCE_FPS, 48000, 256000, -1, aenc="ac3", akind="mkv",
        surround=True)
    add(HD, ".mov", "HD MOV " + hp, "HDMOV", "HD MOV Video %s (H.264/AAC)" % hp,
        "High definition QuickTime, %dx%d H.264 with AAC sound" % (hw, hh),
        hw, hh, vbk * 1000, AS_SOURCE_FPS, 48000, 192000, -1, surround=True)
    add(HD, ".avi", "HD AVI " + hp, "HDAVI", "HD AVI Video %s (H.264/AC3)" % hp,
        "High definition AVI, %dx%d H.264 with AC3 sound" % (hw, hh),
        hw, hh, vbk * 1000, AS_SOURCE_FPS, 48000, 192000, -1, aenc="ac3", venc="h264",
        surround=True)
    add(HD, ".wmv", "HD WMV " + hp, "HDWMV", "HD WMV Video %s" % hp,
        "High definition Windows Media, %dx%d WMV8 with WMA sound" % (hw, hh),
        hw, hh, vbk * 1500, AS_SOURCE_FPS, 48000, 192000, 2)
    add(HD, ".ts", "HD TS " + hp, "HDTS", "HD TS Video %s (H.264/AC3)" % hp,
        "MPEG transport stream, %dx%d H.264 with AC3 sound for TVs and media boxes" % (hw, hh),
        hw, hh, vbk * 1000, AS_SOURCE_FPS, 48000, 192000, -1, aenc="ac3", venc="h264",
        surround=True)
add(HD, ".mpg", "HD MPG 1080p", "HDMPG", "HD MPEG-2 Video 1080 (MPG)",
    "High definition MPEG-2 program stream, 1920x1080 with AC3 sound",
    1920, 1080, 15000000, AS_SOURCE_FPS, 48000, 192000, -1, aenc="ac3",
    venc="mpeg2video", akind="mpg", surround=True)
add(HD, ".mpg", "HD MPG 720p", "HDMPG", "HD MPEG-2 Video 720p (MPG)",
    "High definition MPEG-2 program stream, 1280x720 with AC3 sound",
    1280, 720, 10000000, AS_SOURCE_FPS, 48000, 192000, -1, aenc="ac3",
    venc="mpeg2video", akind="mpg", surround=True)

# ---------------------------------------------------------------- DVD/VCD (5)
# The disc targets set their own size, rate and codecs; the values here match them.
add(DISC, ".dvd", "DVD PAL", "DVDPAL", "DVD Video (PAL)",
    "MPEG-2 for DVD authoring and DVD players, PAL 720x576 at 25 fps",
    720, 576, 6000000, 25000, 48000, 192000, 2, aenc="ac3", norm=1, akind="disc",
    sizes=["720*576"], fpsl=["25 fps"], srl=["48000 Hz"], surround=True)
add(DISC, ".dvd", "DVD NTSC", "DVDNTSC", "DVD Video (NTSC)",
    "MPEG-2 for DVD authoring and DVD players, NTSC 720x480 at 29.97 fps",
    720, 480, 6000000, 29970, 48000, 192000, 2, aenc="ac3", norm=2, akind="disc",
    sizes=["720*480"], fpsl=["29.97 fps"], srl=["48000 Hz"], surround=True)
add(DISC, ".vob", "VOB PAL", "DVDPAL", "DVD VOB Video (PAL)",
    "DVD VOB file, MPEG-2 720x576 with AC3 sound, PAL",
    720, 576, 6000000, 25000, 48000, 192000, 2, aenc="ac3", norm=1, akind="disc",
    sizes=["720*576", "704*576", "352*576", "352*288"], fpsl=["25 fps"],
    srl=["48000 Hz"], surround=True)
add(DISC, ".vob", "VOB NTSC", "DVDNTSC", "DVD VOB Video (NTSC)",
    "DVD VOB file, MPEG-2 720x480 with AC3 sound, NTSC",
    720, 480, 6000000, 29970, 48000, 192000, 2, aenc="ac3", norm=2, akind="disc",
    sizes=["720*480", "704*480", "352*480", "352*240"], fpsl=["29.97 fps"],
    srl=["48000 Hz"], surround=True)
add(DISC, ".vcd", "VCD PAL", "VCDPAL", "VCD Video (PAL)",
    "MPEG-1 for Video CD, PAL 352x288 at 25 fps, 1150 kbps",
    352, 288, 1150000, 25000, 44100, 224000, 2, norm=1,
    sizes=["352*288"], vbr=["1150 kbps"], fpsl=["25 fps"], abl=["224 kbps"],
    srl=["44100 Hz"], chl=[CH_TEXT[2]])
add(DISC, ".vcd", "VCD NTSC", "VCDNTSC", "VCD Video (NTSC)",
    "MPEG-1 for Video CD, NTSC 352x240 at 29.97 fps, 1150 kbps",
    352, 240, 1150000, 29970, 44100, 224000, 2, norm=2,
    sizes=["352*240"], vbr=["1150 kbps"], fpsl=["29.97 fps"], abl=["224 kbps"],
    srl=["44100 Hz"], chl=[CH_TEXT[2]])
add(DISC, ".svcd", "SVCD PAL", "VCDPAL", "Super VCD Video (PAL)",
    "MPEG-2 for Super Video CD, PAL 480x576 at 25 fps",
    480, 576, 2040000, 25000, 44100, 224000, 2, norm=1,
    sizes=["480*576"], vbr=["2040 kbps", "1500 kbps"], fpsl=["25 fps"], abl=["224 kbps"],
    srl=["44100 Hz"], chl=[CH_TEXT[2]])
add(DISC, ".svcd", "SVCD NTSC", "VCDNTSC", "Super VCD Video (NTSC)",
    "MPEG-2 for Super Video CD, NTSC 480x480 at 29.97 fps",
    480, 480, 2040000, 29970, 44100, 224000, 2, norm=2,
    sizes=["480*480"], vbr=["2040 kbps", "1500 kbps"], fpsl=["29.97 fps"], abl=["224 kbps"],
    srl=["44100 Hz"], chl=[CH_TEXT[2]])

# ---------------------------------------------------------------- Web (6)
FLV_SR = ["11025 Hz", "22050 Hz", "44100 Hz"]
add(WEB, ".flv", "FLV Sorenson", "FLV", "FLV Flash Video (Sorenson/MP3)",
    "Flash video with Sorenson Spark and MP3 for Flash players and old web sites",
    320, 240, 500000, AS_SOURCE_FPS, 44100, 64000, 2, srl=FLV_SR,
    sizes=["320*240", "400*300", "480*360", "640*480", "176*144"])
add(WEB, ".flv", "FLV H.264 360p", "FLV", "FLV Flash Video (H.264/AAC)",
    "Flash video with H.264 and AAC, 640x360 for web players",
    640, 360, 800000, AS_SOURCE_FPS, 44100, 128000, 2, aenc="aac", venc="h264",
    srl=FLV_SR)
add(WEB, ".flv", "FLV H.264 480p", "FLV", "FLV Flash Video 480p (H.264/AAC)",
    "Flash video with H.264 and AAC, 854x480 for web players",
    854, 480, 1500000, AS_SOURCE_FPS, 44100, 128000, 2, aenc="aac", venc="h264",
    srl=FLV_SR)
add(WEB, ".swf", "SWF", "SWF", "SWF Flash Movie",
    "Shockwave Flash movie with Sorenson Spark video and MP3 sound",
    320, 240, 500000, AS_SOURCE_FPS, 44100, 64000, 2, srl=FLV_SR,
    sizes=["320*240", "400*300", "480*360", "640*480"])
add(WEB, ".mp4", "YouTube 480p", "YOUTUBE", "YouTube Video 480p",
    "MP4 H.264 854x480 ready for upload to YouTube",
    854, 480, 2500000, AS_SOURCE_FPS, 44100, 128000, 2)
add(WEB, ".mp4", "YouTube 720p", "YOUTUBE", "YouTube HD Video 720p",
    "MP4 H.264 1280x720 at YouTube's recommended rate",
    1280, 720, 5000000, AS_SOURCE_FPS, 48000, 192000, 2)
add(WEB, ".mp4", "YouTube 1080p", "YOUTUBE", "YouTube HD Video 1080p",
    "MP4 H.264 1920x1080 at YouTube's recommended rate",
    1920, 1080, 8000000, AS_SOURCE_FPS, 48000, 192000, 2)
add(WEB, ".webm", "WebM 360p", "YOUTUBE", "WebM Video 360p (VP8/Vorbis)",
    "HTML5 WebM with VP8 and Vorbis, 640x360 for web pages and YouTube",
    640, 360, 1000000, AS_SOURCE_FPS, 44100, 128000, 2)
add(WEB, ".webm", "WebM 720p", "YOUTUBE", "WebM HD Video 720p (VP8/Vorbis)",
    "HTML5 WebM with VP8 and Vorbis, 1280x720 for web pages and YouTube",
    1280, 720, 3000000, AS_SOURCE_FPS, 48000, 160000, 2)
add(WEB, ".mp4", "Facebook", "FACEBOOK", "Facebook Video",
    "MP4 H.264 640x360 for Facebook upload",
    640, 360, 1000000, AS_SOURCE_FPS, 44100, 128000, 2)
add(WEB, ".mp4", "Facebook 720p", "FACEBOOK", "Facebook HD Video 720p",
    "MP4 H.264 1280x720 for Facebook HD upload",
    1280, 720, 4000000, AS_SOURCE_FPS, 44100, 128000, 2)
add(WEB, ".flv", "MySpace", "MYSPACE", "MySpace Video",
    "Flash video 480x360 for MySpace upload",
    480, 360, 800000, AS_SOURCE_FPS, 44100, 96000, 2, srl=FLV_SR)
add(WEB, ".mp4", "Yahoo", "YAHOO", "Yahoo Video",
    "MP4 H.264 640x360 for Yahoo Video upload",
    640, 360, 1200000, AS_SOURCE_FPS, 44100, 128000, 2)

# ---------------------------------------------------------------- Apple (7)
device(APPLE, "iPhone 3GS", "IPHONE3GS", "iPhone 3GS", "Apple iPhone 3GS, 480x320 screen, MPEG-4 Simple Profile video", 480, 320, 1500, venc="mpeg4")
device(APPLE, "iPhone 4", "IPHONE4", "iPhone 4", "Apple iPhone 4, 960x640 Retina screen, H.264 video", 960, 640, 2500)
device(APPLE, "iPhone 4S", "IPHONE4S", "iPhone 4S", "Apple iPhone 4S, 960x640 Retina screen, H.264 video", 960, 640, 2500)
device(APPLE, "iPhone 4S HD", "IPHONE4S", "iPhone 4S HD 1080p", "Apple iPhone 4S, full HD H.264 for playback and AirPlay", 1920, 1080, 6000, abk=160)
device(APPLE, "iPhone 5", "IPHONE5", "iPhone 5", "Apple iPhone 5, 1136x640 screen, H.264 video", 1136, 640, 3000)
device(APPLE, "iPhone 5 HD", "IPHONE5", "iPhone 5 HD 1080p", "Apple iPhone 5, full HD H.264 for playback and AirPlay", 1920, 1080, 6000, abk=160)
device(APPLE, "iPhone 5c", "IPHONE5C", "iPhone 5c", "Apple iPhone 5c, 1136x640 screen, H.264 video", 1136, 640, 3000)
device(APPLE, "iPhone 5s", "IPHONE5S", "iPhone 5s", "Apple iPhone 5s, 1136x640 screen, H.264 video", 1136, 640, 3000)
device(APPLE, "iPhone 5s HD", "IPHONE5S", "iPhone 5s HD 1080p", "Apple iPhone 5s, full HD H.264 for playback and AirPlay", 1920, 1080, 6000, abk=160)
device(APPLE, "iPad", "IPAD", "iPad", "Apple iPad (first generation), 1024x768 screen", 1024, 768, 2500)
device(APPLE, "iPad 2", "IPAD2", "iPad 2", "Apple iPad 2, 1024x768 screen", 1024, 768, 2500)
device(APPLE, "iPad 2 HD", "IPAD2", "iPad 2 HD 720p", "Apple iPad 2, 720p H.264 for TV out", 1280, 720, 4000, abk=160)
device(APPLE, "New iPad", "NEWIPAD", "The new iPad", "Apple iPad (third generation), full HD H.264", 1920, 1080, 6000, abk=160)
device(APPLE, "iPad 4", "IPAD4", "iPad 4", "Apple iPad with Retina display (fourth generation), full HD H.264", 1920, 1080, 6000, abk=160)
device(APPLE, "iPad mini", "IPADMINI", "iPad mini", "Apple iPad mini, 1024x768 screen", 1024, 768, 2500)
device(APPLE, "iPod touch 4", "ITOUCH4", "iPod touch 4", "Apple iPod touch (fourth generation), 960x640 screen", 960, 640, 2500)
device(APPLE, "iPod touch 5", "ITOUCH5", "iPod touch 5", "Apple iPod touch (fifth generation), 1136x640 screen", 1136, 640, 3000)
device(APPLE, "iPod classic", "IPODCLASSIC", "iPod classic (MPEG-4)", "Apple iPod classic and iPod video, MPEG-4 320x240 (iPod MP4)", 320, 240, 768, ext=".ipod", fps=29970, sizes=["320*240"])
device(APPLE, "iPod TV Out", "IPODCLASSIC", "iPod classic TV Out (MPEG-4)", "Apple iPod classic, 640x480 MPEG-4 for TV out", 640, 480, 1500, ext=".m4v", venc="mpeg4")
device(APPLE, "iPod nano", "IPODNANO", "iPod nano", "Apple iPod nano (3rd to 6th generation), 320x240 MPEG-4", 320, 240, 768, venc="mpeg4")
device(APPLE, "iPod nano 7", "IPODNANO", "iPod nano 7", "Apple iPod nano (seventh generation), 432x240 MPEG-4", 432, 240, 768, venc="mpeg4")
device(APPLE, "Apple TV", "APPLETV", "Apple TV", "Apple TV (first generation), 720p at 24 fps", 1280, 720, 4000, ext=".m4v", fps=23976, sr=48000, abk=160)
device(APPLE, "Apple TV 2", "APPLETV2", "Apple TV 2", "Apple TV (second generation), 720p H.264", 1280, 720, 5000, ext=".m4v", sr=48000, abk=160)
device(APPLE, "Apple TV 3", "NEWAPPLETV", "New Apple TV (1080p)", "Apple TV (third generation), 1080p H.264 with surround AAC", 1920, 1080, 8000, ext=".m4v", sr=48000, abk=192, ch=-1, surround=True)

# ---------------------------------------------------------------- Samsung (8)
device(SAMSUNG, "Galaxy S", "GALAXYS", "Samsung Galaxy S", "Samsung Galaxy S, 800x480 Super AMOLED screen", 800, 480, 1500)
device(SAMSUNG, "Galaxy S II", "GALAXYS2", "Samsung Galaxy S II", "Samsung Galaxy S II, 800x480 screen", 800, 480, 2000)
device(SAMSUNG, "Galaxy S III", "GALAXYS3", "Samsung Galaxy S III", "Samsung Galaxy S III, 1280x720 HD screen", 1280, 720, 3000)
device(SAMSUNG, "Galaxy S4", "GALAXYS4", "Samsung Galaxy S4", "Samsung Galaxy S4, 1920x1080 full HD screen", 1920, 1080, 6000, abk=160)
device(SAMSUNG, "Galaxy Note", "GALAXYNOTE", "Samsung Galaxy Note", "Samsung Galaxy Note, 1280x800 screen", 1280, 800, 3000)
device(SAMSUNG, "Galaxy Note II", "GALAXYNOTE2", "Samsung Galaxy Note II", "Samsung Galaxy Note II, 1280x720 screen", 1280, 720, 3000)
device(SAMSUNG, "Galaxy Note 3", "NOTE3", "Samsung Galaxy Note 3", "Samsung Galaxy Note 3, 1920x1080 full HD screen", 1920, 1080, 6000, abk=160)
device(SAMSUNG, "Galaxy Tab", "GALAXYTAB", "Samsung Galaxy Tab", "Samsung Galaxy Tab 7 inch, 1024x600 screen", 1024, 600, 2000)
device(SAMSUNG, "Captivate", "CAPTIVATE", "Samsung Captivate", "Samsung Captivate (Galaxy S), 800x480 screen", 800, 480, 1500)
device(SAMSUNG, "Epic 4G", "EPIC4G", "Samsung Epic 4G", "Samsung Epic 4G (Galaxy S), 800x480 screen", 800, 480, 1500)
device(SAMSUNG, "Fascinate", "FASCINSTE", "Samsung Fascinate", "Samsung Fascinate (Galaxy S), 800x480 screen", 800, 480, 1500)
device(SAMSUNG, "Intercept", "INTERCEPT", "Samsung Intercept", "Samsung Intercept, 400x240 screen", 400, 240, 600, venc="mpeg4")
device(SAMSUNG, "Mesmerize", "MESMERIZE", "Samsung Mesmerize", "Samsung Mesmerize (Galaxy S), 800x480 screen", 800, 480, 1500)
device(SAMSUNG, "Samsung TV MP4", "SAMSUNGTV", "Samsung TV 1080p (MP4)", "Samsung Smart TV and TV USB playback, 1080p H.264 with surround", 1920, 1080, 8000, sr=48000, abk=192, ch=-1, surround=True)
device(SAMSUNG, "Samsung TV AVI", "SAMSUNGTV", "Samsung TV (AVI Xvid)", "Samsung TVs and DVD players with DivX/Xvid playback, 720p AVI", 1280, 720, 4000, ext=".avi", venc="xvid", aenc="mp3", sr=48000, abk=192)

# ---------------------------------------------------------------- HTC (9)
device(HTC, "Desire", "DESIRE", "HTC Desire", "HTC Desire, 800x480 screen", 800, 480, 1500)
device(HTC, "Droid DNA", "DROIDDNA", "HTC Droid DNA", "HTC Droid DNA, 1920x1080 screen", 1920, 1080, 6000, abk=160)
device(HTC, "EVO 4G", "EVO4G", "HTC EVO 4G", "HTC EVO 4G, 800x480 screen", 800, 480, 1500)
device(HTC, "EVO 4G HD", "EVO4G", "HTC EVO 4G HD 720p", "HTC EVO 4G, 720p H.264 for HDMI out", 1280, 720, 3000)
device(HTC, "Flyer", "FLYER", "HTC Flyer", "HTC Flyer tablet, 1024x600 screen", 1024, 600, 2000)
device(HTC, "HTC One", "HTCONE", "HTC One", "HTC One, 1920x1080 screen", 1920, 1080, 6000, abk=160)
device(HTC, "One SV", "HTCONESV", "HTC One SV", "HTC One SV, 800x480 screen", 800, 480, 1500)
device(HTC, "Sensation", "SENSATION", "HTC Sensation", "HTC Sensation, 960x540 qHD screen", 960, 540, 2000)
device(HTC, "Wildfire", "WILDFIRE", "HTC Wildfire", "HTC Wildfire, 320x240 screen", 320, 240, 500, venc="mpeg4")
device(HTC, "Vivid", "VIVID", "HTC Vivid", "HTC Vivid, 960x540 qHD screen", 960, 540, 2000)
device(HTC, "Titan II", "TITAN2", "HTC Titan II", "HTC Titan II (Windows Phone), 800x480 screen", 800, 480, 1500)

# ---------------------------------------------------------------- Blackberry (10)
device(BLACKBERRY, "Curve", "CURVE", "BlackBerry Curve", "BlackBerry Curve 9360, 480x360 screen", 480, 360, 768, venc="mpeg4")
device(BLACKBERRY, "Storm", "STORM", "BlackBerry Storm", "BlackBerry Storm, 480x360 touch screen", 480, 360, 1000, venc="mpeg4")
device(BLACKBERRY, "Torch", "TORCH", "BlackBerry Torch", "BlackBerry Torch 9810, 640x480 screen", 640, 480, 1200)
device(BLACKBERRY, "Tour", "TOUR", "BlackBerry Tour", "BlackBerry Tour, 480x360 screen", 480, 360, 768, venc="mpeg4")
device(BLACKBERRY, "PlayBook", "PLAYBOOK", "BlackBerry PlayBook", "BlackBerry PlayBook tablet, 1024x600 screen", 1024, 600, 2500)
device(BLACKBERRY, "Z10", "Z10", "BlackBerry Z10", "BlackBerry Z10, 1280x768 screen", 1280, 768, 3000)
device(BLACKBERRY, "Q10", "Q10", "BlackBerry Q10", "BlackBerry Q10, 720x720 square screen", 720, 720, 2000)

# ---------------------------------------------------------------- Nokia (11)
device(NOKIA, "Nokia E63", "E63", "Nokia E63", "Nokia E63, 320x240 screen, MPEG-4 video", 320, 240, 384, venc="mpeg4", abk=96)
device(NOKIA, "Nokia E72", "E72", "Nokia E72", "Nokia E72, 320x240 screen, MPEG-4 video", 320, 240, 384, venc="mpeg4", abk=96)
device(NOKIA, "Nokia E7", "E7", "Nokia E7", "Nokia E7, 640x360 screen", 640, 360, 1000)
device(NOKIA, "Nokia N8", "N8", "Nokia N8", "Nokia N8, 640x360 screen", 640, 360, 1000)
device(NOKIA, "Nokia N8 HD", "N8", "Nokia N8 HD 720p", "Nokia N8, 720p H.264 for HDMI out", 1280, 720, 3000)
device(NOKIA, "Nokia N9", "N9", "Nokia N9", "Nokia N9, 854x480 screen", 854, 480, 1500)
device(NOKIA, "Nokia N900", "N900", "Nokia N900", "Nokia N900, 800x480 screen, MPEG-4 video", 800, 480, 1200, venc="mpeg4")
device(NOKIA, "Nokia N97", "N97", "Nokia N97", "Nokia N97, 640x360 screen, MPEG-4 video", 640, 360, 800, venc="mpeg4")
device(NOKIA, "Nokia N98", "N98", "Nokia N98", "Nokia N98, 640x360 screen", 640, 360, 800)
device(NOKIA, "Nokia X6", "X6", "Nokia X6", "Nokia X6, 640x360 screen", 640, 360, 800)
device(NOKIA, "Nokia 5530", "INOKIA5530", "Nokia 5530 XpressMusic", "Nokia 5530 XpressMusic, 640x360 screen, MPEG-4 video", 640, 360, 800, venc="mpeg4")
device(NOKIA, "Nokia 5230", "SNOKIA5230", "Nokia 5230", "Nokia 5230, 640x360 screen, MPEG-4 video", 640, 360, 800, venc="mpeg4")
device(NOKIA, "Nokia 5800", "XMNOKIA5800", "Nokia 5800 XpressMusic", "Nokia 5800 XpressMusic, 640x360 screen, MPEG-4 video", 640, 360, 800, venc="mpeg4")
device(NOKIA, "Lumia 620", "LUMIA620", "Nokia Lumia 620", "Nokia Lumia 620 (Windows Phone 8), 800x480 screen", 800, 480, 1500)
device(NOKIA, "Lumia 900", "LUMIA900", "Nokia Lumia 900", "Nokia Lumia 900 (Windows Phone), 800x480 screen", 800, 480, 1500)
device(NOKIA, "Lumia 920", "LUMIA920", "Nokia Lumia 920", "Nokia Lumia 920 (Windows Phone 8), 720p video", 1280, 720, 3000)
device(NOKIA, "Lumia 928", "LUMIA928", "Nokia Lumia 928", "Nokia Lumia 928 (Windows Phone 8), 720p video", 1280, 720, 3000)
device(NOKIA, "Lumia 1020", "LUMIA1020", "Nokia Lumia 1020", "Nokia Lumia 1020 (Windows Phone 8), 720p video", 1280, 720, 3000)
device(NOKIA, "Lumia 1020 HD", "LUMIA1020", "Nokia Lumia 1020 HD 1080p", "Nokia Lumia 1020, full HD H.264", 1920, 1080, 6000, abk=160)

# ---------------------------------------------------------------- Sony (12)
device(SONY, "PSP 480x272", "PSP", "Sony PSP", "Sony PlayStation Portable, 480x272 MPEG-4 (firmware 3.30 and later)", 480, 272, 768, fps=29970, sr=48000, venc="mpeg4")
device(SONY, "PSP 320x240", "PSP", "Sony PSP (MPEG-4 320x240)", "Sony PlayStation Portable, classic MPEG-4 320x240 for any firmware", 320, 240, 768, ext=".psp", fps=14985, sr=24000, sizes=["320*240"], fpsl=["14.985 fps"], srl=["24000 Hz"])
device(SONY, "PS3 1080p", "PS3", "Sony PS3 1080p", "Sony PlayStation 3, full HD H.264 with surround", 1920, 1080, 8000, sr=48000, abk=192, ch=-1, surround=True)
device(SONY, "PS3 720p", "PS3", "Sony PS3 720p", "Sony PlayStation 3, 720p H.264", 1280, 720, 5000, sr=48000, abk=160)
device(SONY, "PS Vita", "PSVITA", "Sony PS Vita", "Sony PlayStation Vita, 960x544 screen", 960, 544, 2500)
device(SONY, "Walkman Video", "WALKMAN", "Sony Walkman Video", "Sony Walkman video players, 320x240 MPEG-4", 320, 240, 768, venc="mpeg4")
audio(SONY, ".mp3", "Walkman MP3", "WALKMAN", "Sony Walkman MP3 Audio", "Sony Walkman music players, MP3 at 192 kbps", 44100, 192000, 2)
device(SONY, "Xperia X10", "XPERIAX10", "Sony Ericsson Xperia X10", "Sony Ericsson Xperia X10, 854x480 screen", 854, 480, 1500)
device(SONY, "Xperia X8", "XPERIAX8", "Sony Ericsson Xperia X8", "Sony Ericsson Xperia X8, 480x320 screen", 480, 320, 768, venc="mpeg4")
device(SONY, "Xperia Z Ultra", "XPERIAZULTRA", "Sony Xperia Z Ultra", "Sony Xperia Z Ultra, 1920x1080 screen", 1920, 1080, 6000, abk=160)
device(SONY, "Vivaz", "VIVAZ", "Sony Ericsson Vivaz", "Sony Ericsson Vivaz, 640x360 screen", 640, 360, 1000)

# ---------------------------------------------------------------- Others (13)
device(OTHERS, "Xbox 360 WMV", "XBOX", "Xbox 360 (WMV)", "Microsoft Xbox 360, 720p Windows Media video", 1280, 720, 6000, ext=".wmv", sr=48000, abk=192)
device(OTHERS, "Xbox 360 MP4", "XBOX", "Xbox 360 (MP4)", "Microsoft Xbox 360 and Xbox One, 1080p H.264", 1920, 1080, 8000, sr=48000, abk=160)
device(OTHERS, "Zune", "ZUNE", "Microsoft Zune", "Microsoft Zune players, 320x240 Windows Media video", 320, 240, 768, ext=".wmv")
device(OTHERS, "Zune HD", "ZUNE", "Microsoft Zune HD", "Microsoft Zune HD, 480x272 MPEG-4", 480, 272, 1500, venc="mpeg4")
device(OTHERS, "Surface RT", "SURFACERT", "Microsoft Surface RT", "Microsoft Surface RT tablet, 1366x768 screen", 1366, 768, 3000)
device(OTHERS, "Surface Pro", "SURFACEPRO", "Microsoft Surface Pro", "Microsoft Surface Pro tablet, 1920x1080 screen", 1920, 1080, 6000, abk=160)
device(OTHERS, "WP8", "WP8", "Windows Phone 8", "Windows Phone 8 phones, 720p H.264", 1280, 720, 3000)
device(OTHERS, "Nexus 7", "NEXUS7", "Google Nexus 7", "Google Nexus 7 tablet, 1280x800 screen", 1280, 800, 3000)
device(OTHERS, "Droid", "DROID", "Motorola Droid", "Motorola Droid, 854x480 screen", 854, 480, 1500)
device(OTHERS, "Android", "DROID", "Android Phone", "Most Android phones, 800x480 H.264", 800, 480, 1500)
device(OTHERS, "Android HD", "NEXUS7", "Android Tablet HD 720p", "Most Android tablets, 720p H.264", 1280, 720, 3000)


# ---------------------------------------------------------------- Newer codecs
# Appended after every earlier record, so that those keep their Ids (file
# positions) and their places in the loaded catalogue.
ADDED = 1
add(VIDEO, ".mp4", "MP4 H.265", "MP4H265", "MP4 Video (H.265/AAC)",
    "MP4 with H.265 (HEVC) video at a constant quality and AAC audio; half the size of H.264",
    -1, -1, QUALITY_STANDARD, AS_SOURCE_FPS, -1, -1, -1, venc="h265", surround=True)
add(VIDEO, ".mkv", "MKV H.265", "MKVH265", "MKV Video (H.265/AAC)",
    "Matroska with H.265 (HEVC) video at a constant quality and AAC audio; keeps subtitles",
    -1, -1, QUALITY_STANDARD, AS_SOURCE_FPS, -1, -1, -1, aenc="aac", venc="h265", akind="mkv",
    surround=True)
add(VIDEO, ".mp4", "MP4 AV1", "MP4AV1", "MP4 Video (AV1/AAC)",
    "MP4 with AV1 video (SVT-AV1) at a constant quality and AAC audio",
    -1, -1, QUALITY_STANDARD, AS_SOURCE_FPS, -1, -1, -1, venc="av1", surround=True)
add(VIDEO, ".mkv", "MKV AV1", "MKVAV1", "MKV Video (AV1/Opus)",
    "Matroska with AV1 video (SVT-AV1) at a constant quality and Opus audio",
    -1, -1, QUALITY_STANDARD, AS_SOURCE_FPS, 48000, 128000, -1, aenc="opus", venc="av1",
    akind="mkv", srl=["48000 Hz", "24000 Hz"])
OPUS_SR = ["48000 Hz", "24000 Hz", "16000 Hz"]
audio(AUDIO, ".opus", "Opus", "OPUS", "Opus Audio",
      "Opus audio at 128 kbps and 48 kHz, better than MP3 at half the rate", 48000, 128000, 2,
      aenc="opus", srl=OPUS_SR)
audio(AUDIO, ".ogg", "OGG Opus", "OGGOPUS", "OGG Opus Audio",
      "Opus audio in an Ogg file at 128 kbps and 48 kHz", 48000, 128000, 2, aenc="opus",
      srl=OPUS_SR)
for hp, (hw, hh, rate_k) in (("1080p", (1920, 1080, 6000)), ("2160p", (3840, 2160, 15000))):
    add(HD, ".mp4", "HD H.265 " + ("4K" if hh == 2160 else hp), "HDMP4H265",
        "HD MP4 Video %s%s (H.265/AAC)" % (hp, " 4K" if hh == 2160 else ""),
        "High definition MP4, %dx%d H.265 (HEVC) at a constant quality with AAC sound" % (hw, hh),
        hw, hh, QUALITY_STANDARD, AS_SOURCE_FPS, 48000, 192000, -1, venc="h265",
        vbr=QUALITY_ENTRIES + video_rate_list(rate_k * 1000), surround=True)
add(WEB, ".webm", "WebM VP9", "WEBMVP9", "WebM Video (VP9/Opus)",
    "HTML5 WebM with VP9 at a constant quality and Opus audio, for web pages and YouTube",
    -1, -1, QUALITY_STANDARD, AS_SOURCE_FPS, 48000, 128000, 2, aenc="opus", venc="vp9",
    srl=["48000 Hz", "24000 Hz"])
add(WEB, ".webm", "WebM AV1", "WEBMAV1", "WebM Video (AV1/Opus)",
    "HTML5 WebM with AV1 (SVT-AV1) at a constant quality and Opus audio",
    -1, -1, QUALITY_STANDARD, AS_SOURCE_FPS, 48000, 128000, 2, aenc="opus", venc="av1",
    srl=["48000 Hz", "24000 Hz"])


def emit_record(n, p):
    def j(v):
        return ",".join(v) if isinstance(v, list) else v
    lines = [
        '<Format Id="%d" Ext="%s" ShortName="%s" Picture="%s" categoryid="%d"%s>'
        % (n, p["ext"], p["short"], p["pic"], p["cat"],
           ' added="%d"' % p["added"] if p["added"] else ""),
        "  <Name>%s</Name>" % p["name"],
        "  <Icon>%s</Icon>" % p["pic"],
        "  <Note>%s</Note>" % p["note"],
        "  <SizeList>%s</SizeList>" % j(p["sizes"]),
        "  <FrameRateList>%s</FrameRateList>" % j(p["fpsl"]),
        "  <VideoBitrateList>%s</VideoBitrateList>" % j(p["vbr"]),
        "  <AudioBitrateList>%s</AudioBitrateList>" % j(p["abl"]),
        "  <SampleRateList>%s</SampleRateList>" % j(p["srl"]),
        "  <ChannelList>%s</ChannelList>" % j(p["chl"]),
    ]
    if p["aenclist"]:
        lines.append("  <AudioEnclist>%s</AudioEnclist>" % p["aenclist"])
    else:
        lines.append("  <AudioEnclist/>")
    if p["venclist"]:
        lines.append("  <VideoEnclist>%s</VideoEnclist>" % p["venclist"])
    else:
        lines.append("  <VideoEnclist/>")
    lines += [
        "  <Output>",
        "    <Width>%d</Width>" % p["w"],
        "    <categoryid>%d</categoryid>" % p["cat"],
        "    <Height>%d</Height>" % p["h"],
        "    <Video_Bitrate>%d</Video_Bitrate>" % p["vb"],
        "    <Frame_Rate>%d</Frame_Rate>" % p["fps"],
        "    <Sample_Rate>%d</Sample_Rate>" % p["sr"],
        "    <Audio_Bitrate>%d</Audio_Bitrate>" % p["ab"],
        "    <Channels>%d</Channels>" % p["ch"],
        "    <Interpolation>0</Interpolation>",
        "    <ResizeStyle>0</ResizeStyle>",
        "    <Zoom>0</Zoom>",
        "    <AudioEncoder>%s</AudioEncoder>" % p["aenc"],
        "    <VideoEncoder>%s</VideoEncoder>" % p["venc"],
        "    <Norm>%d</Norm>" % p["norm"],
        "    <Formate>0</Formate>",
        "  </Output>",
        "</Format>",
    ]
    return lines


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUT
    lines = ["<Product>"]
    for n, p in enumerate(PROFILES, 1):
        lines += emit_record(n, p)
    lines.append("</Product>")
    text = "\n".join(lines) + "\n"
    text.encode("ascii")
    with open(out, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    print("%s: %d profiles" % (out, len(PROFILES)))


if __name__ == "__main__":
    main()
