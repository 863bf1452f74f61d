#!/usr/bin/env python3
"""Re-derives the discovery requests of DiscoverRequestMSGTest.cpp with hashlib.

The request is the opcode 0x800C big-endian, the random word low byte first, then the plain
SHA-1 of those four bytes. Run: python3 discovery_witness.py
"""
import hashlib
import struct

for word in (0x1234, 0x00FF):
    head = struct.pack(">H", 0x800C) + struct.pack("<H", word)
    print("%04x: %s" % (word, (head + hashlib.sha1(head).digest()).hex()))
