#!/usr/bin/env python3
"""Writes the seed corpora fuzz/corpus/<harness>/ from the project's own
programs and fixtures.

usage: make_corpus.py BUILD FUZZ_BUILD [OUT]

BUILD is a normal build directory (its test programs, examples and firmware
are read), FUZZ_BUILD the -DTIXA_FUZZ=ON one (its fuzz_capture_gpu records
the GPU traffic of the drawing examples). OUT defaults to fuzz/corpus.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile


def le(*words):
    return b"".join(struct.pack("<I", w & 0xFFFFFFFF) for w in words)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def existing(build, paths):
    """The paths that exist under build, by short name."""
    out = {}
    for p in paths:
        full = os.path.join(build, p)
        if os.path.exists(full):
            out[os.path.splitext(os.path.basename(p))[0]] = read(full)
        else:
            print("make_corpus: %s not built, left out" % p, file=sys.stderr)
    return out


GUEST = "tests/guest/"
GUEST_EXES = [GUEST + n + ".exe" for n in (
    "hello alu branch memory gte calls syscall vblank1 undefined many entries break exit_b0 "
    "badread_lw badread_swr idle order_hi tail").split()]
OTHER_EXES = [
    "examples/hello/hello.exe", "examples/cube/cube.exe", "examples/sprites/sprites.exe",
    "tests/window/show_m25.exe", "tests/window/show_wrap.exe", "tests/window/padkeys.exe",
    "firmware/tests/printf.exe", "firmware/tests/strings.exe", "firmware/tests/heap.exe",
    "firmware/tests/pad.exe", "firmware/tests/interrupt.exe", "firmware/tests/syscall.exe",
    "firmware/tests/setjmp.exe",
]

SEPARATOR = b"@@FILE@@"


def files_corpus(build, src):
    """fuzz_files: selector byte, trace mask, payload."""
    exes = existing(build, GUEST_EXES + OTHER_EXES)
    seeds = {}
    for name, exe in exes.items():
        seeds["exe_" + name] = bytes([0, 0]) + exe
    if "hello" in exes:
        seeds["exe_hello_traced"] = bytes([0, 0xFF]) + exes["hello"]
    if "cube" in exes:
        seeds["exe_cube_options"] = bytes([0x1C, 0x14]) + exes["cube"]  # -n -b -p, GPU and primitive traces
    odd = existing(build, [GUEST + "entries_q.exe", GUEST + "short20.exe", GUEST + "p1.exe"])
    for name, exe in odd.items():
        seeds["loadexec_" + name] = bytes([1, 0]) + exe
    # the load scripts of the loading cases, their files renamed f1, f2, ...
    guest_src = os.path.join(src, "tests/guest")
    data = {n: read(os.path.join(guest_src, n)) for n in ("fill.dat", "ten.dat")}
    entries = exes.get("entries", b"")
    tail = exes.get("tail", b"")
    scripts = {
        "load": (b"DATA f1 80040000\nDATA f2 80040000\nDATA f2 a0040100\nDATA f2 40200\n"
                 b"LOAD f3\nSETPC 80010000\n", [data["fill.dat"], data["ten.dat"], entries]),
        "prefix": (b"SETPC 80010000\nNOTE: words of a token that is no keyword are skipped one at a time\n"
                   b"DATA_AT f1 80040000\nLOADEXE f2\n", [data["ten.dat"], entries]),
        "tail": (b"LOAD f1\nDATA f2 801ffffc\n", [tail, data["ten.dat"]]),
        "nodata": (b"DATA f1 80040000\nDATA nosuch.dat 80040010\n", [data["ten.dat"]]),
        "noexe": (b"LOAD f1\nLOAD nosuch.exe\nSETPC 80010000\n", [entries]),
        "badhex": (b"DATA f1 zz\n", [data["ten.dat"]]),
    }
    for name, (script, files) in scripts.items():
        seeds["script_" + name] = bytes([2, 0]) + SEPARATOR.join([script] + files)
    bios = existing(build, ["bios", GUEST + "fixture_bios.bin"])
    for name, image in bios.items():
        seeds["bios_" + name] = bytes([3, 0]) + image
    if "bios" in bios:
        seeds["bios_traced"] = bytes([3, 0xFF]) + bios["bios"]
    seeds.update(state_seeds(build))
    return seeds


def state_sections(state):
    """Offset of each section's fields in a save state, by tag."""
    at, out = 24, {}
    while at + 8 <= len(state) - 4:
        tag, n = state[at:at + 4].decode(), struct.unpack_from("<I", state, at + 4)[0]
        out[tag] = at + 8
        at += 8 + n
    return out


