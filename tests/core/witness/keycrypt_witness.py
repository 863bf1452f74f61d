#!/usr/bin/env python3
"""Re-derives the constants of KeycryptTest.cpp with a TEA written from its published
description: key and block read as big-endian 32-bit words, 32 cycles of delta 0x9E3779B9.
Run: python3 keycrypt_witness.py
"""
import struct

M = 0xFFFFFFFF


def tea(key, block):
    k0, k1, k2, k3 = struct.unpack(">4I", key)
    y, z = struct.unpack(">2I", block)
    s = 0
    for _ in range(32):
        s = (s + 0x9E3779B9) & M
        y = (y + ((((z << 4) & M) + k0) ^ (z + s) ^ ((z >> 5) + k1))) & M
        z = (z + ((((y << 4) & M) + k2) ^ (y + s) ^ ((y >> 5) + k3))) & M
    return struct.pack(">2I", y, z)


def encrypt_table(table, key, step):
    out = b""
    for off in range(0, len(table), 8):
        out += tea(key, table[off:off + 8])
        key = struct.pack(">4I", *((w + step) & M for w in struct.unpack(">4I", key)))
    return out


def pattern(n):
    return bytes(i % 251 for i in range(n))


DEFAULT_KEY = bytes.fromhex("5d0f3a7c91e2b468c3a05e17f84b2d69")
DEFAULT_STEP = 0x7F4A7C15
OVERRIDE_KEY = bytes.fromhex("00112233445566778899aabbccddeeff")
OVERRIDE_STEP = 0x01000001

assert tea(bytes(16), bytes(8)).hex() == "41ea3a0a94baa940"
print("TEA zero key, zero block:", tea(bytes(16), bytes(8)).hex())
print("TEA key 000102..0f, block 0123456789abcdef:",
      tea(bytes(range(16)), bytes.fromhex("0123456789abcdef")).hex())

table = encrypt_table(pattern(640), DEFAULT_KEY, DEFAULT_STEP)
print("\n64 keys (pattern i % 251) under the default key and step, 32 bytes a line:")
for off in range(0, 640, 32):
    print('    "%s"' % table[off:off + 32].hex())

print("\n4 keys (pattern) under TAVI_TRANSPORT_KEY=%s TAVI_KEY_STEP=%08x:"
      % (OVERRIDE_KEY.hex(), OVERRIDE_STEP))
print('    "%s"' % encrypt_table(pattern(40), OVERRIDE_KEY, OVERRIDE_STEP).hex())
