#!/usr/bin/env python3
"""Writes the level templates (resources/Levels/*.json), the level catalogue (resources/Levels.csv)
and the characters' and balls' animator controllers (resources/anim/*.json).

The files are data the game ships; this script is how they are made, so that the nine templates
stay consistent with each other and with the physics of the shots. Run it from the repository root
after changing a layout below, then run the match tests:

    python3 tools/levels/make_levels.py            # write the files
    python3 tools/levels/make_levels.py --report   # also print the drag each cell needs

World conventions: metres, y up, +z away from the shooter, +x to the right; gravity -11.8 and a
fixed step of 0.02 s. A launch force F applied over one step gives the ball the velocity F*dt/m, so
the ball's mass sets how long a drag a cell needs; the layouts below keep every cell within upward
drags of roughly 250 to 750 pixels on the 1080x1920 reference screen.
"""

import argparse
import json
import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RESOURCES = os.path.join(ROOT, "resources")

DT = 0.02
GRAVITY = 11.8
BALL_RADIUS = 0.11

# Where a kicking character stands: this far from the ball, at this angle from straight ahead.
# Its kick sweeps the foot along an arc of the same radius, wide enough to meet the ball whether
# the model faces 25 degrees left or right of the ball (the walking turns leave it either way).
KICK_RADIUS = 0.9
KICK_ANGLE = 25.0
FOOT_SWEEP = 55.0
FOOT_HEIGHT = BALL_RADIUS
FOOT_TRIGGER_RADIUS = 0.16

# How far to the right of the ball a kick level's camera stands (metres); it turns to the middle of
# the way to the board. To the right, so that the user's character, who waits on the left, stays
# clear of the board on the screen.
KICK_CAMERA_SIDE = 0.6

# Where the characters' bodies sit on their models; the poses move them about it.
BODY_Y = 0.85

# The colour of the side to play on the turn displays.
TURN_YELLOW = "#ffeb04"

# The throw shooter holds the ball at its holding point plus this offset.
HOLD_OFFSET = (0.0817, 0.061, 0.0)

# Sounds (resources/sounds, made by tools/sounds/make_sounds.py), played through the sound manager
# of the boot scene: the marks sound as they appear, the referee's object answers the result, a
# kicked ball sounds when the foot's trigger meets it and the throw clip carries an event at the
# moment the ball leaves the hand.
HIT_VIBRATION = "Light"


def sound_on_enable(sfx, vibration=""):
    fields = {"sfx": sfx}
    if vibration:
        fields["vibration"] = vibration
    return comp("SoundOnEnable", **fields)


def match_sounds():
    return comp("MatchSounds", music="music", musicDelay=0.5)


# --------------------------------------------------------------------------------------------
# Layouts. x0/z0: the ball; board: distance, height of the bottom row's centre, pitch between
# cells and cell size; mass of the ball; waiting spots of the two characters.

FOOTBALL = [
    dict(name="Football1", ball=(0.0, 0.0), distance=7.0, bottom=0.9, pitch=1.0, cell=0.8,
         mass=5.0, wait_user=(-1.0, 0.5), wait_enemy=(1.0, 0.5),
         camera=(0.0, 2.8, -6.0), pitch_down=13.0, fov=45.0, field="green", pane="cyan"),
    dict(name="Football2", ball=(0.4, 0.0), distance=8.5, bottom=1.2, pitch=1.1, cell=0.85,
         mass=5.5, wait_user=(-0.6, 1.0), wait_enemy=(1.5, 0.6),
         camera=(0.4, 3.0, -6.5), pitch_down=14.0, fov=45.0, field="#3a8f3a", pane="#8fd8ff"),
    dict(name="Football3", ball=(-0.3, 0.0), distance=6.0, bottom=0.65, pitch=0.9, cell=0.72,
         mass=4.5, wait_user=(-1.2, 0.3), wait_enemy=(0.7, 0.9),
         camera=(-0.3, 2.6, -5.5), pitch_down=12.0, fov=45.0, field="#4caf50", pane="#b0e0ff"),
]

SOCCER = [
    dict(name="Soccer1", ball=(0.0, 0.0), distance=8.0, bottom=0.6, pitch=0.8, cell=0.65,
         mass=5.0, wait_user=(-1.0, 0.6), wait_enemy=(1.0, 0.6),
         camera=(0.0, 2.8, -6.0), pitch_down=13.0, fov=45.0, field="#2e7d32", pane="white"),
    dict(name="Soccer2", ball=(-0.5, 0.0), distance=10.0, bottom=0.8, pitch=0.9, cell=0.72,
         mass=5.5, wait_user=(-1.5, 0.8), wait_enemy=(0.5, 1.2),
         camera=(-0.5, 3.0, -6.5), pitch_down=13.0, fov=45.0, field="#388e3c", pane="#e0f0ff"),
    dict(name="Soccer3", ball=(0.3, 0.0), distance=7.0, bottom=0.6, pitch=0.75, cell=0.6,
         mass=4.5, wait_user=(-0.6, 0.4), wait_enemy=(1.3, 0.9),
         camera=(0.3, 2.6, -5.5), pitch_down=12.0, fov=45.0, field="#43a047", pane="#fff8e0"),
]

THROW = [
    dict(name="Throw1", user=(-0.6, 0.0), enemy=(0.6, 0.0), hold=(0.3, 1.3, 0.25),
         distance=6.0, bottom=0.8, pitch=0.8, cell=0.6, mass=5.0,
         camera=(0.0, 3.2, -5.0), pitch_down=16.0, fov=45.0, field="#7cb342", balloon="red"),
    dict(name="Throw2", user=(-0.8, 0.0), enemy=(0.7, 0.2), hold=(0.3, 1.35, 0.25),
         distance=7.5, bottom=1.2, pitch=0.9, cell=0.68, mass=5.5,
         camera=(0.0, 3.3, -5.3), pitch_down=15.0, fov=45.0, field="#8bc34a", balloon="magenta"),
    dict(name="Throw3", user=(-0.5, 0.1), enemy=(0.6, -0.1), hold=(0.3, 1.25, 0.25),
         distance=5.0, bottom=0.7, pitch=0.7, cell=0.52, mass=4.5,
         camera=(0.0, 3.0, -4.8), pitch_down=16.0, fov=45.0, field="#9ccc65", balloon="#ff7043"),
]

# Level order of the catalogue: the variants take turns.
CATALOGUE = ["Football1", "Soccer1", "Throw1", "Football2", "Soccer2", "Throw2", "Football3",
             "Soccer3", "Throw3"]


# --------------------------------------------------------------------------------------------
# Shot physics, as the shooters apply it (for the report and the layout checks).

def launch_velocity(variant, dx, dy, mass):
    if variant == "football":
        force = (3 * dx, 3 * dy, 3 * dy)
    elif variant == "soccer":
        k = 2.0 if dy > 130 else 3.5
        force = (3 * dx, 3 * (dy - 15), 3 * k * dy)
    else:
        k = 3.0 if dy > 110 else 5.0
        force = (3 * (dx - 3), 3 * (dy - 40), 3 * k * dy)
    return tuple(f * DT / mass for f in force)


def drag_for(variant, mass, start, target):
    """The drag (dx, dy) in pixels whose flight passes through `target`, or None."""
    distance = target[2] - start[2]

    def height(dy):
        _, vy, vz = launch_velocity(variant, 0, dy, mass)
        t = distance / vz
        return start[1] + vy * t - 0.5 * GRAVITY * t * t, t

    lo, hi = 160.0, 3000.0
    if (height(lo)[0] - target[1]) * (height(hi)[0] - target[1]) > 0:
        return None
    for _ in range(80):
        mid = (lo + hi) / 2
        if (height(lo)[0] - target[1]) * (height(mid)[0] - target[1]) <= 0:
            hi = mid
        else:
            lo = mid
    dy = (lo + hi) / 2
    t = height(dy)[1]
    dx = (target[0] - start[0]) * mass / (3 * DT * t)
    if variant == "throw":
        dx += 3
    return dx, dy


