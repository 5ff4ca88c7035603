#!/usr/bin/python3
# Reference table of the CMYK preview colours, computed with NumPy from the formulas alone:
# primaries cyan (0,255,255), magenta (255,0,255), yellow (255,255,0), black (40,40,40) taken to
# XYZ through the decoding tone curve and the RGB-to-XYZ matrix; subtractive mixing with weights
# w = amount^2; back through the XYZ-to-RGB matrix, clipped, encoded, rounded to 8 bits.
# Writes cmyk_preview_reference.txt beside this script: "c m y k r g b" per line.
import itertools
import os

import numpy as np

RGB2XYZ = np.array([[0.4384, 0.3876, 0.1431], [0.223, 0.7162, 0.0604], [0.0138, 0.0966, 0.7127]])
XYZ2RGB = np.array([[3.122657, -1.6239623, -0.4892946], [-0.9783196, 1.921132, 0.0335341],
                    [0.0721107, -0.2289581, 1.4079524]])


def decode(t):
    t = np.asarray(t, dtype=float)
    lin = t / 12.92
    return np.where(lin <= 0.00304, lin, ((t + 0.055) / 1.055) ** 2.4)


def encode(v):
    v = np.asarray(v, dtype=float)
    return np.where(v <= 0.00304, 12.92 * v, 1.055 * np.power(np.maximum(v, 0), 1 / 2.4) - 0.055)


primaries = np.array([[0, 255, 255], [255, 0, 255], [255, 255, 0], [40, 40, 40]]) / 255.0
factors = decode(primaries) @ RGB2XYZ.T  # one XYZ row per channel

steps = [0.0, 0.25, 0.5, 0.75, 1.0]
lines = []
for cmyk in itertools.product(steps, repeat=4):
    w = np.array(cmyk) ** 2
    xyz = np.prod(w[:, None] * factors + 1 - w[:, None], axis=0)
    rgb = encode(np.clip(XYZ2RGB @ xyz, 0, 1))
    rgb8 = np.floor(rgb * 255 + 0.5).astype(int)
    lines.append("%g %g %g %g %d %d %d" % (*cmyk, *rgb8))

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cmyk_preview_reference.txt")
with open(out, "w") as f:
    f.write("\n".join(lines) + "\n")
