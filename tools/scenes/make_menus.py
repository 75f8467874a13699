#!/usr/bin/env python3
"""Writes the desktop game's popup scenes (resources/scenes/Title.json, Pause.json and
Settings.json): the title, the pause and the settings, on the scene manager's popups; and the
pause button's template (resources/menus/PauseButton.json), which the program places once over
the game when it shows the menus. Run it from anywhere after changing a layout below.

Each popup is a canvas above the popup shield with one panel that pops in and out
(PopupPoppingAnimation); its buttons call the popup's operations by name.
"""

import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCENES = os.path.join(ROOT, "resources", "scenes")

BUTTON = "#ffc107"
PANEL = "#102a43ee"


class Scene:
    def __init__(self, name):
        self.name = name
        self.objects = []

    def add(self, name, parent=None, components=(), active=True):
        obj = {"name": name}
        if parent:
            obj["parent"] = parent
        if not active:
            obj["active"] = False
        if components:
            obj["components"] = list(components)
        self.objects.append(obj)
        return name if parent is None else parent + "/" + name

    def write(self, folder=SCENES):
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, self.name + ".json"), "w") as out:
            json.dump({"objects": self.objects}, out, indent=1, ensure_ascii=False)
            out.write("\n")


def comp(type_name, **fields):
    c = {"type": type_name}
    if fields:
        c["fields"] = fields
    return c


def rect(position=(0, 0), size=(100, 100), anchor=(0.5, 0.5)):
    return comp("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor),
                anchoredPosition=list(position), sizeDelta=list(size))


def stretch():
    return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])


def text(value, size, color="white", bold=True, alignment="MiddleCenter"):
    return comp("Text", text=value, fontSize=size, alignment=alignment, bold=bold, color=color,
                raycastTarget=False)


def button(scene, parent, name, label, popup, popup_type, operation, position, size=(600, 140),
           color=BUTTON, label_color="#1a1a1a"):
    path = scene.add(name, parent, [
        rect(position, size), comp("Image", color=color),
        comp("Button", targetGraphic=parent + "/" + name,
             clickTargets=[{"object": popup, "component": popup_type}],
             clickOperations=[operation])])
    scene.add("Label", path, [stretch(), text(label, 60, label_color)])
    return path


def popup_scene(name, popup_type, panel_size, fields=None):
    scene = Scene(name)
    root = scene.add(name)
    ui = scene.add("UI", root, [stretch(), comp("Canvas", sortOrder=60)])
    panel = scene.add("Panel", ui, [rect((0, 0), panel_size), comp("Image", color=PANEL),
                                    comp("PopupPoppingAnimation", duration=0.3,
                                         popup={"object": root, "component": popup_type})])
    popup_fields = dict(fields or {})
    popup_fields["animation"] = {"object": panel, "component": "PopupPoppingAnimation"}
    scene.objects[0]["components"] = [comp(popup_type, **popup_fields)]
    return scene, root, panel


def title():
    scene, root, panel = popup_scene("Title", "TitlePopup", (880, 1180))
    scene.add("Name", panel, [rect((0, 410), (820, 260)),
                              text("Noughts\n& Shots", 120)])
    scene.add("Tagline", panel, [rect((0, 230), (820, 80)),
                                 text("Noughts and crosses, played with a ball", 40,
                                      "#bcccdc", bold=False)])
    for i, (op, label) in enumerate((("Play", "Play"), ("Settings", "Settings"),
                                     ("Quit", "Quit"))):
        button(scene, panel, op + "Button", label, root, "TitlePopup", op, (0, 40 - 190 * i))
    scene.write()


def pause():
    scene, root, panel = popup_scene("Pause", "PausePopup", (800, 1040))
    scene.add("Title", panel, [rect((0, 390), (740, 140)), text("Paused", 100)])
    for i, (op, label) in enumerate((("Resume", "Resume"), ("Restart", "Restart"),
                                     ("Settings", "Settings"), ("QuitToTitle", "Quit to title"))):
        button(scene, panel, op + "Button", label, root, "PausePopup", op, (0, 200 - 175 * i))
    scene.write()


def settings():
    rows = (("Sfx", "Sound effects", "ToggleSfx", "sfxLabel"),
            ("Music", "Music", "ToggleMusic", "musicLabel"),
            ("Vibration", "Vibration", "ToggleVibration", "vibrationLabel"),
            ("Fullscreen", "Fullscreen", "ToggleFullscreen", "fullscreenLabel"),
            ("Opponent", "Rival", "CycleOpponent", "opponentLabel"))
    fields = {}
    root_path = "Settings"
    panel_path = "Settings/UI/Panel"
    for key, _, _, field in rows:
        fields[field] = {"object": panel_path + "/" + key + "Toggle/Label", "component": "Text"}
    scene, root, panel = popup_scene("Settings", "SettingsPopup", (880, 1120), fields)
    assert root == root_path and panel == panel_path
    scene.add("Title", panel, [rect((0, 430), (820, 140)), text("Settings", 96)])
    for i, (key, label, op, _) in enumerate(rows):
        y = 280 - 145 * i
        scene.add(key + "Name", panel, [rect((-150, y), (460, 120)),
                                        text(label, 56, alignment="MiddleLeft")])
        button(scene, panel, key + "Toggle", "On", root, "SettingsPopup", op, (250, y),
               size=(240, 120))
    button(scene, panel, "CloseButton", "Close", root, "SettingsPopup", "Close", (0, -460))
    scene.write()


def pause_button():
    """A small button in the upper right corner, under the rival's badge; with it the back key
    and F11 (see PauseButton)."""
    scene = Scene("PauseButton")
    root = scene.add("PauseMenu", components=[stretch(), comp("Canvas", sortOrder=5)])
    path = scene.add("PauseButton", root, [
        comp("RectTransform", anchorMin=[1, 1], anchorMax=[1, 1], pivot=[1, 1],
             anchoredPosition=[-60, -230], sizeDelta=[120, 120]),
        comp("Image", color="#00000066"),
        comp("Button", targetGraphic=root + "/PauseButton",
             clickTargets=[{"object": root, "component": "PauseButton"}],
             clickOperations=["Pause"])])
    for name, x in (("BarLeft", -18), ("BarRight", 18)):
        scene.add(name, path, [rect((x, 0), (22, 64)),
                               comp("Image", color="white", raycastTarget=False)])
    scene.objects[0]["components"].append(comp("PauseButton", button=path))
    scene.write(os.path.join(ROOT, "resources", "menus"))


def main():
    pause_button()
    title()
    pause()
    settings()


if __name__ == "__main__":
    main()