# --------------------------------------------------------------------------------------------
# Small builders.

class Level:
    def __init__(self, name):
        self.name = name
        self.objects = []
        self.by_path = {}

    def add(self, name, parent=None, tag=None, active=True, position=None, rotation=None,
            scale=None, components=()):
        obj = {"name": name}
        path = name if parent is None else parent + "/" + name
        if path in self.by_path:
            raise ValueError("duplicate path " + path)
        if parent is not None:
            obj["parent"] = parent
        if tag:
            obj["tag"] = tag
        if not active:
            obj["active"] = False
        transform = {}
        if position is not None:
            transform["position"] = [round(v, 4) for v in position]
        if rotation is not None:
            transform["rotation"] = [round(v, 4) for v in rotation]
        if scale is not None:
            transform["scale"] = [round(v, 4) for v in scale]
        if transform:
            obj["transform"] = transform
        if components:
            obj["components"] = list(components)
        self.objects.append(obj)
        self.by_path[path] = obj
        return path

    def set_components(self, path, components):
        self.by_path[path]["components"] = list(components)

    def append_component(self, path, component):
        """Components that refer to objects made later are added once those exist."""
        self.by_path[path].setdefault("components", []).append(component)

    def write(self, folder):
        with open(os.path.join(folder, self.name + ".json"), "w") as out:
            out.write('{"objects": [\n')
            for i, obj in enumerate(self.objects):
                out.write("  " + json.dumps(obj, separators=(", ", ": ")))
                out.write(",\n" if i + 1 < len(self.objects) else "\n")
            out.write("]}\n")


def comp(type_name, enabled=True, **fields):
    c = {"type": type_name}
    if not enabled:
        c["enabled"] = False
    if fields:
        c["fields"] = fields
    return c


def mesh(shape, color, file=None, unlit=False):
    """A built-in shape, or a mesh file of tools/meshes/make_meshes.py drawn in place of it."""
    fields = dict(shape=shape, color=color)
    if file:
        fields["mesh"] = file
    if unlit:
        fields["unlit"] = True
    return comp("MeshRenderer", **fields)


def shadow(radius, opacity=0.4, fade=4.0):
    return comp("BlobShadow", radius=radius, opacity=opacity, fadeHeight=fade)


def box(size, trigger=False, center=None):
    fields = {"size": list(size)}
    if trigger:
        fields["isTrigger"] = True
    if center:
        fields["center"] = list(center)
    return comp("BoxCollider", **fields)


def kinematic():
    return comp("Rigidbody", isKinematic=True, useGravity=False)


def ref(obj, component):
    return {"object": obj, "component": component}


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


# --------------------------------------------------------------------------------------------
# Pieces shared by the variants.

def camera_pose(layout):
    """The camera's position and its pitch and yaw (degrees). A kick level's camera stands a little
    to the side of the ball and turns back to the board: from straight behind, the ball's arc is
    a vertical line whose shape cannot be read."""
    x, y, z = layout["camera"]
    side = layout.get("camera_side", 0.0)
    if side == 0.0:
        return (x, y, z), layout["pitch_down"], 0.0
    look_x, look_z = layout["look_at"]
    x += side
    return (x, y, z), layout["pitch_down"], math.degrees(math.atan2(look_x - x, look_z - z))


def add_camera(level, root, layout):
    position, pitch, yaw = camera_pose(layout)
    level.add("Main Camera", root, tag="MainCamera", position=position,
              rotation=(pitch, yaw, 0),
              components=[comp("Camera", fieldOfView=layout["fov"], backgroundColor="#87ceeb")])


def add_ground(level, root, layout):
    # The top of the ground is y = 0. A plane of 10 x 10 stretched to 40 x 60.
    level.add("Field", root, tag="Field", position=(0, 0, 10), scale=(4, 1, 6),
              components=[mesh("Plane", layout["field"]), box((10, 1, 10), center=(0, -0.5, 0))])
    add_scenery(level, root)


def add_scenery(level, root):
    """What only shows: the sun, the sky behind the field and the mown stripes of the grass."""
    level.add("Sun", root, rotation=(50, 30, 0), components=[
        comp("Light", color="#fff6e8", ambient=0.5)])
    level.add("Sky", root, position=(0, -2, 45), scale=(160, 70, 1),
              components=[mesh("Quad", "white", file="sky", unlit=True)])
    scenery = level.add("Grass", root)
    for i in range(12):
        if i % 2 == 0:
            level.add("Stripe%d" % i, scenery, position=(0, 0.004, -6 + 2.5 * i),
                      scale=(4, 1, 0.125), components=[mesh("Plane", "#ffffff14")])


def add_pitch_lines(level, root, board_x, board_z, ball_z):
    """White lines on the grass: the goal line under the board, the goal area and the spot."""
    def stripe(name, x, z, sx, sz):
        level.add(name, root, position=(x, 0.008, z), scale=(sx, 0.005, sz),
                  components=[mesh("Box", "#f4f4f4")])
    lines = level.add("PitchLines", root)
    for name, x, z, sx, sz in (("GoalLine", board_x, board_z, 16, 0.08),
                               ("AreaFront", board_x, board_z - 2.5, 7, 0.08),
                               ("AreaLeft", board_x - 3.5, board_z - 1.25, 0.08, 2.5),
                               ("AreaRight", board_x + 3.5, board_z - 1.25, 0.08, 2.5),
                               ("BoxFront", board_x, ball_z + 1.6, 12, 0.08),
                               ("BoxLeft", board_x - 6, (ball_z + 1.6 + board_z) / 2, 0.08,
                                board_z - ball_z - 1.6),
                               ("BoxRight", board_x + 6, (ball_z + 1.6 + board_z) / 2, 0.08,
                                board_z - ball_z - 1.6)):
        stripe(name, x, z, sx, sz)


def board_cells(layout):
    """Cell centres relative to the board, row by row from the top row; cell 0 is top left."""
    cells = []
    for row in range(3):
        y = layout["bottom"] + (2 - row) * layout["pitch"]
        for col in range(3):
            x = (col - 1) * layout["pitch"]
            cells.append((x, y))
    return cells


def add_lines(level, board, layout):
    """The eight highlights, in line order, just in front of the cells; hidden."""
    p, mid = layout["pitch"], layout["bottom"] + layout["pitch"]
    long_side = 3 * p
    paths = []
    z = -0.25
    for row in range(3):
        paths.append(level.add("Line%d" % len(paths), board, active=False,
                               position=(0, layout["bottom"] + (2 - row) * p, z),
                               scale=(long_side, 0.09, 0.05), components=[mesh("Box", "yellow"), comp("SweepIn")]))
    for col in range(3):
        paths.append(level.add("Line%d" % len(paths), board, active=False,
                               position=((col - 1) * p, mid, z),
                               scale=(0.09, long_side, 0.05), components=[mesh("Box", "yellow"), comp("SweepIn")]))
    diagonal = long_side * math.sqrt(2)
    paths.append(level.add("Line6", board, active=False, position=(0, mid, z),
                           rotation=(0, 0, -45), scale=(diagonal, 0.09, 0.05),
                           components=[mesh("Box", "yellow"), comp("SweepIn")]))
    paths.append(level.add("Line7", board, active=False, position=(0, mid, z),
                           rotation=(0, 0, 45), scale=(diagonal, 0.09, 0.05),
                           components=[mesh("Box", "yellow"), comp("SweepIn")]))
    return paths