def state_edit(offset, data):
    return le(offset) + bytes([len(data)]) + data


def state_seeds(build):
    """Save states: edits of the harness's own state (our firmware booted),
    and real files as they are, cut to the harness's length."""
    build = os.path.abspath(build)
    tixa, bios = os.path.join(build, "tixa"), os.path.join(build, "bios")
    cube = os.path.join(build, "examples/cube/cube.exe")
    if not all(map(os.path.exists, (tixa, bios, cube))):
        print("make_corpus: tixa, bios or cube.exe not built: no save state seeds", file=sys.stderr)
        return {}
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "cube.state")
        subprocess.run([tixa, "--bios=" + bios, "--frames=3", "--save-state=" + path, cube], cwd=d,
                       stdout=subprocess.DEVNULL, env=dict(os.environ, DISPLAY=""), check=True)
        state = read(path)
    at = state_sections(state)
    edits = {
        "none": b"",
        "traces": state_edit(at["DRVR"], le(0xFF)),
        "gp0_image": state_edit(at["GPU "] + 64, le(2)) + state_edit(at["GPU "] + 84, le(16, 16, 3)),
        "pc_firmware": state_edit(at["CPU "] + 264 + 8, le(0xBFC00000)),
        "mode": state_edit(at["GPU "] + 144, le(320, 480)) + state_edit(at["GPU "] + 160, bytes([0x25])),
        "vcount_past_ram": state_edit(at["DRVR"] + 24, le(0x80000)),
        "section_length": state_edit(at["GPU "] - 4, le(1000)),
    }
    seeds = {"state_edit_" + k: bytes([0x20, 0]) + v for k, v in edits.items()}
    seeds["state_file_head"] = bytes([0x20, 1]) + state[:16000]
    small = bytearray(state[:24] + state[-4:])
    struct.pack_into("<Q", small, 16, len(small))
    seeds["state_file_short"] = bytes([0x20, 1]) + bytes(small)
    return seeds


def exe_fields(exe):
    pc, gp, addr, size = struct.unpack_from("<4I", exe, 0x10)
    sp = struct.unpack_from("<I", exe, 0x30)[0]
    return pc, gp, addr, exe[0x800:0x800 + size], sp


def guest_seed(exe, flags):
    """fuzz_guest: flags, pc0, load address, HI, LO, status, r1..r31, text."""
    pc, gp, addr, text, sp = exe_fields(exe)
    regs = [0] * 31
    regs[28 - 1], regs[29 - 1] = gp, sp
    return le(flags, pc, addr, 0, 0, 0, *regs) + text


# ---- a few instructions, for programs written here ----------------------------
def i_type(op, rs, rt, imm):
    return op << 26 | rs << 21 | rt << 16 | (imm & 0xFFFF)


def li(rt, value):  # lui, ori
    return [i_type(0x0F, 0, rt, value >> 16), i_type(0x0D, rt, rt, value)]


def sw(rt, off, rs):
    return i_type(0x2B, rs, rt, off)


def lw(rt, off, rs):
    return i_type(0x23, rs, rt, off)


def sb(rt, off, rs):
    return i_type(0x28, rs, rt, off)


def lbu(rt, off, rs):
    return i_type(0x24, rs, rt, off)


def put(off, value, base=23, tmp=8):
    """Stores value at off from the register page (s7)."""
    return li(tmp, value) + [sw(tmp, off, base)]


def cop2(word):
    return 0x12 << 26 | 1 << 25 | word


def mtc2(rt, rd, control=False):
    return 0x12 << 26 | (6 if control else 4) << 21 | rt << 16 | rd << 11


def mfc2(rt, rd):
    return 0x12 << 26 | rt << 16 | rd << 11


def jal(target):
    return 0x03 << 26 | (target >> 2 & 0x3FFFFFF)


def program(words, flags=0x800, regs=None):
    """A fuzz_guest input running words from 0x80010000; s7 holds the register page."""
    r = [0] * 31
    r[23 - 1] = 0x1F800000
    r[29 - 1] = 0x801FFF00
    for k, v in (regs or {}).items():
        r[k - 1] = v
    return le(flags, 0x80010000, 0x80010000, 0, 0, 0, *r) + le(*(words + [0x0000000D]))  # BREAK at the end


