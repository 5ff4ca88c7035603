#!/usr/bin/env python3
"""Writes spectral_reference_d50_2.txt: remission spectra (percent, 380..730 nm every 10 nm) of a
few made-up patches, smooth like the spectra of printed chart patches, with two CIELAB values for
each (illuminant D50, CIE 1931 2 degree observer):
- what ArgyllCMS's spec2cie computes: it samples the colour-matching functions at the data's own
  10 nm wavelengths;
- the integral at 1 nm over 360..830 nm of the linearly interpolated remission (constant outside
  the data) with the CIE 1 nm colour-matching functions and the CIE D50 table interpolated
  linearly from 5 nm, computed here from the CIE tables in src/ColorScience/data.
The two differ by up to a few tenths for saturated colours; the program's colour science weights
10 nm data like the second. The chart tests load the spectra as reference data and compare.

Run from anywhere (needs spec2cie of the Debian package argyll):
    python3 tests/charts/data/make_spectral_reference.py
"""
import math
import os
import re
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TABLES = os.path.join(HERE, "..", "..", "..", "src", "ColorScience", "data")
WAVELENGTHS = list(range(380, 731, 10))


def bump(centre, width, low, high):
    return [low + (high - low) * math.exp(-((w - centre) / width) ** 2) for w in WAVELENGTHS]


def ramp(start, end):
    return [start + (end - start) * (w - 380) / 350.0 for w in WAVELENGTHS]


def step(edge, low, high):
    return [low + (high - low) / (1.0 + math.exp(-(w - edge) / 30.0)) for w in WAVELENGTHS]


PATCHES = [
    ("white", [90.0] * len(WAVELENGTHS)),
    ("grey", [18.0] * len(WAVELENGTHS)),
    ("red", step(600, 4.0, 70.0)),
    ("green", bump(530, 70, 5.0, 55.0)),
    ("blue", bump(450, 70, 4.0, 60.0)),
    ("yellow", step(500, 6.0, 85.0)),
    ("purple", [a + b for a, b in zip(bump(430, 70, 3.0, 40.0), step(640, 0.0, 45.0))]),
    ("ramp", ramp(10.0, 80.0)),
]


def table(text, name):
    body = re.search(r"%s\[\d+\] = \{(.*?)\};" % name, text, re.S).group(1)
    return [float(v.rstrip("f")) for v in re.findall(r"[-0-9.e]+f", body)]


def integral_lab(remission):
    observers = open(os.path.join(TABLES, "cie_observers.inc")).read()
    cmf = [table(observers, "kCie1931_2_" + c) for c in "xyz"]  # 360..830 nm, 1 nm
    d50 = table(open(os.path.join(TABLES, "cie_illuminants.inc")).read(), "kIllD50")  # 300..830 nm, 5 nm

    def linear(values, first, step, w):
        i = (w - first) / step
        k = min(max(int(math.floor(i)), 0), len(values) - 1)
        if k + 1 >= len(values) or i <= 0:
            return values[k]
        f = i - k
        return values[k] * (1 - f) + values[k + 1] * f

    sample = [0.0, 0.0, 0.0]
    white = [0.0, 0.0, 0.0]
    for w in range(360, 831):
        e = linear(d50, 300, 5, w)
        r = linear(remission, 380, 10, w)
        for j in range(3):
            sample[j] += cmf[j][w - 360] * e * r
            white[j] += cmf[j][w - 360] * e

    def f(t):
        return t ** (1.0 / 3.0) if t > 216.0 / 24389.0 else (24389.0 / 27.0 * t + 16.0) / 116.0

    fx, fy, fz = (f(sample[j] / white[j]) for j in range(3))
    return [116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)]


def main():
    rows = [(name, [round(v, 2) for v in values]) for name, values in PATCHES]
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "in.ti3")
        target = os.path.join(tmp, "out.ti3")
        with open(source, "w") as f:
            f.write("CTI3\n\nDESCRIPTOR \"vexa chart tests\"\nORIGINATOR \"make_spectral_reference.py\"\n")
            f.write("KEYWORD \"SPECTRAL_BANDS\"\nSPECTRAL_BANDS \"%d\"\n" % len(WAVELENGTHS))
            f.write("KEYWORD \"SPECTRAL_START_NM\"\nSPECTRAL_START_NM \"380.000000\"\n")
            f.write("KEYWORD \"SPECTRAL_END_NM\"\nSPECTRAL_END_NM \"730.000000\"\n")
            f.write("KEYWORD \"SPECTRAL_NORM\"\nSPECTRAL_NORM \"100.000000\"\n")
            f.write("DEVICE_CLASS \"OUTPUT\"\nCOLOR_REP \"RGB_XYZ\"\n\n")
            names = ["SAMPLE_ID", "RGB_R", "RGB_G", "RGB_B", "XYZ_X", "XYZ_Y", "XYZ_Z"] + ["SPEC_%d" % w for w in WAVELENGTHS]
            f.write("NUMBER_OF_FIELDS %d\nBEGIN_DATA_FORMAT\n%s\nEND_DATA_FORMAT\n\n" % (len(names), " ".join(names)))
            f.write("NUMBER_OF_SETS %d\nBEGIN_DATA\n" % len(rows))
            for i, (_, values) in enumerate(rows):
                f.write("%d 0.0 0.0 0.0 0.0 0.0 0.0 %s\n" % (i + 1, " ".join("%.2f" % v for v in values)))
            f.write("END_DATA\n")
        subprocess.run(["spec2cie", "-i", "D50", "-o", "1931_2", source, target], check=True,
                       stdout=subprocess.DEVNULL)
        lines = open(target).read().split("\n")
        fields = lines[lines.index("BEGIN_DATA_FORMAT") + 1].split()
        begin = lines.index("BEGIN_DATA") + 1
        labs = []
        for line in lines[begin:begin + len(rows)]:
            parts = line.split()
            labs.append([float(parts[fields.index(k)]) for k in ("LAB_L", "LAB_A", "LAB_B")])

    with open(os.path.join(HERE, "spectral_reference_d50_2.txt"), "w") as f:
        f.write("# name, L* a* b* of spec2cie -i D50 -o 1931_2, L* a* b* of the 1 nm integral, then remission in\n"
                "# percent at 380..730 nm every 10 nm\n")
        for (name, values), lab in zip(rows, labs):
            integral = integral_lab([v / 100.0 for v in values])
            f.write("%s %.4f %.4f %.4f %.4f %.4f %.4f %s\n" % (name, lab[0], lab[1], lab[2], integral[0], integral[1],
                                                              integral[2], " ".join("%.2f" % v for v in values)))


if __name__ == "__main__":
    main()