def add_marks(level, cell, size, sfx):
    """The cross and nought of a cell, hidden, each sounding `sfx` as it appears; returns their
    paths."""
    x = level.add("X", cell, active=False, position=(0, 0, -0.08),
                  components=[comp("PopIn"), sound_on_enable(sfx, HIT_VIBRATION)])
    for i, angle in enumerate((45, -45)):
        level.add("Bar%d" % i, x, rotation=(0, 0, angle), scale=(size * 0.9, size * 0.16, 0.06),
                  components=[mesh("Box", "red")])
    o = level.add("O", cell, active=False, position=(0, 0, -0.08),
                  components=[comp("PopIn"), sound_on_enable(sfx, HIT_VIBRATION)])
    level.add("Ring", o, rotation=(90, 0, 0), scale=(size * 0.8, 0.03, size * 0.8),
              components=[mesh("Cylinder", "blue")])
    level.add("Hole", o, position=(0, 0, -0.035), rotation=(90, 0, 0),
              scale=(size * 0.45, 0.03, size * 0.45), components=[mesh("Cylinder", "white")])
    return x, o


def add_panels(level, root, enemy_colour="white"):
    """The canvas with the two sides' images, the result panels and the UIManager. The kick
    variants' turn display only shows and hides the opponent's image, so there it is lit."""
    canvas = level.add("Canvas", root, components=[
        comp("RectTransform"), comp("Canvas", sortOrder=1)])
    img_player = level.add("ImgPlayer", canvas, components=[
        comp("RectTransform", anchorMin=[0, 1], anchorMax=[0, 1], pivot=[0, 1],
             anchoredPosition=[40, -40], sizeDelta=[160, 160]),
        comp("Image", color="white", raycastTarget=False)])
    level.add("Label", img_player, components=[
        comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
        comp("Text", text="You", fontSize=48, alignment="MiddleCenter", bold=True,
             raycastTarget=False)])
    img_enemy = level.add("ImgEnemy", canvas, components=[
        comp("RectTransform", anchorMin=[1, 1], anchorMax=[1, 1], pivot=[1, 1],
             anchoredPosition=[-40, -40], sizeDelta=[160, 160]),
        comp("Image", color=enemy_colour, raycastTarget=False)])
    level.add("Label", img_enemy, components=[
        comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
        comp("Text", text="Rival", fontSize=44, alignment="MiddleCenter", bold=True,
             raycastTarget=False)])
    ui = level.add("Results", canvas, components=[
        comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])])
    panels = {}
    for field, title, colour, buttons in (
            ("panelWin", "You win!", "#1b5e20e0", [("NextLevel", "Next level")]),
            ("panelFail", "You lose", "#b71c1ce0", [("Replay", "Replay")]),
            ("panelDraw", "Draw", "#37474fe0", [("Replay", "Replay")])):
        # Low on the screen, so that the board and the characters' celebration stay in sight.
        panel = level.add(field[0].upper() + field[1:], ui, active=False, components=[
            comp("RectTransform", anchorMin=[0.5, 0], anchorMax=[0.5, 0], pivot=[0.5, 0],
                 anchoredPosition=[0, 50], sizeDelta=[900, 420]),
            comp("Image", color=colour), comp("PopIn", duration=0.3)])
        level.add("Title", panel, components=[
            comp("RectTransform", anchoredPosition=[0, 100], sizeDelta=[820, 140]),
            comp("Text", text=title, fontSize=100, alignment="MiddleCenter", bold=True,
                 color="white", raycastTarget=False)])
        for i, (operation, label) in enumerate(buttons):
            button = level.add(operation + "Button", panel, components=[
                comp("RectTransform", anchoredPosition=[0, -90 - 170 * i], sizeDelta=[520, 150]),
                comp("Image", color="#ffc107"),
                comp("SoundEvents", sfx="click"),
                comp("Button", targetGraphic=panel + "/" + operation + "Button",
                     clickTargets=[ref(panel + "/" + operation + "Button", "SoundEvents"),
                                   ref(root + "/Canvas/Results", "UIManager")],
                     clickOperations=["Play", operation])])
            level.add("Label", button, components=[
                comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
                comp("Text", text=label, fontSize=64, alignment="MiddleCenter", bold=True,
                     raycastTarget=False)])
        panels[field] = panel
    # The UIManager sits on the panels' holder.
    level.append_component(ui, comp("UIManager", **panels))
    return img_player, img_enemy


def add_feedback(level, root, ball):
    """The word on a miss and the first-play hint (its label and a gloved hand that draws the
    drag from the user's ball)."""
    canvas = root + "/Canvas"
    feedback = level.add("Feedback", canvas, components=[
        comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])])
    miss = level.add("MissLabel", feedback, components=[
        comp("RectTransform", anchorMin=[0.5, 0], anchorMax=[0.5, 0],
             anchoredPosition=[0, 230], sizeDelta=[1000, 120]),
        comp("Text", text="Missed \u2014 the turn passes", fontSize=64,
             alignment="MiddleCenter", bold=True, color="white", raycastTarget=False)])
    level.append_component(feedback, comp("MatchFeedback", missLabel=ref(miss, "Text")))
    label = level.add("HintLabel", canvas, components=[
        comp("RectTransform", anchorMin=[0.5, 0], anchorMax=[0.5, 0],
             anchoredPosition=[0, 150], sizeDelta=[1000, 120]),
        comp("Text", text="Drag up from the ball", fontSize=68, alignment="MiddleCenter",
             bold=True, color="white", raycastTarget=False)])
    hint = level.add("Hint", root)
    hand = level.add("Hand", hint, position=add(ball, (0.08, 0.33, -0.15)), scale=(2, 2, 2))
    glove = "#fafafa"
    level.add("Palm", hand, position=(0, 0.12, 0), scale=(0.15, 0.17, 0.08),
              components=[mesh("Sphere", glove)])
    level.add("Finger", hand, position=(0, -0.03, 0), scale=(0.05, 0.07, 0.05),
              components=[mesh("Capsule", glove)])
    level.add("Thumb", hand, position=(-0.07, 0.07, -0.01), rotation=(0, 0, -40),
              scale=(0.045, 0.05, 0.045), components=[mesh("Capsule", glove)])
    level.add("Cuff", hand, position=(0, 0.23, 0), scale=(0.13, 0.03, 0.08),
              components=[mesh("Cylinder", "#90caf9")])
    level.set_components(hint, [comp("DragHint", label=label, hand=hand,
                                     stroke=[0, 0.45, 1.0], strokeSeconds=1.4)])


def add_preview(level, root, type_name, share):
    """The dotted arc the shooter draws while the ball is dragged. `share` is how much of the
    flight back to the launch height it may cover, in per cent: enough to reach the board (throws
    come down to the board from above) and the ground, where it ends."""
    preview = level.add("Trajectory", root, components=[
        comp("LineRenderer", width=0.05, color="white", dotted=True)])
    level.append_component(preview, comp(type_name, _lineRenderer=preview, _lineSegmentCount=30,
                                         _showPrecentage=share))


def add_emoji(level, parent, name, position, colour):
    emoji = level.add(name, parent, active=False, position=position, scale=(0.45, 0.45, 0.45),
                      components=[mesh("Sphere", "yellow"),
                                  comp("RotateArbitrary", speed=[0, 90, 0])])
    for i, x in enumerate((-0.18, 0.18)):
        level.add("Eye%d" % i, emoji, position=(x, 0.12, -0.42), scale=(0.12, 0.16, 0.08),
                  components=[mesh("Sphere", "black")])
    level.add("Mouth", emoji, position=(0, -0.2, -0.42), rotation=(0, 0, 0),
              scale=(0.4, 0.07, 0.08), components=[mesh("Box", colour)])
    return emoji


def add_removal_volumes(level, root, layout, tag, board_z):
    """Where a kicked ball that got past the board, or rolled short, is removed; and the net
    (tagged "Goal") that a ball sticks to."""
    level.add("BackVolume", root, tag=tag, position=(0, 5, board_z + 2.6),
              components=[box((30, 12, 0.8), trigger=True)])
    level.add("FloorVolume", root, tag=tag, position=(0, 0.12, (3 + board_z + 2.2) / 2),
              components=[box((30, 0.24, board_z - 0.8), trigger=True)])
    level.add("Net", root, tag="Goal", position=(0, 5, board_z + 3.2), scale=(30, 12, 0.2),
              components=[box((1, 1, 1))])