def handmade_guest():
    GP0, GP1 = 0x1810, 0x1814
    gpu = put(GP1, 0x04000000) + put(GP1, 0x08000001) + put(GP1, 0x05000000)
    for w in (0xE3000000, 0xE4000000 | 239 << 10 | 319, 0xE5000000, 0xE1000000 | 0x0A,
              0x20FF0000, 0x00100010, 0x00100040, 0x00400010,       # flat triangle
              0x6000FF00, 0x00200020, 0x00100010,                   # tile
              0x02000080, 0x00000000, 0x00080008,                   # block fill
              0xA0000000, 0x00000000, 0x00010002, 0x7FFF001F):      # a 2 x 1 transfer
        gpu += put(GP0, w)
    gpu += put(GP1, 0x04000000) + put(GP0, 0xC0000000) + put(GP0, 0) + put(GP0, 0x00010002)
    gpu += [lw(9, GP1, 23), lw(9, GP0, 23), lw(9, GP0, 23), lw(9, 0x1110, 23)]
    # a packet list at 0x80100000 (a tile, then the end) and an ordering table
    dma = li(9, 0x80100000) + li(8, 0x03FFFFFF) + [sw(8, 0, 9)] + li(8, 0x6000FFFF) + [sw(8, 4, 9)]
    dma += li(8, 0x00300030) + [sw(8, 8, 9)] + li(8, 0x00080008) + [sw(8, 12, 9)]
    dma += put(0x10A0, 0x80100000) + put(0x10A4, 0) + put(0x10A8, 0x01000401)
    dma += put(0x10E0, 0x80100100) + put(0x10E4, 16) + put(0x10E8, 0x11000002)
    dma += put(0x10A0, 0x80100100) + put(0x10A8, 0x01000401)
    dma += put(GP1, 0x04000000) + put(GP0, 0xA0000000) + put(GP0, 0x00400040) + put(GP0, 0x00040010)
    dma += put(0x10A0, 0x80100000) + put(0x10A4, 0x00020010) + put(0x10A8, 0x01000201)
    dma += put(0x1070, 0xFFFFFFFB) + [lw(9, 0x10A8, 23)]
    # the CD-ROM bytes and the vblank search
    cd = li(8, 0) + [sb(8, 0x1800, 23), lbu(9, 0x1801, 23), lbu(9, 0x1801, 23), sb(8, 0x1803, 23),
                     lbu(9, 0x1803, 23), lbu(9, 0x1802, 23)] + li(8, 1) + [sb(8, 0x1801, 23)]
    vsync = put(0x1114, 0x107) + [i_type(0x0F, 0, 1, 0x8007), lw(9, 0x10, 1)]  # lui at, then an immediate
    # every GTE command, with some registers set
    gte = []
    for rd, value in ((0, 0x00100010), (1, 0x1000), (2, 0x00200020), (3, 0x800), (4, 0x00300030), (5, 0x400)):
        gte += li(8, value) + [mtc2(8, rd)]
    for rd, value in ((0, 0x1000), (2, 0x1000), (4, 0x1000), (26, 0x200), (24, 0x01000000), (25, 0x00800000),
                      (27, 0x100), (28, 0x1000000), (29, 0x155), (30, 0x100)):
        gte += li(8, value) + [mtc2(8, rd, control=True)]
    for c in (0x0180001, 0x0280030, 0x1400006, 0x158002D, 0x168002E, 0x108041B, 0x0400012, 0x04A6012, 0x0486012):
        gte.append(cop2(c))
    gte += li(8, 0x2A30) + [mtc2(8, 30), mfc2(9, 31), mfc2(9, 24), cop2(0x0000003F)]  # LZCS, an unknown command
    # firmware calls: putchar, the pad set-up, a pad read
    calls = li(9, 0x3D) + li(4, 0x41) + [jal(0xB0), 0] + li(9, 0x12) + li(4, 0x80180000) + [jal(0xB0), 0]
    calls += li(8, 0x80180000) + [lw(9, 0, 8), 0x0000000C, 0]  # SYSCALL
    return {"hand_gpu": program(gpu), "hand_dma": program(dma), "hand_cdrom": program(cd + vsync),
            "hand_gte": program(gte, 0x840), "hand_calls": program(calls, 0x801)}


