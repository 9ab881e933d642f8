#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz targets into corpus/<target>/ (the result file
seed is made by the target itself: OSTELIN_FUZZ_WRITE_SEED=FILE build-asan/fuzz/fuzz_result_file).
Run from any folder: python3 tests/fuzz/make_seeds.py"""
import os
import struct
import zlib

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(target, name, data):
    d = os.path.join(root, target)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def words(ws):
    return b"".join(struct.pack("<H", w & 0xFFFF) for w in ws)


def piece(b):
    return struct.pack("<H", len(b)) + b


# ---- raw results: layout, flags, mask, words
def raw_record(layout, unit=3, program=5, samples=0, date=(0x1606, 0x0521, 0x3059), dttm=None):
    w = [0] * 8140
    w[0] = (unit << 8) | program
    w[1] = (1 << 8) | 2
    for i in range(2, 32):
        w[i] = i * 37
    w[37] = 40000
    w[38:41] = list(date)
    if samples:
        header = 120 if layout == 0 else 110
        w[header + 4] = samples
        chans = 140 if layout == 0 else 130
        for c in range(4):
            for s in range(samples):
                w[chans + 2000 * c + 2 * s + 1] = (s * 13 + c) & 0xFFFF
    if dttm is not None:  # the first 188 bytes as a stored record: Dttm at byte 180
        b = bytearray(words(w[:94]))
        b[180:188] = struct.pack("<d", dttm)
        w[90:94] = list(struct.unpack("<4H", bytes(b[180:188])))
    return w


put("raw_result", "layout0", bytes([0, 3, 0x7F]) + words(raw_record(0)[:200]))
put("raw_result", "layout1-wave", bytes([1, 3, 0x7F]) + words(raw_record(1, samples=20)))
put("raw_result", "layout0-wave", bytes([0, 2, 0xFF]) + words(raw_record(0, samples=1000)))
# Damaged dates: BCD bytes that are no date; a stored date-time far outside any calendar.
put("raw_result", "bad-controller-date", bytes([0, 0, 0]) + words(raw_record(0, date=(0x99FF, 0x3F3F, 0xFFFF))[:100]))
for i, v in enumerate([1e300, -1e300, float("nan"), float("inf"), 9.2e18, -693595.0, 2958466.0]):
    put("raw_result", "stored-date-out-of-range-%d" % i, bytes([0, 0, 0]) + words(raw_record(0, dttm=v)[:100]))

# ---- deflated waves
blob = bytearray(16108)
struct.pack_into("<H", blob, 84, 50)
for s in range(50):
    struct.pack_into("<4i", blob, 108 + 16 * s, s, -s, 2 * s, 0)
put("inflate", "wave-50", zlib.compress(bytes(blob)))
struct.pack_into("<H", blob, 84, 1001)
put("inflate", "wave-too-many-samples", zlib.compress(bytes(blob)))
put("inflate", "empty-stream", zlib.compress(b""))
put("inflate", "truncated", zlib.compress(bytes(blob))[:40])

# ---- ini and comma text
put("ini_comma", "settings", "[System]\r\nShortDateFormat=yyyy/mm/dd\r\nListSeparator=,\r\n"
    "[TWinComms]\r\nRetryCount=3\r\nTimeout=$32\r\nZEV_ZEVNumeCount=0x0A8C\r\n"
    "[Communication]\r\nUnit01=0,\"127.0.0.1\",\"lo\"\r\n; comment\r\nnokey\r\n[]\r\n=empty key\r\n")
put("ini_comma", "int-overflow-two-signs", "[N]\nA=--9223372036854775808\nB=-$-8000000000000000\n"
    "C=+-5\nD=- 5\nE=9223372036854775808\nF=-2147483648\nG=4294967296\n")
put("ini_comma", "comma-text", "\"a b\",c,,\"\"\"q\"\"\" d\te,\x01x,  ,")

# ---- text tables: ErrorCode.zls ==== WaveSelect.zls ==== WaveSelect_s.zls ==== ToolBar.zls
sep = "\n====\n"
put("text_tables", "shipped-like",
    "[Application]\r\ndefault=Unit error\r\n6=Program not set\r\n0x0E=Step\r\n[Driver]\r\n"
    "default=Driver error\r\n[MR-J3Alarm]\r\n16=Undervoltage\r\n-1=minus\r\n" + sep +
    "99,1,Debug only item\r\n" + sep +
    "; comment line that is long enough\r\n12,3,Current A\r\n7,zz,Speed rpm\r\n"
    "8,1,\"Torque, Nm\"\r\n-4,1,Negative item\r\n4294967296,1,Big item\r\n" + sep +
    "0,-1,2010,\"Numerical\"\r\n3,-1,   0,\"\"\r\n; comment line\r\n0,-1,7030,\"All close\"\r\n")
put("text_tables", "many-toolbar-lines", sep + sep + sep + "".join(
    "0,%d,%d,\"Button %d\"\r\n" % (i % 5 - 1, 1000 + i, i) for i in range(120)))

# ---- settings: Ostelin.zin ==== FolderSetting.zin ==== ReceiveSetting.zdt
receive = b"".join(struct.pack("<72i", *([1, 0] + [0] * 33 + [2, 0, 0] + [1] * 32 + [2, 1])) for _ in range(32))
put("settings", "defaults-like", ("[System]\r\nShortDateFormat=dd.mm.yyyy\r\nListSeparator=;\r\n"
    "TimeSeparator=.\r\nTorqueFormat=%6.2f Nm\r\nSpeedFormat=%d\r\n[Maintenance]\r\nAtStart=1\r\n"
    "SpecifiedDays=-5\r\nTotalFileSize=2147483647\r\n[CSV save]\r\nNumerical=1\r\n"
    "WaveCSVFileName=<SerialNo>_<Date>\r\n[WorkPositionName]\r\n1=Station with a long name\r\n"
    "[Communication]\r\nLAN_IPAddress=127.1.2.*\r\nGroupIndex=300\r\nUnit01=1,\"\",\"\"\r\n"
    "Unit02=9,\"x\",\"\"\r\n[TWinComms]\r\nZEV_ZEVNumeCount=40000\r\nZEV_ZEVWaveCount=99999\r\n"
    "[PortArray]\r\n1=70000\r\n2=-1\r\n").encode() + sep.encode() +
    b"[FolderSetting]\r\nDataSave=/nonexistent/data\r\nDataSave=\r\n" + sep.encode() + receive)
put("settings", "short-receive-file", "[System]\r\n" + sep + sep + "\x01\x02\x03")

# ---- frames: op, count word, attempts, then the peer script
def reply(flags=16, data=b"", unit=0, seq=0, length=0):
    return bytes([3, flags, unit, seq]) + struct.pack("<H", length) + piece(data)


ack = bytes([4, 0, 0])
put("frame", "read-one-frame", bytes([0]) + struct.pack("<H", 9) + bytes([1]) + bytes([1]) + reply(data=b"\x12\x34" * 10))
put("frame", "read-three-frames", bytes([0]) + struct.pack("<H", 1099) + bytes([1]) +
    (bytes([1]) + reply()) * 3)
put("frame", "read-other-address-then-echo", bytes([0]) + struct.pack("<H", 3) + bytes([2]) +
    bytes([3, 1]) + piece(b"\x16\x16\x16\x02\x01\x00\x00\x00\x08" + b"\0" * 10) +
    bytes([2]) + struct.pack("<H", 0) + bytes([0]) + reply())
put("frame", "read-bad-sum-then-good", bytes([0]) + struct.pack("<H", 3) + bytes([2]) +
    bytes([1]) + reply(flags=16 | 8) + bytes([1]) + reply())
put("frame", "write-ack", bytes([1]) + struct.pack("<H", 3) + bytes([1]) + bytes([1]) + ack)
put("frame", "write-two-frames-nak-then-ack", bytes([1]) + struct.pack("<H", 600) + bytes([3]) +
    bytes([1, 4, 2, 0]) + bytes([1]) + ack + bytes([1]) + ack)
put("frame", "write-echo-own-request", bytes([1]) + struct.pack("<H", 3) + bytes([1]) +
    bytes([2, 2]) + struct.pack("<H", 0) + bytes([0]) + ack)

# ---- collect: layout, mode, four ring sizes, steps (writes, then a poll)
def write(base, offset, ws, entry=None):
    b = bytes([base]) + (struct.pack("<H", entry) if entry is not None else b"")
    return b + struct.pack("<H", offset) + struct.pack("<H", len(ws) - 1) + piece(words(ws))


rec0 = raw_record(0)[:80]
rec0[0] = (1 << 8) | 5
put("collect", "layout0-ring-of-40000", bytes([0, 1]) + words([40000, 25, 4000, 25]) +
    bytes([2]) + write(1, 0, [39998, 0, 0, 39999, 0]) + write(4, 0, rec0, entry=39998) +
    bytes([1]) + write(1, 0, [39999, 0, 0, 0, 0]) + write(4, 0, rec0, entry=39999) + bytes([0]))
rec1 = raw_record(1, samples=5)
rec1[0] = (1 << 8) | 5
put("collect", "layout1-wave-ring-of-65535", bytes([1, 2]) + words([2700, 25, 65535, 65535]) +
    bytes([3]) + write(2, 0, [65534, 65533, 0, 65534, 65533, 0]) + write(5, 0, rec1[:54], entry=65533) +
    write(7, 0, rec1[:300], entry=65533) + bytes([0]) + bytes([0]))
put("collect", "sizes-out-of-range", bytes([0, 3]) + words([0, 65535, 1, 0]) + bytes([1]) +
    write(1, 0, [0xFFFF, 0xFFFF, 1, 0x8000, 0x8000]) + bytes([0]))

# ---- unit records: BackupException.zls, mask, number, count, writes
exceptions = b"R047210,6\r\nR047210,000006\r\nR510000,0010\r\nR047990,0000020\r\nR999999,-1\r\n; c\r\n"
put("unit_records", "every-reader", piece(exceptions) + struct.pack("<I", 0xFFFFFF) + bytes([3, 4]) +
    struct.pack("<i", 0x0305))
put("unit_records", "wave-channels-above-8388607", piece(b"") + struct.pack("<I", 1 << 23) +
    bytes([0, 0]) + struct.pack("<i", 8388608))
put("unit_records", "every-reader-with-words", piece(exceptions) + struct.pack("<I", 0xFFFFFF) +
    bytes([200, 8]) + struct.pack("<i", -8388609) + b"".join(bytes([i]) + struct.pack("<H", 0) + struct.pack("<H", 31) +
                               piece(words([0xFFFF - k for k in range(32)])) for i in range(0, 122, 3)))

# ---- Crelmo: op (bit 0 serial, bit 1 write), count word, script
for target in ("crelmo_udp", "crelmo_serial"):
    put(target, "read", bytes([0]) + struct.pack("<H", 9) + bytes([1]) + reply(data=b"\x01\x02" * 10))
    put(target, "read-two-frames", bytes([0]) + struct.pack("<H", 599) + (bytes([1]) + reply()) * 2)
    put(target, "write", bytes([2]) + struct.pack("<H", 3) + bytes([1]) + ack)
    put(target, "read-bad-sum-then-good", bytes([0]) + struct.pack("<H", 3) + bytes([1]) +
        reply(flags=16 | 8) + bytes([1]) + reply())
put("crelmo_udp", "udp-read-other-unit", bytes([0]) + struct.pack("<H", 3) + bytes([2]) +
    bytes([3, 1 | 16, 9, 0]) + struct.pack("<H", 0) + piece(b"") + bytes([1]) + reply())

# ---- windows: Language.zls ==== Message.zls ==== a number format
put("language", "radio-group-before-default-font",
    "[CTest]\r\nJud=Judge,A,B\r\nDefaultFont=Mono,9\r\nJud=Again,X,Y,Z,W\r\n" + sep +
    "Ostelin,\"Message one\"\r\nCaption,\"Text %d\"\r\n")
put("language", "every-control",
    "[Font]\r\nName=DejaVu Sans\r\nSize=9\r\nCharset=0\r\n[CTest]\r\nCaption=Window\r\n"
    "Label1=Hello\r\nButton1=Press\r\nCheck1=Tick\r\nStringGrid=H0,H1\r\n"
    "StringGrid=CellString,2,1,cell\r\nStringGrid=CellString,-1,99,x\r\nListView1=A,B,C\r\n"
    "ListView1=CaptionString,0,first\r\nPageControl1=One,Two,Three\r\nTabControl1=T\r\n"
    "DisplayType=One,Two,Three\r\nMemo1=line1,line2\r\nStatusBar1=1,panel text\r\n"
    "ClassFont=TLabel,Serif,12,1\r\nClassFontSize=TButton,x\r\nControlFont=Jud,Mono,-5,\r\n"
    "FileOpen=Open file\r\nInstruction=EndSection\r\nLabel1=late\r\n" + sep +
    "Ostelin,\"An unexpected message\"\r\n\"Delete\",\"Sure? %s %d %%\"\r\n" + sep + "%08d units")

# ---- files a user opens or the program reads beside itself (the shipped tables as seeds)
data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shell", "data")


def shipped(name):
    with open(os.path.join(data, name), "rb") as f:
        return f.read()


fsep = b"\n====\n"
zpg_rows = ["ZEVWinPC_GXProgram_v10214", "TOOL-A", "1,12", "10.00,90,1.0,0,0,0",
            "12.00,180,2.0,0,0,0", "8.00,0,0.5,0,0,0", "11,12,13,0,0,0,0,0,0", "9,8,7,0,0,0,0,0,0"]
zpg_rows += ["1,100,0,5.0,0,10.00,\"TQ>=\",0,,1.0,\"T>=\",0,,0,,0,,0,"] * 32
zpg_rows += ["0", "0", "0"]
zpg = "\r\n".join(zpg_rows).encode() + b"\r\n"
old_zpg = b"ZEVWinPC_GXProgram\r\nTOOL-B\r\n2,3\r\n" + b"1,2,3\r\n" * 36
prg97 = bytes((i * 7) & 0xFF for i in range(1182))
condition = bytes((i * 3) & 0xFF for i in range(380))
put("program_files", "every-file", zpg + fsep + prg97 + fsep + condition + fsep + shipped("Autoprog.zin"))
put("program_files", "older-header", old_zpg + fsep + b"" + fsep + condition[:100] + fsep + b"[Screw]\r\nM8=1,2,3\r\n")

tlst = b"[Tool]\r\nName=NR-10\r\nMotor=MOTOR\r\nFull_scale=100.0\r\n"
mot = b"[Motor]\r\nName=MOTOR\r\nEEPROM=3\r\n1=10\r\n2=20\r\n"
zti = bytes((i * 5) & 0xFF for i in range(84))
ztm = bytes((i * 11) & 0xFF for i in range(28))
zte = b"\r\n".join(b"%d,%d.%02d" % (i, i * 2, i) for i in range(0, 2048, 64)) + b"\r\n"
put("tool_files", "every-file", tlst + fsep + mot + fsep + zti + fsep + ztm + fsep + zte)
put("tool_files", "short-files", b"x" + fsep + b"" + fsep + zti[:10] + fsep + ztm[:3] + fsep + b"5,1e39\r\n")

zbk = b"ZEV_GX_BACKUP".ljust(24, b"\0") + struct.pack("<i", 100) + bytes(129152)
zws = bytes((i * 13) & 0xFF for i in range(4096))
put("maintenance_files", "shipped-tables",
    zbk + fsep + zws + fsep + shipped("IOlist.zls") + fsep + shipped("AnybusMonitorList_Inp.zin") +
    fsep + shipped("AnybusMonitorList_Out.zin") + fsep + shipped("ProgramCheck.zls") + fsep +
    shipped("MemoryControlItems.zls"))
put("maintenance_files", "tool-and-backup-checks",
    zbk[:100] + fsep + b"" + fsep + b"[Input]\r\n01=1,Start\r\n" + fsep + b"" + fsep + b"" + fsep +
    shipped("ToolCheck.zls") + fsep + shipped("BackupCheck.zls"))

wave = bytes((i * 17) & 0xFF for i in range(2048))
multi = bytes((i * 19) & 0xFF for i in range(1848))
volt = bytes((i * 23) & 0xFF for i in range(256))
zvd = bytes((i * 29) & 0xFF for i in range(40000))
put("wave_files", "every-block", wave + fsep + multi + fsep + volt + fsep + zvd)
put("wave_files", "short-blocks", wave[:10] + fsep + multi[:100] + fsep + b"" + fsep + zvd[:64])

memo = "\"/d/A.mdb\",\"first\"\r\n\"/d/ÄÖÜ.mdb\",\"ä \"\"quoted\"\"\"\r\n\"/d/B.mdb\"\r\n".encode()
stat = (b"SP,Prg,...header\r\n" +
        b",".join([b"01", b"05"] + [b"%d.5" % i for i in range(34)] + [b"OK", b"OK", b"OK", b"OK", b"OK",
                  b"3.25", b"7", b"2016/05/12 10:20:30"]) + b"\r\n")
put("memo_stat", "memo-and-import", memo + fsep + stat)
put("memo_stat", "broken-quotes", b"\"/d/x.mdb,\"a\r\n\"\"\r\n,\r\n" + fsep + b"1,2,3\r\n")
