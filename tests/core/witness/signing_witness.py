#!/usr/bin/env python3
"""Re-derives the constants of SigningTest.cpp.

SHA-1 is written out here (not taken from hashlib) so that the receivers' padding, which keeps
only the low 16 bits of the bit count, can be modelled; hashlib checks the model where the two
agree. Run: python3 signing_witness.py
"""
import hashlib
import struct


def rol(v, n):
    return ((v << n) | (v >> (32 - n))) & 0xFFFFFFFF


def sha1_receiver(data):
    h = [0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0]
    bits = (len(data) * 8) & 0xFFFF
    padded = data + b"\x80"
    while len(padded) % 64 != 56:
        padded += b"\x00"
    padded += b"\x00" * 6 + struct.pack(">H", bits)
    for off in range(0, len(padded), 64):
        w = list(struct.unpack(">16I", padded[off:off + 64]))
        for t in range(16, 80):
            w.append(rol(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1))
        a, b, c, d, e = h
        for t in range(80):
            if t < 20:
                f, k = (b & c) | (~b & d), 0x5A827999
            elif t < 40:
                f, k = b ^ c ^ d, 0x6ED9EBA1
            elif t < 60:
                f, k = (b & c) | (b & d) | (c & d), 0x8F1BBCDC
            else:
                f, k = b ^ c ^ d, 0xCA62C1D6
            a, b, c, d, e = (rol(a, 5) + f + e + k + w[t]) & 0xFFFFFFFF, a, rol(b, 30), c, d
        h = [(x + y) & 0xFFFFFFFF for x, y in zip(h, (a, b, c, d, e))]
    return struct.pack(">5I", *h)


def pattern(n):
    return bytes(i % 251 for i in range(n))


def derivekey(mac, password):
    pw = password.ljust(8, b"\x00")[:8]
    d = sha1_receiver(mac + pw)
    key = d
    for _ in range(7):
        d = sha1_receiver(pw + d)
        key = bytes(x ^ y for x, y in zip(key, d))
    return key, d


def signature(mac, password, text):
    key, _ = derivekey(mac, password)
    inner = sha1_receiver(bytes(k ^ 0x36 for k in key) + text)
    return sha1_receiver(bytes(k ^ 0x5C for k in key) + inner)


def c_bytes(b):
    return ", ".join("0x%02x" % x for x in b)


print("SHA-1 with the receivers' padding")
for n in (3, 55, 56, 64, 1000):
    data = b"abc" if n == 3 else pattern(n)
    assert sha1_receiver(data) == hashlib.sha1(data).digest(), n
    print("  %4d bytes: %s (equals standard SHA-1)" % (n, sha1_receiver(data).hex()))
big = pattern(8192)
assert sha1_receiver(big) != hashlib.sha1(big).digest()
print("  8192 bytes: %s (standard: %s)" % (sha1_receiver(big).hex(), hashlib.sha1(big).hexdigest()))

MAC = bytes([0x02, 0x47, 0x19, 0x01, 0x02, 0x03])
print("\nderivekey, MAC 02-47-19-01-02-03")
for pw in (b"secret", b"abcdefgh"):
    key, last = derivekey(MAC, pw)
    print("  %-10s key %s  last digest %s" % (pw.decode(), key.hex(), last.hex()))

print("\ndigitalsignature")
cases = [
    (b"secret", b"\x00\x02\x12\x34", "4-byte message"),
    (b"abcdefgh", pattern(644), "644-byte pattern"),
    (b"abcdefgh", pattern(1536), "1536-byte pattern"),
    (b"secret", b"", "empty message"),
]
for pw, text, name in cases:
    print("  %-8s %-18s %s" % (pw.decode(), name, signature(MAC, pw, text).hex()))

print("\nsignMessage: reset word 52 53 45 54, Random 0x1234 then 0x1235, password secret")
for rnd in (0x1234, 0x1235):
    body = bytes([0x52, 0x53, 0x45, 0x54]) + struct.pack("<H", rnd)
    msg = body + signature(MAC, b"secret", body)
    print("  {%s}" % c_bytes(msg))
