#!/usr/bin/env python3
"""Re-derives the constants of K62M26ReceiverNetTest.cpp.

Each message is built here from its published layout with struct and signed with the keyed
SHA-1 of the receivers (HMAC with 20-byte pads over a key chained from MAC and password).
Run: python3 k62m26_witness.py
"""
import hashlib
import struct

MAC = bytes([0x02, 0x47, 0x19, 0x01, 0x02, 0x26])
PASSWORD = b"secret"
RANDOM = 0x1234
FACTORY_RESET_CODE = b"FACT"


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


def show(name, data):
    print(name, len(data), "bytes:")
    print("  " + ", ".join("0x%02x" % b for b in data[-20:]))


# The login: the list read request, opcode 1, every other byte before Random zero.
show("login signature", signed(struct.pack(">H", 1) + bytes(104)))
# The factory reset: the verification code, then the tail.
show("factory reset signature", signed(FACTORY_RESET_CODE))
# The list write of the read-back list with program 3 changed to 1203 (see the test).
entries = b"".join(struct.pack(">H4BH", 1203 if i == 3 else 1000 + i, 10, 0, 0, i, 5000 + i) for i in range(12))
show("list write signature", signed(struct.pack(">HH4BH", 2, 0, 0, 0, 0, 0, 0) + entries))
