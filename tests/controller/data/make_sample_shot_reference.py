#!/usr/bin/python3
"""Reference table of the sample shot, computed with NumPy independently of the program.

For each of the 24 patches of the sample chart (the ColorChecker Classic values X-Rite publishes
for charts made after November 2014, CIELAB D50): the centre of the patch in the shot (the chart
turned by 2 degrees about the shot's centre), the 16-bit camera RGB the shot must hold there
(camera matrix x XYZ D50, times the light falling off towards the corners, gamma 2.2, full scale
65535), and the CIEDE2000 difference between the reference and the colour taken back from those
rounded values through the gamma, the light and the inverse matrix.

Run from this folder: /usr/bin/python3 make_sample_shot_reference.py > sample_shot_reference.txt
"""
import numpy as np

LAB = np.array([
    (37.54, 14.37, 14.92), (64.66, 19.27, 17.50), (49.32, -3.82, -22.54), (43.46, -12.74, 22.72),
    (54.94, 9.61, -24.79), (70.48, -32.26, -0.37), (62.73, 35.83, 56.50), (39.43, 10.75, -45.17),
    (50.57, 48.64, 16.67), (30.10, 22.54, -20.87), (71.77, -24.13, 58.19), (71.51, 18.24, 67.37),
    (28.37, 15.42, -49.80), (54.38, -39.72, 32.27), (42.43, 51.05, 28.62), (81.80, 2.67, 80.41),
    (50.63, 51.28, -14.12), (49.57, -29.71, -28.32), (95.19, -1.03, 2.93), (81.29, -0.57, 0.44),
    (66.89, -0.75, -0.06), (50.76, -0.13, 0.14), (35.63, -0.46, -0.48), (20.64, 0.07, -0.46),
])
CAMERA = np.array([[0.4716, 0.0603, -0.0830], [-0.7798, 1.5474, 0.2480], [-0.1496, 0.1937, 0.6651]])
WHITE = np.array([0.9642, 1.0, 0.8249])
EPS, KAPPA = 216.0 / 24389.0, 24389.0 / 27.0
# The shot: size, the unturned chart's patch layout, the turn, the light and the gamma.
WIDTH, HEIGHT = 960, 720
PATCH, GAP, BORDER, CHART_LEFT, CHART_TOP = 100, 24, 40, 80, 84
TURN, FALLOFF, GAMMA = 2.0, 0.08, 2.2


def lab_to_xyz(lab):
    fy = (lab[:, 0] + 16.0) / 116.0
    f = np.stack([fy + lab[:, 1] / 500.0, fy, fy - lab[:, 2] / 200.0], axis=1)
    return np.where(f ** 3 > EPS, f ** 3, (116.0 * f - 16.0) / KAPPA) * WHITE


def xyz_to_lab(xyz):
    t = xyz / WHITE
    f = np.where(t > EPS, np.cbrt(t), (KAPPA * t + 16.0) / 116.0)
    return np.stack([116.0 * f[:, 1] - 16.0, 500.0 * (f[:, 0] - f[:, 1]), 200.0 * (f[:, 1] - f[:, 2])], axis=1)


