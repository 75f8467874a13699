#!/usr/bin/env python3
"""Writes the game's mesh files (resources/meshes/*.json): the shapes that the built-in box,
sphere, capsule and cylinder cannot make, in the format the renderer reads (flat lists of
positions, normals, colours and triangle indices; see platform/render/mesh_data.h).

Run it from anywhere after changing a shape below:

    python3 tools/meshes/make_meshes.py

Every mesh is in a unit size that the object's scale stretches, y up, facing -z (towards the
camera). Colours are light so that a renderer's colour tints them; parts that must keep their own
colour (a handle, a face) are separate meshes.
"""

import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "resources", "meshes")


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def norm(a):
    length = math.sqrt(dot(a, a))
    return tuple(x / length for x in a) if length > 1e-9 else (0.0, 1.0, 0.0)


class Mesh:
    def __init__(self):
        self.positions, self.normals, self.colors, self.indices = [], [], [], []

    def vertex(self, p, n, c):
        self.positions.append(p)
        self.normals.append(norm(n))
        self.colors.append(c)
        return len(self.positions) - 1

    def triangle(self, a, b, c):
        """Wound so that the face points along the vertices' normals."""
        pa, pb, pc = self.positions[a], self.positions[b], self.positions[c]
        face = cross(sub(pb, pa), sub(pc, pa))
        if dot(face, face) < 1e-14:
            return
        n = tuple(x + y + z for x, y, z in zip(self.normals[a], self.normals[b], self.normals[c]))
        if dot(face, n) < 0:
            b, c = c, b
        self.indices += [a, b, c]

    def grid(self, point, nu, nv, color, flip=False, u_range=(0.0, 1.0), v_range=(0.0, 1.0)):
        """A surface point(u, v); normals by finite differences, outward as du x dv (or the
        other way with flip)."""
        eps = 1e-4
        rows = []
        for i in range(nu + 1):
            u = u_range[0] + (u_range[1] - u_range[0]) * i / nu
            row = []
            for j in range(nv + 1):
                v = v_range[0] + (v_range[1] - v_range[0]) * j / nv
                p = point(u, v)
                du = sub(point(min(u + eps, 1.0), v), point(max(u - eps, 0.0), v))
                dv = sub(point(u, min(v + eps, 1.0)), point(u, max(v - eps, 0.0)))
                n = cross(du, dv)
                if flip:
                    n = tuple(-x for x in n)
                row.append(self.vertex(p, n, color(u, v) if callable(color) else color))
            rows.append(row)
        for i in range(nu):
            for j in range(nv):
                self.triangle(rows[i][j], rows[i + 1][j], rows[i + 1][j + 1])
                self.triangle(rows[i][j], rows[i + 1][j + 1], rows[i][j + 1])

    def revolve(self, profile, nu, nv, color, centre=(0, 0, 0)):
        """A surface of revolution about y: profile(t) gives (radius, height), t from 0 to 1."""
        def point(u, v):
            r, y = profile(v)
            a = 2 * math.pi * u
            return (centre[0] + r * math.cos(a), centre[1] + y, centre[2] + r * math.sin(a))
        # du x dv points inwards for a profile that rises; flip for outward normals.
        self.grid(point, nu, nv, color, flip=True)

    def tube(self, path, radius, nu, nv, color):
        """A round tube along path(t), t from 0 to 1."""
        def frame(t):
            a, b = path(max(t - 1e-3, 0.0)), path(min(t + 1e-3, 1.0))
            tangent = norm(sub(b, a))
            helper = (0, 0, 1) if abs(tangent[2]) < 0.9 else (1, 0, 0)
            side = norm(cross(tangent, helper))
            up = cross(side, tangent)
            return side, up

        def point(u, v):
            side, up = frame(v)
            a = 2 * math.pi * u
            c = path(v)
            return tuple(c[k] + radius * (math.cos(a) * side[k] + math.sin(a) * up[k])
                         for k in range(3))
        self.grid(point, nu, nv, color, flip=False)
        self._fix_outward(lambda p, v: path(v), nu, nv)

    def _fix_outward(self, centre_of, nu, nv):
        """Turns the last grid's normals outward from its centre line when they point in."""
        count = (nu + 1) * (nv + 1)
        first = len(self.positions) - count
        k = first + (nu // 2) * (nv + 1) + nv // 2
        v = (nv // 2) / nv
        if dot(self.normals[k], sub(self.positions[k], centre_of(None, v))) < 0:
            for i in range(first, len(self.positions)):
                self.normals[i] = tuple(-x for x in self.normals[i])

    def disc(self, centre, radius, normal, color, segments=24):
        n = norm(normal)
        helper = (1, 0, 0) if abs(n[0]) < 0.9 else (0, 1, 0)
        a = norm(cross(n, helper))
        b = cross(n, a)
        middle = self.vertex(centre, n, color)
        ring = [self.vertex(tuple(centre[k] + radius * (math.cos(t) * a[k] + math.sin(t) * b[k])
                                  for k in range(3)), n, color)
                for t in (2 * math.pi * i / segments for i in range(segments + 1))]
        for i in range(segments):
            self.triangle(middle, ring[i], ring[i + 1])

    def write(self, name):
        data = {
            "positions": [round(x, 5) for p in self.positions for x in p],
            "normals": [round(x, 4) for p in self.normals for x in p],
            "colors": [round(x, 3) for p in self.colors for x in p],
            "indices": self.indices,
        }
        with open(os.path.join(OUT, name + ".json"), "w") as out:
            json.dump(data, out, separators=(",", ":"))
            out.write("\n")


# --------------------------------------------------------------------------------------------
# The shapes.

# The umbrellas' colour schemes: gores alternate between the colour and white. None is red or
# blue, the colours of the marks, so that an umbrella is never taken for a mark.
UMBRELLAS = {"purple": (0.55, 0.22, 0.78), "teal": (0.0, 0.62, 0.62), "pink": (1.0, 0.45, 0.72)}


def umbrella_canopy(name, colour):
    """An open umbrella's canopy, upright: eight gores, the colour and white by turns, sagging a
    little between the ribs, rim at y = 0, diameter 1, 0.32 high, with its underside in a darker
    shade and a tip on top."""
    mesh = Mesh()
    gores = 8
    height = 0.32

    def point(u, v, inset=0.0):
        a = 2 * math.pi * u
        within = (u * gores) % 1.0
        sag = 1.0 - 0.07 * math.sin(math.pi * within) * v
        r = 0.5 * math.sin(v * math.pi / 2) * sag - inset
        y = height * math.cos(v * math.pi / 2) - 0.04 * math.sin(math.pi * within) * v ** 4
        return (r * math.cos(a), y, r * math.sin(a))

    for g in range(gores):
        shade = colour if g % 2 == 0 else (0.96, 0.96, 0.96)
        span = (g / gores, (g + 1) / gores)
        mesh.grid(point, 5, 8, shade, u_range=span)
        mesh.grid(lambda u, v: point(u, v, 0.004), 5, 8, tuple(0.5 * c for c in shade),
                  flip=True, u_range=span)
    # The tip above the apex.
    mesh.revolve(lambda t: (0.025 * (1 - t), height + 0.08 * t), 10, 2, (0.2, 0.2, 0.2))
    mesh.write(name)


def umbrella_handle():
    """The shaft from the canopy's apex down to a hooked handle: 1 long below the apex (y from
    0.32 down to -0.68), its own dark colours."""
    mesh = Mesh()
    mesh.tube(lambda t: (0.0, 0.32 - 0.88 * t, 0.0), 0.018, 10, 2, (0.25, 0.25, 0.27))

    def hook(t):
        a = math.pi * t
        return (0.09 - 0.09 * math.cos(a), -0.56 - 0.09 * math.sin(a) * 1.0, 0.0)
    # The grip: a straight piece then a half turn up.
    mesh.tube(lambda t: (0.0, -0.52 - 0.04 * t, 0.0), 0.032, 10, 2, (0.42, 0.22, 0.1))
    mesh.tube(hook, 0.032, 10, 14, (0.42, 0.22, 0.1))
    mesh.write("umbrella_handle")


def balloon():
    """A balloon: a teardrop, widest above its middle, diameter 1 and height 1 centred on the
    origin, with a knot below."""
    mesh = Mesh()

    def profile(t):
        a = math.pi * t
        r = 0.5 * math.sin(a) * (1.0 - 0.28 * (1 - t) ** 2)
        y = -0.5 * math.cos(a) * (1.0 + 0.08 * (1 - t))
        return r, y

    # A shine on the upper left, where the sun catches the skin.
    shine = norm((-0.5, 0.6, -0.65))

    def colour(u, v):
        r, y = profile(v)
        a = 2 * math.pi * u
        n = norm((math.cos(a) * r, y + 0.1, math.sin(a) * r))
        glow = max(0.0, dot(n, shine)) ** 12
        return tuple(0.9 + 0.6 * glow for _ in range(3))

    mesh.revolve(profile, 24, 18, colour)
    mesh.revolve(lambda t: (0.05 * math.sin(math.pi * (0.15 + 0.85 * t)) + 0.01,
                            -0.54 - 0.07 * (1 - t)), 10, 4, (0.85, 0.85, 0.85))
    mesh.write("balloon")


def shard():
    """A thin curved fragment: a triangle of a canopy or a balloon skin, both sides, 1 across."""
    mesh = Mesh()
    corners = [(-0.5, -0.4), (0.5, -0.35), (0.05, 0.5)]
    for side in (-1, 1):
        ids = [mesh.vertex((x, y, side * 0.02 + 0.05 * (x * x + y * y) * side), (0, 0, side),
                           (1.0, 1.0, 1.0)) for x, y in corners]
        mesh.triangle(*ids)
    mesh.write("shard")


def smile():
    """A smiling mouth: a curved tube 1 wide, lying in the xy plane."""
    mesh = Mesh()
    mesh.tube(lambda t: (0.5 * math.cos(math.pi * (1.1 + 0.8 * t)),
                         0.5 * math.sin(math.pi * (1.1 + 0.8 * t)) + 0.4, 0.0),
              0.09, 8, 12, (0.25, 0.08, 0.08))
    mesh.write("smile")


def sky():
    """A backdrop: a wide band from the horizon (y = 0) up to y = 1, x from -1 to 1, facing -z,
    pale at the horizon and deep blue at the top. Drawn unlit."""
    mesh = Mesh()
    bands = [(0.0, (0.85, 0.93, 0.98)), (0.25, (0.62, 0.82, 0.96)), (1.0, (0.25, 0.52, 0.86))]
    rows = []
    for y, colour in bands:
        rows.append((mesh.vertex((-1.0, y, 0.0), (0, 0, -1), colour),
                     mesh.vertex((1.0, y, 0.0), (0, 0, -1), colour)))
    for (a, b), (c, d) in zip(rows, rows[1:]):
        mesh.triangle(a, b, d)
        mesh.triangle(a, d, c)
    mesh.write("sky")


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, colour in UMBRELLAS.items():
        umbrella_canopy("umbrella_" + name, colour)
    for make in (umbrella_handle, balloon, shard, smile, sky):
        make()


if __name__ == "__main__":
    main()