# --------------------------------------------------------------------------------------------
# Kick variants.

def add_goal_frame(level, board, layout):
    """Two posts and a crossbar round the board, and a net behind it; none of it is solid."""
    pitch = layout["pitch"]
    half_width = 1.5 * pitch + 0.15
    top = layout["bottom"] + 2.5 * pitch
    for side in (-1, 1):
        level.add("Post%d" % (0 if side < 0 else 1), board,
                  position=(side * half_width, top / 2, 0.2), scale=(0.1, top / 2, 0.1),
                  components=[mesh("Cylinder", "white")])
    level.add("Crossbar", board, position=(0, top, 0.2), rotation=(0, 0, 90),
              scale=(0.1, half_width + 0.05, 0.1), components=[mesh("Cylinder", "white")])
    net = "#ffffff30"
    level.add("NetBack", board, position=(0, top / 2, 1.4), scale=(2 * half_width, top, 0.02),
              components=[mesh("Box", net)])
    level.add("NetRoof", board, position=(0, top, 0.8), scale=(2 * half_width, 0.02, 1.2),
              components=[mesh("Box", net)])
    for side in (-1, 1):
        level.add("NetSide%d" % (0 if side < 0 else 1), board,
                  position=(side * half_width, top / 2, 0.8), scale=(0.02, top, 1.2),
                  components=[mesh("Box", net)])


# The canopies' colours (tools/meshes/make_meshes.py), for the shards they burst into.
UMBRELLA_COLOURS = {"purple": "#8c38c7", "teal": "#009e9e", "pink": "#ff73b8"}


def umbrella_mesh(layout, cell):
    return "umbrella_" + umbrella_scheme(layout, cell)


def umbrella_scheme(layout, cell):
    """Each kick level has umbrellas of two colour schemes, by turns along the cells."""
    schemes = {"Football1": ("purple", "teal"), "Football2": ("teal", "pink"),
               "Football3": ("pink", "purple"), "Soccer1": ("teal", "purple"),
               "Soccer2": ("pink", "teal"), "Soccer3": ("purple", "pink")}
    pair = schemes.get(layout["name"], ("purple", "teal"))
    return pair[cell % 2]


def kick_spots(ball):
    a = math.radians(KICK_ANGLE)
    bx, bz = ball
    user = (bx - KICK_RADIUS * math.sin(a), 0.0, bz - KICK_RADIUS * math.cos(a))
    enemy = (bx + KICK_RADIUS * math.sin(a), 0.0, bz - KICK_RADIUS * math.cos(a))
    return user, enemy


SKIN = "#f1c27d"
SHORTS = "#263238"

# The limbs of a character, under its Body: (path, shoulder or hip position relative to the body).
ARMS = (("ArmL", (-0.22, 0.42, 0)), ("ArmR", (0.22, 0.42, 0)))
LEGS = (("LegL", (-0.1, -0.1, 0)), ("LegR", (0.1, -0.1, 0)))
LIMBS = tuple("Body/" + name for name, _ in ARMS + LEGS)


def add_figure(level, model, colour, arms=ARMS):
    """A character's visible body under its model: a torso in the side's colour with a head, a
    cap and a face, arms and legs on pivots at the shoulders and hips that the animations turn.
    The body pivot sits at BODY_Y; the shoes reach the ground."""
    body = level.add("Body", model, position=(0, BODY_Y, 0))
    level.add("Torso", body, position=(0, 0.2, 0), scale=(0.36, 0.3, 0.26),
              components=[mesh("Capsule", colour)])
    level.add("Hips", body, position=(0, -0.04, 0), scale=(0.3, 0.1, 0.22),
              components=[mesh("Capsule", SHORTS)])
    head = level.add("Head", body, position=(0, 0.7, 0), scale=(0.34, 0.34, 0.34),
                     components=[mesh("Sphere", SKIN)])
    level.add("Cap", head, position=(0, 0.2, -0.02), scale=(1.06, 0.7, 1.06),
              components=[mesh("Sphere", colour)])
    level.add("Brim", head, position=(0, 0.3, 0.42), scale=(0.8, 0.05, 0.5),
              components=[mesh("Cylinder", colour)])
    for i, x in enumerate((-0.17, 0.17)):
        level.add("Eye%d" % i, head, position=(x, 0.04, 0.44), scale=(0.13, 0.17, 0.1),
                  components=[mesh("Sphere", "#1a1a1a")])
    level.add("Nose", head, position=(0, -0.06, 0.49), scale=(0.1, 0.1, 0.1),
              components=[mesh("Sphere", "#e8ad6a")])
    level.add("Mouth", head, position=(0, -0.25, 0.45), scale=(0.34, 0.2, 0.2),
              components=[mesh("Box", "#5d1a1a", file="smile")])
    for name, at in arms:
        arm = level.add(name, body, position=at)
        level.add("Sleeve", arm, position=(0, -0.1, 0), scale=(0.12, 0.1, 0.12),
                  components=[mesh("Capsule", colour)])
        level.add("Arm", arm, position=(0, -0.28, 0), scale=(0.09, 0.17, 0.09),
                  components=[mesh("Capsule", SKIN)])
    for name, at in LEGS:
        leg = level.add(name, body, position=at)
        level.add("Leg", leg, position=(0, -0.33, 0), scale=(0.12, 0.31, 0.12),
                  components=[mesh("Capsule", SKIN)])
        level.add("Sock", leg, position=(0, -0.55, 0), scale=(0.125, 0.1, 0.125),
                  components=[mesh("Cylinder", "white")])
        level.add("Shoe", leg, position=(0, -0.68, 0.05), scale=(0.14, 0.09, 0.24),
                  components=[mesh("Sphere", "#212121")])
    return body


def add_character(level, root, name, model_name, position, yaw, colour, foot, controller,
                  controller_type, character_type, fields, kick_foot_tag):
    character = level.add(name, root, position=position, components=[
        comp("CapsuleCollider", isTrigger=True, radius=0.2, height=1.8, center=[0, 0.9, 0]),
        shadow(0.42)])
    model = level.add(model_name, character, rotation=(0, yaw, 0), components=[
        comp("Animator", controller=controller),
        comp(controller_type)])
    add_figure(level, model, colour)
    # The feet that the kick moves: the kicking one's trigger volume meets the ball. They are
    # not drawn; the legs show the kick.
    for side, x in (("FootL", -0.12), ("FootR", 0.12)):
        foot_components = []
        tag = None
        if side == foot:
            tag = kick_foot_tag
            foot_components.append(comp("SphereCollider", isTrigger=True,
                                        radius=FOOT_TRIGGER_RADIUS / 0.16))
        level.add(side, model, tag=tag, position=(x, FOOT_HEIGHT, 0), scale=(0.16, 0.16, 0.16),
                  components=foot_components)
    fields = dict(fields)
    fields["characterAnim"] = model
    level.append_component(root + "/" + name, comp(character_type, **fields))
    return character, model


def add_spot(level, root, name, tag, position):
    """A spot marker: its position is where a character walks to, its trigger volume (on a
    kinematic body, so that the characters' bodiless colliders meet it) tells the character it
    has arrived."""
    spot = level.add(name, root, tag=tag, position=position, components=[
        kinematic(), box((0.4, 1.0, 0.4), trigger=True, center=(0, 0.5, 0))])
    return spot


def kick_layout(layout):
    """A kick layout with its camera placed to the side of the ball."""
    return dict(layout, camera_side=KICK_CAMERA_SIDE,
                look_at=(layout["ball"][0], layout["ball"][1] + layout["distance"] / 2))


