#!/usr/bin/env python3
"""Re-derives the constants of KTabMessageLayoutTest.cpp.

Every message is built here from its published layout with struct, signed with the keyed
SHA-1 of the receivers (HMAC with 20-byte pads over a key chained from MAC and password),
and, where the protocol says so, enciphered with TEA under the built-in transport key.
All inputs are shorter than 8192 bytes, so hashlib's SHA-1 is the receivers' SHA-1.
Run: python3 ktab_witness.py
"""
import hashlib
import struct

M = 0xFFFFFFFF
MAC = bytes([0x02, 0x47, 0x19, 0x01, 0x02, 0x03])
PASSWORD = b"secret"
RANDOM = 0x1234
TRANSPORT_KEY = bytes.fromhex("5d0f3a7c91e2b468c3a05e17f84b2d69")
KEY_STEP = 0x7F4A7C15
RESET_WORD = bytes([0x52, 0x53, 0x45, 0x54])


def sha1(data):
    return hashlib.sha1(data).digest()


def signature(password, text, mac=MAC):
    pw = password.ljust(8, b"\x00")[:8]
    d = sha1(mac + pw)
    key = d
    for _ in range(7):
        d = sha1(pw + d)
        key = bytes(x ^ y for x, y in zip(key, d))
    inner = sha1(bytes(k ^ 0x36 for k in key) + text)
    return sha1(bytes(k ^ 0x5C for k in key) + inner)


def signed(body, password=PASSWORD):
    body = body + struct.pack("<H", RANDOM)
    return body + signature(password, body)


def tea(key, block):
    k0, k1, k2, k3 = struct.unpack(">4I", key)
    y, z = struct.unpack(">2I", block)
    s = 0
    for _ in range(32):
        s = (s + 0x9E3779B9) & M
        y = (y + ((((z << 4) & M) + k0) ^ (z + s) ^ ((z >> 5) + k1))) & M
        z = (z + ((((y << 4) & M) + k2) ^ (y + s) ^ ((y >> 5) + k3))) & M
    return struct.pack(">2I", y, z)


def encrypt_table(table, key=TRANSPORT_KEY, step=KEY_STEP):
    out = b""
    for off in range(0, len(table), 8):
        out += tea(key, table[off:off + 8])
        key = struct.pack(">4I", *((w + step) & M for w in struct.unpack(">4I", key)))
    return out


def ip(text):
    return bytes(int(part) for part in text.split("."))


def c_bytes(b):
    return ", ".join("0x%02x" % x for x in b)


def show(name, message):
    print("%s (%d bytes)" % (name, len(message)))
    print("  signature {%s}" % c_bytes(message[-20:]))


def show_whole(name, message):
    print("%s (%d bytes)" % (name, len(message)))
    for off in range(0, len(message), 16):
        print("    %s," % c_bytes(message[off:off + 16]))


# PID table read request: opcode 1, every table field zero.
show("PID read request", signed(struct.pack(">H", 1) + bytes(224)))

# PID table write: routes 0-3 set, the rest free; destinations 0 and 1 set.
routes = [(0x2100, 0x8000), (0x0100, 0x4000), (0x1FFF, 0), (0x3000, 0xC000)] + [(0x1FFF, 0)] * 28
body = struct.pack(">H", 2) + b"".join(struct.pack(">HH", w, m) for w, m in routes)
dests = [("239.1.1.1", 5000), ("10.0.0.7", 1234)] + [("0.0.0.0", 0)] * 14
body += b"".join(ip(a) + struct.pack(">H", p) for a, p in dests)
show("PID write", signed(body))

# Program association entries 0 and 1.
entries = [(1, 256), (2, 257)] + [(0, 0)] * 14
show("PAT write", signed(struct.pack(">H", 2) + b"".join(struct.pack(">HH", n, p) for n, p in entries)))

# CA program list: three programs.
programs = [1001, 1002, 1003] + [0] * 13
show("CA write", signed(struct.pack(">H", 2) + b"".join(struct.pack(">H", n) for n in programs)))

# CAM watchdog interval 30.
show_whole("CAM watchdog write", signed(struct.pack(">HH", 2, 30)))

# Fixed keys: PID 100 + i, odd keys at odd i, key bytes 8i .. 8i+7.
plain = b""
for i in range(64):
    word = (100 + i) | (0x2000 if i % 2 else 0)
    plain += struct.pack(">H", word) + bytes((8 * i + j) & 0xFF for j in range(8))
fk = signed(struct.pack(">H", 2) + encrypt_table(plain))
show("Fixed-key write", fk)
print("  enciphered bytes 2-17 {%s}" % c_bytes(fk[2:18]))

# IP remap: enabled, two rules, the rest cleared ("No Action" sends 0).
rules = [(1, 5, "192.168.1.10", "10.0.0.10", "255.255.255.255"),
         (3, 0, "224.1.1.1", "0.0.0.0", "255.0.0.0")] + [(0, 0, "0.0.0.0", "0.0.0.0", "0.0.0.0")] * 14
body = struct.pack(">HH", 2, 1) + b"".join(
    struct.pack(">HH", a, t) + ip(o) + ip(n) + ip(m) for a, t, o, n, m in rules)
show("IP remap write", signed(body))

# Network settings.
body = (ip("10.1.2.3") + ip("255.255.255.0") + ip("10.1.2.254") + ip("10.1.2.9")
        + struct.pack(">HHHH", 5000, 6516, 0x0004, 0))
show_whole("Network message", signed(body))

# RF: 27500 ksym/s, 1550 MHz, DVB-S2, tone, high voltage, polarity, LNB power, LO 9750 below.
show_whole("RF message", signed(struct.pack(">HHBBh", 27500, 15500, 0xCB, 0, -9750)))

# Reset.
show_whole("Reset message", signed(RESET_WORD))

# New password "newpass1": signed with it, then both 8-byte halves enciphered.
block = MAC + bytes(2) + b"newpass1"
message = signed(block, b"newpass1")
message = tea(TRANSPORT_KEY, message[0:8]) + tea(TRANSPORT_KEY, message[8:16]) + message[16:]
show_whole("Set-password message", message)