def guest_corpus(build):
    exes = existing(build, GUEST_EXES + OTHER_EXES + [GUEST + "bounds.exe", "tests/sdk/vsync.exe",
                                                      "firmware/tests/font.exe"])
    seeds = handmade_guest()
    for name, exe in exes.items():
        seeds["fw_" + name] = guest_seed(exe, 0x800)
    for name in ("hello", "gte", "memory", "cube", "sprites"):
        if name in exes:
            seeds["fw_traced_" + name] = guest_seed(exes[name], 0x8FF)
    for name in ("alu", "branch", "gte", "undefined"):
        if name in exes:
            seeds["bare_" + name] = guest_seed(exes[name], 0)  # no firmware: RAM and ROM zero
    # both backends compared, in chunks of the lengths of a seed in the top half
    for k, name in enumerate(("alu", "branch", "memory", "gte", "cube", "hello", "undefined")):
        if name in exes:
            seeds["compared_" + name] = guest_seed(exes[name], 0x2800 | (k + 1) * 0x9E370000 & 0xFFFF0000)
    return seeds


# ---- fuzz_gpu records ---------------------------------------------------------
def gp0(*words):
    return b"".join(b"\x00" + le(w) for w in words)


def gp1(*words):
    return b"".join(b"\x03" + le(w) for w in words)


def gp0_reads(n, status=False):
    out = b""
    while n > 0:
        k = min(n, 16)
        out += bytes([4 | (8 if status else 0) | (k - 1) << 4])
        n -= k
    return out


def gpu_dma(mode, madr, bcr, chcr=None):
    """A block word with only bits 16-23 set goes as one byte."""
    short = bcr & ~0xFF0000 == 0
    count = bytes([bcr >> 16]) if short else le(bcr)
    return bytes([5 | mode << 3 | (0 if short else 0x20)]) + le(madr) + count + (le(chcr) if mode == 3 else b"")


def otc_dma(madr, bcr, chcr=None):
    short = bcr < 0x10000
    count = struct.pack("<H", bcr) if short else le(bcr)
    return bytes([6 | (8 if chcr is not None else 0) | (0 if short else 0x20)]) + le(madr) + count + (
        le(chcr) if chcr is not None else b"")


def traces(mask):
    return bytes([7, mask])


def options(notextures, anti_alias):
    return bytes([7 | 1 << 3, notextures | anti_alias << 1])


def ram_word(offset, value):
    return bytes([7 | 2 << 3]) + le(offset, value)


def cmd(c, r=0, g=0, b=0):
    return c << 24 | b << 16 | g << 8 | r


def xy(x, y):
    return (y & 0xFFFF) << 16 | (x & 0xFFFF)


def texword(u, v, attr):
    return attr << 16 | v << 8 | u


def page(px, py, mode):
    return px // 64 | (0x10 if py == 256 else 0) | mode << 7


def clut(x, y):
    return x // 16 | y << 6


START = gp1(0x04000000) + gp0(0xE3000000, 0xE4000000 | 511 << 10 | 1023, 0xE5000000)


# A finished transfer leaves GP0 taking parameter words: GP1 0x04 with
# parameter 0 makes it take commands again.
COMMANDS = gp1(0x04000000)


def upload(x, y, w, h, pixel):
    """GP0 0xA0 and the data words of a w x h rectangle."""
    n = (w * h + 1) // 2
    return gp0(cmd(0xA0), xy(x, y), xy(w, h)) + gp0(
        *[pixel(2 * i) | pixel(2 * i + 1) << 16 for i in range(n)]) + COMMANDS