def kick_level(layout, football):
    variant = "football" if football else "soccer"
    level = Level(layout["name"])
    root = level.add(layout["name"], components=[comp("Level")])
    add_camera(level, root, layout)
    add_ground(level, root, layout)

    bx, bz = layout["ball"]
    board_z = bz + layout["distance"]
    board = level.add("Board", root, position=(bx, 0, board_z))
    cells, object_o, object_x = [], [], []
    size = layout["cell"]
    for i, (x, y) in enumerate(board_cells(layout)):
        cell = level.add("Cell%d" % i, board, position=(x, y, 0))
        # An open umbrella, tipped a little towards the shooter; hidden when hit, when its
        # canopy bursts into the falling shards.
        pane = level.add("Pane", cell, position=(0, size * 0.05, 0), rotation=(-12, 0, 0))
        level.add("Canopy", pane, scale=(size * 1.08, size * 1.15, size * 1.08),
                  components=[mesh("Box", "white", file=umbrella_mesh(layout, i))])
        level.add("Handle", pane, scale=(size, size, size),
                  components=[mesh("Cylinder", "white", file="umbrella_handle")])
        glass = level.add("Glass", cell, active=False,
                          components=[sound_on_enable("glass_break")])
        for s, (sx, sy) in enumerate(((-1, 1), (1, 1), (-1, -1), (1, -1))):
            level.add("Shard%d" % s, glass, position=(sx * size * 0.36, sy * size * 0.36, 0.05),
                      rotation=(0, 0, 20 * s), scale=(size * 0.22, size * 0.22, 0.03),
                      components=[mesh("Box", UMBRELLA_COLOURS[umbrella_scheme(layout, i)],
                                       file="shard"),
                                  comp("Rigidbody", mass=0.05), box((1, 1, 1)), comp("Glass")])
        x_mark, o_mark = add_marks(level, cell, size, "cell_hit")
        level.set_components(cell, [
            box((size, size, 0.3), trigger=True),
            comp("Umbrella", squareXObject=x_mark, squareOObject=o_mark, glass=glass,
                 notWalkable=pane, timeOff=2.0)])
        cells.append(cell)
        object_o.append(level.add("ObjectO%d" % i, board, active=False, position=(x, y, -0.45),
                                  scale=(0.2, 0.2, 0.2), components=[mesh("Sphere", "blue")]))
        object_x.append(level.add("ObjectX%d" % i, board, active=False, position=(x, y, -0.45),
                                  scale=(0.2, 0.2, 0.2), components=[mesh("Sphere", "red")]))
    lines = add_lines(level, board, layout)
    pitch = layout["pitch"]
    level.add("TickGoal", board, tag="TickGoal", position=(0, layout["bottom"] + pitch, 0.45),
              components=[box((3 * pitch + 1.0, 3 * pitch + 1.0, 0.3), trigger=True)])
    add_goal_frame(level, board, layout)
    add_pitch_lines(level, root, bx, board_z, bz)
    add_removal_volumes(level, root, layout, "CheckBall" if football else "Field", board_z)

    # The ball and its source.
    spawner = level.add("Spawner", root, components=[])
    spot = level.add("BallSpot", spawner, position=(bx, BALL_RADIUS, bz))
    holder = level.add("Templates", root, active=False)
    ball_components = [
        comp("Rigidbody", mass=layout["mass"]),
        comp("SphereCollider", radius=0.5),
        mesh("Sphere", "white"),
        comp("Animator", controller="Ball" if football else "SoccerBall"),
        comp("Stick", StuckObject="Goal"),
        comp("SoundOnTrigger", sfx="kick", tags=["FootLeft", "FootRight"]),
        comp("DragAndShoot", distance1=[0.0] * 9) if football else comp("DragBallSoccer"),
    ]
    ball = level.add("Ball", holder, tag="Ball", scale=(2 * BALL_RADIUS,) * 3,
                     components=ball_components + [shadow(0.14, 0.5)])
    level.add("Stripe", ball, scale=(1.02, 0.25, 1.02), components=[mesh("Sphere", "black")])
    level.set_components(spawner, [comp("Spawner", SpawnPlaceholder=spot, spawnObject=ball)])

    # The two characters and their spots.
    user_kick, enemy_kick = kick_spots(layout["ball"])
    user_wait = (layout["wait_user"][0], 0.0, layout["wait_user"][1])
    enemy_wait = (layout["wait_enemy"][0], 0.0, layout["wait_enemy"][1])
    pos_player = add_spot(level, root, "PosPlayer", "PosPlayer", user_kick)
    pos_player_start = add_spot(level, root, "PosPlayerStart", "PosPlayerBack", user_wait)
    pos_enemy = add_spot(level, root, "PosEnemy", "PosPlayer", enemy_kick)
    pos_enemy_start = add_spot(level, root, "PosEnemyStart", "PosPlayerBack", enemy_wait)
    if football:
        names = ("man_football_Player", "man_football", "manEnemy_football", "man_football1")
        types = ("CharacterManFootball", "CharacterManEnemyFootball")
    else:
        names = ("man_soccer", "Armature.001", "man_Enemy_soccer", "Armature.001_enemy")
        types = ("CharacterPlayerSoccer", "CharacterEnemySoccer")
    user, user_model = add_character(
        level, root, names[0], names[1], user_kick, KICK_ANGLE, "#1e88e5", "FootL",
        "KickerPlayer", "AnimController", types[0],
        {"posPlayer": pos_player, "posPlayerStart": pos_player_start}, "FootLeft")
    # The opponent starts at its waiting spot and is put at its kicking spot before play.
    enemy, enemy_model = add_character(
        level, root, names[2], names[3], enemy_wait, -KICK_ANGLE, "#e53935", "FootR",
        "KickerEnemy", "AnimEnemyController", types[1],
        {"posEnemy": pos_enemy, "posEnemyStart": pos_enemy_start}, "FootRight")
    emoji_player = add_emoji(level, user, "EmojiPlayer", (0, 2.3, 0), "black")
    emoji_enemy = add_emoji(level, enemy, "EmojiEnemy", (0, 2.3, 0), "black")

    # The referee on the board.
    referee = {
        "count": 0, "markedSpaces": [0] * 9, "listUmbrellas": cells, "listWinningLine": lines,
        "listObjectO": object_o, "listObjectX": object_x, "isStopShoot": False,
        "emojiPlayer": emoji_player, "emojiEnemy": emoji_enemy}
    if football:
        level.set_components(board, [comp("GameController", **referee)])
    else:
        referee["playerSoccer"] = user
        referee["enemySoccer"] = enemy
        level.set_components(board, [comp("GameController2", **referee)])
    level.append_component(board, match_sounds())

    # The hint shown when the user presses on the ball, the turn display and the panels.
    level.add("LineBallSky", root, active=False, position=(bx, 0.02, bz + 1.2),
              scale=(0.06, 0.02, 2.0), components=[mesh("Box", "yellow")])
    add_preview(level, root, "DrawTrajectoryG2" if football else "DrawTrajectory", 150)
    img_player, img_enemy = add_panels(level, root, enemy_colour=TURN_YELLOW)
    add_feedback(level, root, (bx, BALL_RADIUS, bz))
    level.add("TurnDisplay", root, components=[
        comp("ConvertCharacter", imgPlayer=img_player, lineBallSky=root + "/LineBallSky",
             objImgEnemy=img_enemy)])
    return level, dict(variant=variant, starts={"user": (bx, BALL_RADIUS, bz),
                                                "opponent": (bx, BALL_RADIUS, bz)},
                       board=(bx, 0, board_z))


# --------------------------------------------------------------------------------------------
# Throw variant.