def ciede2000(lab1, lab2):
    L1, a1, b1 = lab1.T
    L2, a2, b2 = lab2.T
    C1, C2 = np.hypot(a1, b1), np.hypot(a2, b2)
    Cm7 = ((C1 + C2) / 2.0) ** 7
    G = 0.5 * (1.0 - np.sqrt(Cm7 / (Cm7 + 25.0 ** 7)))
    a1p, a2p = (1.0 + G) * a1, (1.0 + G) * a2
    C1p, C2p = np.hypot(a1p, b1), np.hypot(a2p, b2)
    h1p = np.degrees(np.arctan2(b1, a1p)) % 360.0
    h2p = np.degrees(np.arctan2(b2, a2p)) % 360.0
    dLp, dCp = L2 - L1, C2p - C1p
    dh = h2p - h1p
    dh = np.where(dh > 180.0, dh - 360.0, np.where(dh < -180.0, dh + 360.0, dh))
    dh = np.where(C1p * C2p == 0.0, 0.0, dh)
    dHp = 2.0 * np.sqrt(C1p * C2p) * np.sin(np.radians(dh / 2.0))
    Lm, Cm = (L1 + L2) / 2.0, (C1p + C2p) / 2.0
    hsum = h1p + h2p
    hm = np.where(np.abs(h1p - h2p) > 180.0, np.where(hsum < 360.0, hsum + 360.0, hsum - 360.0), hsum) / 2.0
    hm = np.where(C1p * C2p == 0.0, hsum, hm)
    T = (1.0 - 0.17 * np.cos(np.radians(hm - 30.0)) + 0.24 * np.cos(np.radians(2.0 * hm))
         + 0.32 * np.cos(np.radians(3.0 * hm + 6.0)) - 0.20 * np.cos(np.radians(4.0 * hm - 63.0)))
    SL = 1.0 + 0.015 * (Lm - 50.0) ** 2 / np.sqrt(20.0 + (Lm - 50.0) ** 2)
    SC, SH = 1.0 + 0.045 * Cm, 1.0 + 0.015 * Cm * T
    RT = (-2.0 * np.sqrt(Cm ** 7 / (Cm ** 7 + 25.0 ** 7))
          * np.sin(np.radians(60.0 * np.exp(-(((hm - 275.0) / 25.0) ** 2)))))
    return np.sqrt((dLp / SL) ** 2 + (dCp / SC) ** 2 + (dHp / SH) ** 2 + RT * (dCp / SC) * (dHp / SH))


def centres():
    index = np.arange(len(LAB))
    x = CHART_LEFT + BORDER + (index % 6) * (PATCH + GAP) + PATCH / 2.0
    y = CHART_TOP + BORDER + (index // 6) * (PATCH + GAP) + PATCH / 2.0
    a = np.radians(TURN)
    cx, cy = WIDTH / 2.0, HEIGHT / 2.0
    return cx + np.cos(a) * (x - cx) - np.sin(a) * (y - cy), cy + np.sin(a) * (x - cx) + np.cos(a) * (y - cy)


def main():
    x, y = centres()
    cx, cy = WIDTH / 2.0, HEIGHT / 2.0
    light = 1.0 - FALLOFF * ((x - cx) ** 2 + (y - cy) ** 2) / (cx ** 2 + cy ** 2)
    camera = lab_to_xyz(LAB) @ CAMERA.T
    samples = np.rint(np.clip(camera * light[:, None], 0.0, 1.0) ** (1.0 / GAMMA) * 65535.0)
    linear = (samples / 65535.0) ** GAMMA / light[:, None]
    back = xyz_to_lab(linear @ np.linalg.inv(CAMERA).T)
    de = ciede2000(LAB, back)
    # Check of the CIEDE2000 code: the first pairs of Sharma, Wu and Dalal's test data.
    check = ciede2000(np.array([[50.0, 2.6772, -79.7751], [50.0, 3.1571, -77.2803]]),
                      np.array([[50.0, 0.0, -82.7485], [50.0, 0.0, -82.7485]]))
    assert np.allclose(check, [2.0425, 2.8615], atol=1e-4), check
    print("# The sample shot's patches: centre x y, 16-bit camera RGB there and the CIEDE2000 difference")
    print("# of the colour taken back. Made by make_sample_shot_reference.py.")
    for row in CAMERA:
        print("matrix %.4f %.4f %.4f" % tuple(row))
    for i in range(len(LAB)):
        print("patch %d %.2f %.2f %d %d %d %.4f" % (i + 1, x[i], y[i], samples[i, 0], samples[i, 1], samples[i, 2], de[i]))


if __name__ == "__main__":
    main()