def gpu_corpus():
    seeds = {}
    seeds["untextured"] = START + gp0(
        cmd(0x20, 255), xy(10, 10), xy(60, 12), xy(20, 50),                               # flat triangle
        cmd(0x28, 0x30, 0x20, 0x10), xy(10, 10), xy(20, 10), xy(10, 20), xy(20, 20),     # rectangle shortcut
        cmd(0x28, 0, 255), xy(10, 10), xy(10, 20), xy(20, 10), xy(20, 20),               # the same through GL
        cmd(0x30, 255), xy(100, 10), cmd(0, 0, 255), xy(150, 20), cmd(0, 0, 0, 255), xy(120, 60),
        cmd(0x38, 255), xy(200, 10), cmd(0, 0, 255), xy(260, 10), cmd(0, 0, 0, 255), xy(200, 60),
        cmd(0, 255, 255), xy(260, 60),
        cmd(0x3A, 255), xy(200, 10), 0, xy(260, 10), 0, xy(200, 60), 0, xy(260, 60),      # semi-transparent
        cmd(0x40, 255, 255, 255), xy(5, 5), xy(5, 5),                                      # one-pixel line
        cmd(0x50, 255), xy(0, 100), cmd(0, 0, 255), xy(300, 140),
        cmd(0x52, 255), xy(0, 110), cmd(0, 0, 255), xy(300, 150),
        cmd(0x60, 1, 2, 3), xy(1020, 7), xy(8, 1),                                         # tile past x = 1023
        cmd(0x60, 1, 2, 3), xy(-4, 10), xy(8, 1),
        cmd(0x02, 9, 9, 9), xy(0, 0), xy(4, 4),                                             # block fill
        cmd(0x02, 9, 9, 9), xy(-4, 10), xy(8, 1))
    seeds["fills_huge"] = START + gp0(
        cmd(0x60, 1), xy(-100, -100), xy(32767, 32767), cmd(0x02, 2), xy(0, 0), xy(32767, 32767),
        cmd(0x02, 3), xy(10, 10), xy(-1, -1), cmd(0x28, 4), xy(20, 20), xy(10, 20), xy(20, 10), xy(10, 10))
    # textures: a 4-bit page at (640, 0) with its palette at (0, 480), an
    # 8-bit one at (704, 0), a direct one at (768, 256)
    tex = upload(0, 480, 256, 1, lambda i: 0x7FFF if i else 0x001F)
    tex += upload(640, 0, 16, 16, lambda i: (i * 0x1111) & 0xFFFF)
    tex += upload(768, 256, 16, 16, lambda i: (i * 37) & 0x7FFF)
    polys = b""
    for c, mode, px, py in ((0x2C, 0, 640, 0), (0x2D, 1, 704, 0), (0x2E, 2, 768, 256), (0x2F, 0, 640, 0)):
        polys += gp0(cmd(c, 128, 128, 128), xy(300, 10), texword(0, 0, clut(0, 480)),
                     xy(364, 10), texword(15, 0, page(px, py, mode)), xy(300, 74), texword(0, 15, 0),
                     xy(364, 74), texword(15, 15, 0))
    polys += gp0(cmd(0x34, 128), xy(400, 10), texword(0, 0, clut(0, 480)), cmd(0, 0, 128), xy(460, 10),
                 texword(255, 0, page(640, 0, 0)), cmd(0, 0, 0, 128), xy(400, 60), texword(0, 255, 0))
    for c in (0x3C, 0x3E):
        polys += gp0(cmd(c, 255, 255, 255), xy(500, 10), texword(0, 0, clut(0, 480)),
                     cmd(0, 128, 128, 128), xy(560, 10), texword(16, 0, page(768, 256, 2)),
                     cmd(0, 128), xy(500, 60), texword(0, 16, 0), cmd(0, 0, 128), xy(560, 60),
                     texword(16, 16, 0))
    sprites = gp0(0xE1000000 | page(640, 0, 0))
    for c, size in ((0x64, xy(16, 16)), (0x65, xy(5, 3)), (0x66, xy(-5, 4)), (0x74, None), (0x7C, None),
                    (0x7D, None)):
        sprites += gp0(cmd(c, 128, 128, 128), xy(600, 100), texword(0, 0, clut(0, 480)),
                       *([size] if size is not None else []))
    sprites += gp0(0xE1000000 | page(704, 0, 1), cmd(0x64, 200, 100, 50), xy(-3, 200), texword(5, 5, clut(16, 480)),
                   xy(32767, 32767))
    sprites += gp0(0xE1000000 | page(768, 256, 2), cmd(0x7C, 128, 128, 128), xy(1020, 500), texword(250, 250, 0))
    seeds["textured"] = START + tex + polys + options(1, 0) + polys + options(0, 1) + polys
    seeds["sprites"] = START + tex + sprites + gp0(0xE3000000 | 8 << 10 | 16, 0xE4000000 | 239 << 10 | 255) + sprites
    seeds["transfers"] = START + upload(10, 20, 3, 1, lambda i: (0x1F, 0x7FFF, 0x1F, 0)[i]) + gp0(
        cmd(0xC0), xy(0, 0), xy(4, 2)) + gp0_reads(2, status=True) + gp0_reads(5) + COMMANDS + gp0(
        cmd(0x80), xy(10, 20), xy(100, 100), xy(3, 1),                      # moveimage
        cmd(0x80), xy(1000, 500), xy(1010, 505), xy(64, 64),                 # both rectangles wrap
        cmd(0xA0), xy(1020, 510), xy(8, 4)) + gp0(*range(16)) + gp1(0x04000002) + gp0(
        cmd(0xA0), xy(5, 5), xy(0, 3)) + gp1(0x04000000)
    seeds["dma_blocks"] = START + gp0(cmd(0xA0), xy(64, 64), xy(32, 3)) + gpu_dma(1, 0x100, 3 << 16 | 0x10) + (
        COMMANDS + gp0(cmd(0xC0), xy(64, 64), xy(32, 3)) + gpu_dma(0, 0x1000, 3 << 16) + gpu_dma(
            3, 0, 0, 0x01000999) + COMMANDS + gp0(cmd(0xA0), xy(1000, 500), xy(65535, 65535)) + gpu_dma(
            1, 0x1FFFF0, 0x00400010) + COMMANDS + gp0(cmd(0x60, 5), xy(60, 60), xy(40, 10)))
    # a linked list at RAM 0x100000: a flat triangle, an empty node, a tile; an ordering table
    lst = b"".join(ram_word(0x100000 + 4 * i, w) for i, w in enumerate([
        4 << 24 | 0x100014, cmd(0x20, 0, 255), xy(0, 0), xy(50, 0), xy(0, 50),
        0 << 24 | 0x100018, 3 << 24 | 0xFFFFFF, cmd(0x60, 7, 7, 7), xy(30, 30), xy(10, 10)]))
    seeds["dma_list"] = START + lst + gpu_dma(2, 0x80100000, 0) + otc_dma(0x80100400, 16) + gpu_dma(
        2, 0x80100400, 0) + ram_word(0x100100, 1 << 24 | 0x100100) + gpu_dma(2, 0x100100, 0) + otc_dma(
        0x100200, 4, 0x11000000) + otc_dma(0x1F8010AC, 8) + otc_dma(0x100000, 0x401)
    seeds["display"] = traces(0xFF) + gp1(0x08000001, 0x08000025, 0x0800004A, 0x05000000 | 100 << 10 | 40,
                                          0x04000001, 0x04000002, 0x10000000, 0x00000000) + gp0(
        0x20000000, 0x21000000)
    seeds["traced"] = traces(0xFF) + seeds["untextured"] + seeds["transfers"][len(START):] + polys[:200]
    seeds["bad_texture_mode"] = START + gp0(0xE1000180)
    return seeds