def add_thrower(level, root, name, model_name, position, colour, hold_name, hold):
    character = level.add(name, root, position=position, components=[shadow(0.42)])
    model = level.add(model_name, character, components=[comp("Animator", controller="Thrower"),
                                                         comp("SoundEvents")])
    # The throwing arm is on the side of the holding point; the body keeps the other, under the
    # same name on both sides so that both models take the one controller.
    add_figure(level, model, colour, arms=(("ArmL", (-math.copysign(0.22, hold[0]), 0.42, 0)),))
    arm = level.add("ArmR", model, position=(math.copysign(0.24, hold[0]), 1.27, 0))
    level.add("Sleeve", arm, position=(0, -0.1, 0), scale=(0.12, 0.1, 0.12),
              components=[mesh("Capsule", colour)])
    level.add("Arm", arm, position=(0, -0.28, 0), scale=(0.09, 0.17, 0.09),
              components=[mesh("Capsule", SKIN)])
    holder = level.add(hold_name, character, position=hold)
    return character, model, holder


def throw_level(layout):
    level = Level(layout["name"])
    root = level.add(layout["name"], components=[comp("Level")])
    add_camera(level, root, layout)
    add_ground(level, root, layout)
    board_z = layout["distance"]
    board = level.add("Board", root, position=(0, 0, board_z))
    cells = []
    size = layout["cell"]
    for i, (x, y) in enumerate(board_cells(layout)):
        cell = level.add("Cell%d" % i, board, position=(x, y, 0))
        balloon = level.add("Balloon", cell, scale=(size * 0.85, size, size * 0.85),
                            components=[mesh("Sphere", layout["balloon"], file="balloon")])
        level.add("String", balloon, position=(0, -0.85, 0), scale=(0.02, 0.28, 0.02),
                  components=[mesh("Cylinder", "#eeeeee")])
        x_mark, o_mark = add_marks(level, cell, size, "balloon_pop")
        level.set_components(cell, [
            box((size, size, 0.3), trigger=True),
            comp("Balloon", squareXObject=x_mark, squareOObject=o_mark, baloonObj=balloon)])
        # The rubber the balloon bursts into.
        pieces = level.add("Pieces", cell, active=False)
        for k in range(8):
            a = 2 * math.pi * k / 8
            level.add("Piece%d" % k, pieces,
                      position=(0.3 * size * math.cos(a), 0.35 * size * math.sin(a), 0),
                      rotation=(0, 0, 45 * k), scale=(0.16 * size, 0.16 * size, 0.05),
                      components=[mesh("Box", layout["balloon"], file="shard")])
        level.add("Popper", cell, components=[comp("Burst", watched=balloon, pieces=pieces)])
        cells.append(cell)
    lines = add_lines(level, board, layout)
    level.add("Net", root, tag="Goal", position=(0, 5, board_z + 3.2), scale=(30, 12, 0.2),
              components=[box((1, 1, 1))])

    user_pos = (layout["user"][0], 0.0, layout["user"][1])
    enemy_pos = (layout["enemy"][0], 0.0, layout["enemy"][1])
    hold = layout["hold"]
    user, user_model, _ = add_thrower(level, root, "PlayerThrow", "Armature.002", user_pos,
                                      "#1e88e5", "PosBall", hold)
    enemy_hold = (-hold[0], hold[1], hold[2])
    enemy, enemy_model, _ = add_thrower(level, root, "EnemyThrow", "Armature.002_Enemy",
                                        enemy_pos, "#e53935", "PosBallEnemy", enemy_hold)
    # The characters' own components go on their models.
    level.append_component(user_model, comp("CharacterThrowBall"))
    level.append_component(enemy_model, comp("AnimEnemyThrow"))
    emoji_player = add_emoji(level, user, "EmojiPlayer", (0, 2.3, 0), "black")
    emoji_enemy = add_emoji(level, enemy, "EmojiEnemy", (0, 2.3, 0), "black")

    spawner = level.add("Spawner", root)
    holder = level.add("Templates", root, active=False)
    ball = level.add("Ball", holder, tag="Ball", scale=(2 * BALL_RADIUS,) * 3, components=[
        comp("Rigidbody", mass=layout["mass"]), comp("SphereCollider", radius=0.5),
        mesh("Sphere", "white"), comp("DragThrowBall"), shadow(0.14, 0.5)])
    level.add("Stripe", ball, scale=(1.02, 0.25, 1.02), components=[mesh("Sphere", "#ff9800")])
    level.set_components(spawner, [comp("SpawnerG3", spawnObject=ball)])
    level.set_components(board, [comp(
        "GameController3", count=0, markedSpaces=[0] * 9, listBalloon=cells,
        listWinningLine=lines, listObjectO=[], listObjectX=[], isStopShoot=False,
        emojiPlayer=emoji_player, emojiEnemy=emoji_enemy, playerAnim=user_model,
        isWinLose=False)])
    level.append_component(board, match_sounds())
    level.add("LineBallSky", user, active=False, position=add(hold, (0, 0.6, 0.8)),
              rotation=(-35, 0, 0), scale=(0.05, 0.05, 1.4), components=[mesh("Box", "yellow")])
    add_preview(level, root, "DrawTrajectoryG3", 300)
    img_player, img_enemy = add_panels(level, root)
    add_feedback(level, root, add(add(user_pos, hold), HOLD_OFFSET))
    level.add("TurnDisplay", root, components=[
        comp("ConvertCharacterThrowBall", lineBallSky=user + "/LineBallSky",
             imgPlayer=img_player, imgEnemy=img_enemy)])
    starts = {"user": add(add(user_pos, hold), HOLD_OFFSET),
              "opponent": add(add(enemy_pos, enemy_hold), HOLD_OFFSET)}
    return level, dict(variant="throw", starts=starts, board=(0, 0, board_z))


# --------------------------------------------------------------------------------------------
# Animator controllers.

def vec(v):
    return [round(x, 4) for x in v]


def pose_clip(name, tracks, loop=True, length=None, limbs=LIMBS):
    """A clip that keys the body, the head and every limb: tracks maps (path, property) to keys
    of (time, value); what it leaves out holds its rest pose, so that no clip leaves a limb where
    the one before it put it."""
    rest = {("Body", "position"): (0, BODY_Y, 0), ("Body", "rotation"): (0, 0, 0),
            ("Body/Head", "rotation"): (0, 0, 0)}
    for path in limbs:
        rest[(path, "rotation")] = (0, 0, 0)
    curves = []
    for key, value in rest.items():
        keys = tracks.get(key, [(0, value)])
        curves.append({"path": key[0], "property": key[1], "keys": [
            {"time": t, "value": vec(v)} for t, v in keys]})
    for key, keys in tracks.items():
        if key not in rest:
            curves.append({"path": key[0], "property": key[1], "keys": [
                {"time": t, "value": vec(v)} for t, v in keys]})
    clip = {"name": name, "loop": loop, "curves": curves}
    if length:
        clip["length"] = length
    return clip


def rise(keys):
    """Body position keys from (time, height above its place)."""
    return [(t, (0, BODY_Y + dy, 0)) for t, dy in keys]


def swing(path, axis, keys):
    """Rotation keys about one axis (0 x, 1 y, 2 z) from (time, degrees)."""
    def angles(d):
        v = [0, 0, 0]
        v[axis] = d
        return tuple(v)
    return {(path, "rotation"): [(t, angles(d)) for t, d in keys]}


def merge(*tracks):
    out = {}
    for t in tracks:
        out.update(t)
    return out


