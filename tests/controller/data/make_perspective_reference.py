#!/usr/bin/python3
"""Where the waving target picture's layer draws its corners and its centre, computed with NumPy.

The layer (500 x 300 pixels, wave phase 0): each point (x, y) becomes the point of a plane in space
n = (2x/W - 1, 0.8 (2y/H - 1), 0.05 cos(5 (2x/W - 1)), 1); p = P M Rz n with Rz the turn by -40
degrees about the z axis, M the scale by 1.5 and the move by (0.2, 2.3, -4.5), and P the projection
with the columns (3,0,0,0), (0,3,0,0), (0,0,-15/9,-1), (0,0,-8,1); the point is drawn at
((p.x/p.w + 1)/2 W, (p.y/p.w + 1)/2 H). The layer then leans back by 40 degrees about the horizontal
axis through its centre, seen from 1024 pixels (the distance Qt Quick's Rotation projects from):
a point (x, y) relative to the centre goes to (x, y cos a) / (1 - y sin a / 1024).

Run from this folder: /usr/bin/python3 make_perspective_reference.py > perspective_reference.txt
"""
import numpy as np

W, H = 500.0, 300.0
TURN, LEAN, DISTANCE = np.radians(-40.0), np.radians(40.0), 1024.0

RZ = np.array([[np.cos(TURN), -np.sin(TURN), 0, 0], [np.sin(TURN), np.cos(TURN), 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])
M = np.array([[1.5, 0, 0, 0.2], [0, 1.5, 0, 2.3], [0, 0, 1.5, -4.5], [0, 0, 0, 1]])
P = np.array([[3, 0, 0, 0], [0, 3, 0, 0], [0, 0, -15.0 / 9.0, -1], [0, 0, -8, 1]], dtype=float).T


def drawn(x, y):
    u = 2 * x / W - 1
    p = P @ M @ RZ @ np.array([u, 0.8 * (2 * y / H - 1), 0.05 * np.cos(5 * u), 1.0])
    lx, ly = (p[0] / p[3] + 1) / 2 * W, (p[1] / p[3] + 1) / 2 * H
    rx, ry = lx - W / 2, ly - H / 2
    w = 1 - ry * np.sin(LEAN) / DISTANCE
    return W / 2 + rx / w, H / 2 + ry * np.cos(LEAN) / w


print("# Where the picture layer of the waving target picture (500 x 300, wave phase 0) draws its")
print("# corners and centre, relative to the layer's top left. Made by make_perspective_reference.py.")
for name, (x, y) in [("topLeft", (0, 0)), ("topRight", (W, 0)), ("bottomRight", (W, H)),
                     ("bottomLeft", (0, H)), ("centre", (W / 2, H / 2))]:
    dx, dy = drawn(x, y)
    print("%s %.2f %.2f" % (name, dx, dy))
