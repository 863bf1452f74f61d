#!/usr/bin/env python3
"""Re-derives the digests of Sha1ClassTest.cpp with Python's hashlib.

The input of length n is the bytes (7 * i + 1) mod 256 for i in 0..n-1.
Run: python3 sha1_class_witness.py
"""
import hashlib

for n in (3, 55, 56, 63, 64, 119, 120):
    data = bytes((7 * i + 1) & 0xFF for i in range(n))
    print(n, hashlib.sha1(data).hexdigest())