def shared_clips(limbs=LIMBS):
    """The poses both kinds of character have: looking about, the offensive bounce, the victory
    jumps with the arms up, turned to the camera, and the defeat slump."""
    arm_l = "Body/ArmL"
    arm_r = "Body/ArmR" if "Body/ArmR" in limbs else "ArmR"
    has_r = arm_r in limbs
    victory = merge(
        {("Body", "position"): rise([(0, 0), (0.3, 0.4), (0.6, 0)]),
         ("Body", "rotation"): [(0, (0, 160, 0)), (0.6, (0, 160, 0))]},
        swing(arm_l, 2, [(0, -150), (0.3, -170), (0.6, -150)]),
        swing(arm_r, 2, [(0, 150), (0.3, 170), (0.6, 150)]) if has_r else {},
        swing("Body/LegL", 0, [(0, 0), (0.3, -25), (0.6, 0)]),
        swing("Body/LegR", 0, [(0, 0), (0.3, -25), (0.6, 0)]))
    defeat = merge(
        {("Body", "rotation"): [(0, (0, 0, 0)), (0.6, (35, 0, 0))]},
        swing("Body/Head", 0, [(0, 0), (0.6, 25)]),
        swing(arm_l, 0, [(0, 0), (0.6, -25)]),
        swing(arm_r, 0, [(0, 0), (0.6, -25)]) if has_r else {})
    return [
        pose_clip("Looking", swing("Body/Head", 1, [(0, -30), (1, 30), (2, -30)]), limbs=limbs),
        pose_clip("Offensive", merge(
            {("Body", "position"): rise([(0, -0.05), (0.5, 0), (1, -0.05)])},
            swing(arm_l, 2, [(0, -25), (0.5, -35), (1, -25)]),
            swing(arm_r, 2, [(0, 25), (0.5, 35), (1, 25)]) if has_r else {}), limbs=limbs),
        pose_clip("Victory", victory, limbs=limbs),
        pose_clip("Defeat", defeat, loop=False, limbs=limbs),
    ]


def walk_tracks(has_r=True):
    return merge(
        {("Body", "position"): rise([(0, 0), (0.125, 0.04), (0.25, 0), (0.375, 0.04), (0.5, 0)])},
        swing("Body/LegL", 0, [(0, 28), (0.25, -28), (0.5, 28)]),
        swing("Body/LegR", 0, [(0, -28), (0.25, 28), (0.5, -28)]),
        swing("Body/ArmL", 0, [(0, -22), (0.25, 22), (0.5, -22)]),
        swing("Body/ArmR", 0, [(0, 22), (0.25, -22), (0.5, 22)]) if has_r else {})


def switch(source, target, parameter, value, duration=0.1):
    return {"from": source, "to": target,
            "conditions": [{"parameter": parameter, "is": value}], "duration": duration}


def interrupting_transitions():
    """The results and the kick interrupt anything; the poses only follow each other, so that a
    pose flag left set never cuts a kick or a result short."""
    return [
        {"from": "*", "to": "Victory", "conditions": [{"parameter": "Victory"}], "duration": 0.1},
        {"from": "*", "to": "Defeat", "conditions": [{"parameter": "Defeat"}], "duration": 0.1},
        {"from": "*", "to": "Kick", "conditions": [{"parameter": "Kick"}]},
        {"from": "Kick", "to": "Idle", "exitTime": 1.0, "duration": 0.1},
    ]


def states(*pairs):
    return [{"name": name, "clip": clip} for name, clip in pairs]


def kicker(foot_path, rest, with_event):
    """A kick character: idle, looking, offensive poses, walking, the kick, victory, defeat. The
    kick moves the foot whose trigger volume meets the ball along an arc round the character;
    the leg on that side swings back and through with it, the other arm against it."""
    r = KICK_RADIUS
    keys = [(0.0, rest), (0.12, (rest[0], 0.3, -0.35))]
    steps = 10
    for i in range(steps + 1):
        a = math.radians(-FOOT_SWEEP + 2 * FOOT_SWEEP * i / steps)
        keys.append((round(0.2 + 0.3 * i / steps, 4),
                     vec((r * math.sin(a), FOOT_HEIGHT, r * math.cos(a)))))
    keys.append((0.7, rest))
    left = foot_path == "FootL"
    leg = "Body/LegL" if left else "Body/LegR"
    other_arm, same_arm = ("Body/ArmR", "Body/ArmL") if left else ("Body/ArmL", "Body/ArmR")
    kick = pose_clip("Kick", merge(
        {(foot_path, "position"): keys,
         ("Body", "rotation"): [(0.0, (0, 0, 0)), (0.3, (-12, 0, 0)), (0.7, (0, 0, 0))]},
        swing(leg, 0, [(0, 0), (0.12, 45), (0.3, -40), (0.42, -80), (0.55, -45), (0.7, 0)]),
        swing(other_arm, 0, [(0, 0), (0.12, 30), (0.42, -50), (0.7, 0)]),
        swing(same_arm, 2, [(0, 0), (0.2, -45 if left else 45), (0.42, -30 if left else 30),
                            (0.7, 0)])), loop=False, length=0.8)
    if with_event:
        kick["events"] = [{"time": 0.35, "function": "EventThrowBall"}]
    # The names are the game's (game/match/anim_controllers.h); a test of the match holds the
    # written controllers to them.
    return {
        "parameters": [
            {"name": "Kick", "type": "trigger"}, {"name": "Victory", "type": "trigger"},
            {"name": "Defeat", "type": "trigger"}, {"name": "Looking", "type": "bool"},
            {"name": "Offensive", "type": "bool"}, {"name": "Offensive1", "type": "bool"},
            {"name": "Walking", "type": "bool"}],
        "clips": [
            pose_clip("Idle", merge(
                {("Body", "position"): rise([(0, 0), (1, 0.03), (2, 0)])},
                swing("Body/ArmL", 2, [(0, -4), (1, -8), (2, -4)]),
                swing("Body/ArmR", 2, [(0, 4), (1, 8), (2, 4)]))),
            pose_clip("Walk", walk_tracks()),
            kick,
        ] + shared_clips(),
        "states": states(("Idle", "Idle"), ("Looking", "Looking"), ("Offensive", "Offensive"),
                         ("Walking", "Walk"), ("Kick", "Kick"), ("Victory", "Victory"),
                         ("Defeat", "Defeat")),
        "defaultState": "Idle",
        "transitions": interrupting_transitions() + [
            switch("Idle", "Walking", "Walking", True),
            switch("Walking", "Idle", "Walking", False),
            switch("Idle", "Offensive", "Offensive1", True),
            switch("Idle", "Offensive", "Offensive", True),
            {"from": "Offensive", "to": "Idle",
             "conditions": [{"parameter": "Offensive1", "is": False},
                            {"parameter": "Offensive", "is": False}], "duration": 0.1},
            switch("Offensive", "Walking", "Walking", True),
            switch("Idle", "Looking", "Looking", True, 0.2),
            switch("Looking", "Idle", "Looking", False, 0.2),
            switch("Looking", "Walking", "Walking", True),
        ],
    }


THROWER_LIMBS = ("Body/ArmL", "Body/LegL", "Body/LegR", "ArmR")