def captured_gpu(fuzz_build, build):
    seeds = {}
    tool = os.path.join(fuzz_build, "fuzz", "fuzz_capture_gpu")
    progs = {"cube": "examples/cube/cube.exe", "sprites": "examples/sprites/sprites.exe",
             "show": "tests/window/show_m25.exe"}
    for name, rel in progs.items():
        exe = os.path.join(build, rel)
        if not os.path.exists(exe) or not os.path.exists(tool):
            print("make_corpus: no capture of %s" % rel, file=sys.stderr)
            continue
        with tempfile.NamedTemporaryFile() as out:
            subprocess.run([tool, exe, "20", "1500", out.name], check=True)
            seeds["captured_" + name] = read(out.name)
    return seeds


def write(out, harness, seeds):
    d = os.path.join(out, harness)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    for name, data in sorted(seeds.items()):
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
    print("%s: %d seeds, %d bytes" % (harness, len(seeds), sum(map(len, seeds.values()))))


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    build, fuzz_build = sys.argv[1], sys.argv[2]
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[3] if len(sys.argv) == 4 else os.path.join(here, "corpus")
    src = os.path.dirname(here)
    write(out, "fuzz_files", files_corpus(build, src))
    write(out, "fuzz_guest", guest_corpus(build))
    gpu = gpu_corpus()
    gpu.update(captured_gpu(fuzz_build, build))
    write(out, "fuzz_gpu", gpu)


if __name__ == "__main__":
    main()