def thrower():
    """A throw character. The throw starts from the poses only, so that a result that lands while
    the ball flies is not undone by the still-set IsBallSky. The throwing arm (ArmR, on the side
    of the holding point) is keyed by every clip, the body leans into the throw."""
    limbs = THROWER_LIMBS

    def arm(keys):
        return {("ArmR", "rotation"): keys}

    throw = pose_clip("Throw", merge(
        arm([(0, (-150, 0, 0)), (0.15, (-175, 0, 0)), (0.3, (-100, 0, 0)), (0.45, (-20, 0, 0)),
             (0.7, (0, 0, 10))]),
        {("Body", "rotation"): [(0, (-8, 0, 0)), (0.3, (14, 0, 0)), (0.7, (0, 0, 0))]},
        swing("Body/ArmL", 0, [(0, 20), (0.3, -30), (0.7, 0)]),
        swing("Body/LegL", 0, [(0, 0), (0.3, -15), (0.7, 0)]),
        swing("Body/LegR", 0, [(0, 0), (0.3, 15), (0.7, 0)])), loop=False, length=0.8, limbs=limbs)
    # The ball leaves the hand at ThrowBall; ThrowBallOff ends the throw.
    throw["events"] = [{"time": 0.3, "function": "ThrowBall"},
                       {"time": 0.3, "function": "PlaySfx", "string": "throw"},
                       {"time": 0.75, "function": "ThrowBallOff"}]
    shared = shared_clips(limbs)
    # As the kickers' names: the game's, held to them by a test of the match.
    return {
        "parameters": [
            {"name": "IsBallSky", "type": "bool"}, {"name": "Kick", "type": "trigger"},
            {"name": "Looking", "type": "bool"}, {"name": "Victory", "type": "trigger"},
            {"name": "Defeat", "type": "trigger"}, {"name": "Offensive", "type": "bool"},
            {"name": "PrepareThrow", "type": "bool"}],
        "clips": [
            pose_clip("Idle", merge(
                arm([(0, (0, 0, 10)), (1, (0, 0, 14)), (2, (0, 0, 10))]),
                {("Body", "position"): rise([(0, 0), (1, 0.03), (2, 0)])}), limbs=limbs),
            pose_clip("Prepare", arm([(0, (-150, 0, 0)), (0.6, (-160, 0, 0)),
                                      (1.2, (-150, 0, 0))]), limbs=limbs),
            throw,
            pose_clip("Kick", {("Body", "rotation"): [(0, (0, 0, 0)), (0.3, (-12, 0, 0)),
                                                      (0.6, (0, 0, 0))]}, loop=False,
                      limbs=limbs),
        ] + shared,
        "states": states(("Idle", "Idle"), ("Prepare", "Prepare"), ("Offensive", "Offensive"),
                         ("Looking", "Looking"), ("Throw", "Throw"), ("Kick", "Kick"),
                         ("Victory", "Victory"), ("Defeat", "Defeat")),
        "defaultState": "Idle",
        "transitions": interrupting_transitions() + [
            switch(pose, "Throw", "IsBallSky", True, 0.0)
            for pose in ("Idle", "Prepare", "Offensive", "Looking")
        ] + [
            {"from": "Throw", "to": "Idle", "exitTime": 1.0, "duration": 0.1},
            switch("Idle", "Prepare", "PrepareThrow", True, 0.15),
            switch("Prepare", "Idle", "PrepareThrow", False, 0.15),
            switch("Idle", "Offensive", "Offensive", True, 0.15),
            switch("Offensive", "Idle", "Offensive", False, 0.15),
            switch("Offensive", "Prepare", "PrepareThrow", True, 0.15),
            switch("Idle", "Looking", "Looking", True, 0.2),
            switch("Looking", "Idle", "Looking", False, 0.2),
        ],
    }


# `sky` and `idle` are the kick shooters' trigger names (kSkyTrigger, kIdleTrigger in
# game/match/kick_shooters.h).
def ball_controller(sky, idle):
    spin = lambda speed: {"path": "Stripe", "property": "rotation", "keys": [
        {"time": 0, "value": [0, 0, 0]}, {"time": speed / 3, "value": [120, 0, 0]},
        {"time": 2 * speed / 3, "value": [240, 0, 0]}, {"time": speed, "value": [360, 0, 0]}]}
    return {
        "parameters": [{"name": sky, "type": "trigger"}, {"name": idle, "type": "trigger"}],
        "clips": [{"name": "Rest", "loop": True, "curves": [{"path": "Stripe",
                   "property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0]}]}]},
                  {"name": "Sky", "loop": True, "curves": [spin(0.3)]},
                  {"name": "Slow", "loop": True, "curves": [spin(1.2)]}],
        "states": [{"name": "Idle", "clip": "Rest"}, {"name": "Sky", "clip": "Sky"},
                   {"name": "IdleBall", "clip": "Slow"}],
        "defaultState": "Idle",
        "transitions": [
            {"from": "*", "to": "Sky", "conditions": [{"parameter": sky}]},
            {"from": "*", "to": "IdleBall", "conditions": [{"parameter": idle}],
             "duration": 0.2}],
    }


def write_json(path, data):
    with open(path, "w") as out:
        json.dump(data, out, indent=1)
        out.write("\n")


# --------------------------------------------------------------------------------------------
# Checks of the layouts and the report.

def screen_point(layout, world):
    """Where a world point lands on the 1080x1920 reference screen of the level's camera."""
    (cx, cy, cz), pitch, yaw = camera_pose(layout)
    p = math.radians(pitch)
    x, y, z = world[0] - cx, world[1] - cy, world[2] - cz
    # Undo the camera's yaw (about y, outermost), then its pitch.
    w = math.radians(yaw)
    x, z = x * math.cos(w) - z * math.sin(w), x * math.sin(w) + z * math.cos(w)
    # Undo the camera's pitch (a rotation about x by +p tilts the view down).
    yc = y * math.cos(p) + z * math.sin(p)
    zc = -y * math.sin(p) + z * math.cos(p)
    t = math.tan(math.radians(layout["fov"] / 2))
    return (540 + x / zc / (t * 1080 / 1920) * 540, 960 + yc / zc / t * 960)


def check_layout(layout, info, report):
    problems = []
    board = info["board"]
    # A ball rolling on the ground must pass under the bottom row: the preview ends where a ball
    # first lands, so only a ball in flight may mark a cell.
    if layout["bottom"] - layout["cell"] / 2 < 2 * BALL_RADIUS + 0.05:
        problems.append("%s: a ball rolling on the ground reaches the bottom row" % layout["name"])
    for side, start in info["starts"].items():
        screen = screen_point(layout, start)
        rows = []
        for i, (x, y) in enumerate(board_cells(layout)):
            target = (board[0] + x, y, board[2])
            drag = drag_for(info["variant"], layout["mass"], start, target)
            if drag is None:
                problems.append("%s: cell %d cannot be reached by the %s" % (
                    layout["name"], i, side))
                continue
            rows.append(drag)
            end = (screen[0] + drag[0], screen[1] + drag[1])
            if not (40 <= end[0] <= 1040 and end[1] <= 1880 and 160 <= drag[1] <= 900):
                problems.append("%s: cell %d needs the drag %s from %s for the %s" % (
                    layout["name"], i, drag, screen, side))
        if report:
            print("%-10s %-8s ball on screen at (%4.0f, %4.0f); drags (dx, dy) by cell:" % (
                layout["name"], side, screen[0], screen[1]))
            for r in range(3):
                print("    " + "  ".join("(%5.0f, %4.0f)" % d for d in rows[3 * r:3 * r + 3]))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--report", action="store_true", help="print the drags per cell")
    args = parser.parse_args()

    levels_dir = os.path.join(RESOURCES, "Levels")
    anim_dir = os.path.join(RESOURCES, "anim")
    os.makedirs(levels_dir, exist_ok=True)
    os.makedirs(anim_dir, exist_ok=True)

    problems = []
    built = {}
    for layout in map(kick_layout, FOOTBALL):
        built[layout["name"]] = (layout,) + kick_level(layout, True)
    for layout in map(kick_layout, SOCCER):
        built[layout["name"]] = (layout,) + kick_level(layout, False)
    for layout in THROW:
        built[layout["name"]] = (layout,) + throw_level(layout)
    for name in CATALOGUE:
        layout, level, info = built[name]
        problems += check_layout(layout, info, args.report)
        level.write(levels_dir)
    with open(os.path.join(RESOURCES, "Levels.csv"), "w") as out:
        out.write("Level,Variant\n")
        for name in CATALOGUE:
            out.write("%s,%s\n" % (name, built[name][2]["variant"]))

    write_json(os.path.join(anim_dir, "KickerPlayer.json"),
               kicker("FootL", (-0.12, FOOT_HEIGHT, 0), True))
    write_json(os.path.join(anim_dir, "KickerEnemy.json"),
               kicker("FootR", (0.12, FOOT_HEIGHT, 0), False))
    write_json(os.path.join(anim_dir, "Thrower.json"), thrower())
    write_json(os.path.join(anim_dir, "Ball.json"), ball_controller("ballSky", "idleBall"))
    write_json(os.path.join(anim_dir, "SoccerBall.json"), ball_controller("BallSky", "IdleBall"))

    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
