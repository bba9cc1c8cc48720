#!/usr/bin/env python3
"""Writes the level templates: assets/prefabs/monsters/monster{1,2}.json (levels 1 and 2) and
level03.json .. level24.json, and the level scene's MonsterFactory list of them in play order.

The JSON files are what ships; this script is how they were laid out. Monster 1 keeps the hairs and
border ring it had in the level scene (taken from assets/scenes/Main.json while the scene still holds
"Monster", else from the committed template). Monster 2's hairs and ring are generated from its face
picture's outline, with a fixed seed. Everything else (outline, bubble, highlight, shots, points,
photos) is placed from the pictures' 900x900 frame.

Levels 3 to 24 (LEVELS) are generated the way monster 2 is, each from its own seed, on the eight
characters' pictures.

    scripts/monster_prefabs.py          # rewrite every template and the factory list
    scripts/monster_prefabs.py --check  # exit 1 when a template differs from what would be written
"""

import json
import math
import random
import re
import sys
from pathlib import Path

ASSETS = Path(__file__).resolve().parent.parent / "assets"

# Sorting orders: face below the resting hairs (Shavable picks 0..200 at start), the highlight between
# them, the outline, bubble and photos above, all below the barbers (1050..1100).
FACE_ORDER = -10
HIGHLIGHT_ORDER = -5
OUTLINE_ORDER = 300
BUBBLE_ORDER = 500
PHOTO_ORDER = 600

PIECE_SIZE = [0.45, 0.3]  # a border piece, as in the level scene
HAIR_SCALE = 0.5


def r3(v):
    return round(v, 3)


# --- SVG outlines -------------------------------------------------------------------------------

def path_points(d, steps=12):
    """Points along an absolute M/L/Q/C/Z path (the face pictures use nothing else)."""
    tokens = re.findall(r"[MLQCZ]|-?\d+(?:\.\d+)?", d)
    pts, i, cmd, cur, start = [], 0, None, (0.0, 0.0), (0.0, 0.0)

    def take(n):
        nonlocal i
        vals = [float(t) for t in tokens[i:i + n]]
        i += n
        return [(vals[k], vals[k + 1]) for k in range(0, n, 2)]

    while i < len(tokens):
        if tokens[i] in "MLQCZ":
            cmd = tokens[i]
            i += 1
            if cmd == "Z":
                pts.append(start)
                cur = start
                continue
        if cmd == "M":
            (cur,) = take(2)
            start = cur
            pts.append(cur)
            cmd = "L"
        elif cmd == "L":
            (cur,) = take(2)
            pts.append(cur)
        elif cmd == "Q":
            c, e = take(4)
            for s in range(1, steps + 1):
                t = s / steps
                pts.append(tuple((1 - t) ** 2 * cur[k] + 2 * (1 - t) * t * c[k] + t * t * e[k] for k in range(2)))
            cur = e
        elif cmd == "C":
            c1, c2, e = take(6)
            for s in range(1, steps + 1):
                t = s / steps
                pts.append(tuple((1 - t) ** 3 * cur[k] + 3 * (1 - t) ** 2 * t * c1[k] + 3 * (1 - t) * t * t * c2[k]
                                 + t ** 3 * e[k] for k in range(2)))
            cur = e
        else:
            raise SystemExit(f"unexpected path data near token {i}: {tokens[i]}")
    return pts


def body_outline(svg, marker):
    """The closed outline of the face's skin: the path filled with url(#skin)."""
    text = (ASSETS / svg).read_text()
    for m in re.finditer(r'<path d="([^"]+)"([^>]*)>', text):
        if marker in m.group(2):
            pts = []
            for q in path_points(m.group(1)):
                if not pts or math.dist(q, pts[-1]) > 1e-6:
                    pts.append(q)
            if math.dist(pts[0], pts[-1]) < 1e-6:
                pts.pop()
            return pts
    raise SystemExit(f"{svg}: no path filled with {marker}")


def resample(poly, count):
    """`count` points evenly spaced along the closed polygon, with the unit tangent at each."""
    seg = []
    for a, b in zip(poly, poly[1:] + poly[:1]):
        seg.append((a, b, math.dist(a, b)))
    total = sum(s[2] for s in seg)
    out, k, walked = [], 0, 0.0
    for n in range(count):
        want = total * n / count
        while walked + seg[k][2] < want:
            walked += seg[k][2]
            k += 1
        a, b, length = seg[k]
        t = (want - walked) / length
        p = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
        out.append((p, ((b[0] - a[0]) / length, (b[1] - a[1]) / length)))
    return out


def inside(poly, p):
    x, y = p
    hit = False
    for (x1, y1), (x2, y2) in zip(poly, poly[1:] + poly[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def distance_to_polyline(poly, p):
    best = math.inf
    for a, b in zip(poly, poly[1:] + poly[:1]):
        ab = (b[0] - a[0], b[1] - a[1])
        t = max(0.0, min(1.0, ((p[0] - a[0]) * ab[0] + (p[1] - a[1]) * ab[1]) / (ab[0] ** 2 + ab[1] ** 2)))
        best = min(best, math.dist(p, (a[0] + ab[0] * t, a[1] + ab[1] * t)))
    return best


# --- objects ------------------------------------------------------------------------------------

class Frame:
    """Picture pixels (900x900, y down) to the template's space (y up), for a face at `pos` x `scale`."""

    def __init__(self, pos, scale):
        self.pos, self.scale = pos, scale

    def __call__(self, px, py):
        return (self.pos[0] + (px - 450) / 100 * self.scale, self.pos[1] - (py - 450) / 100 * self.scale)


def obj(name, position=None, components=(), children=(), **more):
    o = {"name": name}
    o.update(more)
    if position is not None:
        o["position"] = [r3(v) for v in position]
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def sprite(path, order, color=None):
    c = {"type": "SpriteRenderer", "_sprite": path, "_sortingOrder": order}
    if color is not None:
        c["_color"] = color
    return c


def hair(name, position, rotation, art, collider, rewarded=False, scale=HAIR_SCALE):
    return obj(name, position, rotation=round(rotation, 1), scale=[scale, scale, 1], layer="Hair", components=[
        {"type": "SpriteRenderer", "_sprite": art},
        {"type": "Rigidbody2D", "_bodyType": "Dynamic"},
        {"type": "BoxCollider2D", "_size": collider},
        {"type": "RewardedShavable" if rewarded else "Shavable", "_layer": ["Cutter"]},
    ])


def piece(name, position, rotation):
    return obj(name, position, rotation=round(rotation, 1), layer="Border", components=[
        {"type": "Rigidbody2D", "_bodyType": "Dynamic", "_gravityScale": 0},
        {"type": "BoxCollider2D", "_size": PIECE_SIZE},
        {"type": "LooseTrigger", "_layer": ["Cutter"]},
    ])


def ring(outline, frame, count, outward):
    """Border pieces along the face outline, each turned along it and pushed `outward` world units."""
    pieces = []
    world = [frame(px, py) for px, py in outline]
    area = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(world, world[1:] + world[:1]))
    for n, ((px, py), (tx, ty)) in enumerate(resample(outline, count)):
        x, y = frame(px, py)
        wx, wy = tx, -ty  # the picture's y runs down
        # Outward is right of the walk round a counter-clockwise outline, left of a clockwise one.
        nx, ny = (wy, -wx) if area > 0 else (-wy, wx)
        pieces.append(piece(f"Piece {n}", (x + nx * outward, y + ny * outward), math.degrees(math.atan2(wy, wx))))
    return pieces


def outline_line(outline, frame, every=3):
    pts = [frame(px, py) for px, py in outline[::every]]
    pts.append(pts[0])
    return [[r3(x), r3(y), 0] for x, y in pts]


def photo(name, position, rotation, happy, order, scale=0.34):
    # The frame's dark window is 596x560 pixels, its centre 70 pixels above the frame's; the face's
    # 900-pixel frame goes in at 0.62 so the whole head shows in it.
    return obj(name, position, rotation=rotation, scale=[scale, scale, 1],
               components=[sprite("art/photo_frame.svg", order)],
               children=[obj("Face", (0, 0.7), scale=[0.62, 0.62, 1], components=[sprite(happy, order + 1)])])


def outline_renderer(positions):
    return {"type": "LineRenderer", "_positions": positions, "_startWidth": 0.07, "_endWidth": 0.07,
            "_startColor": [1, 0.93, 0.45, 0], "_endColor": [1, 0.93, 0.45, 0], "_sortingOrder": OUTLINE_ORDER}


def template(m, hairs, pieces, walls=()):
    root = m["root"]
    p = lambda *names: "/".join((root,) + names)
    face_pos, face_scale = m["face"]
    frame = Frame(face_pos, face_scale)
    outline = body_outline(m["art"]["face"], 'fill="url(#skin)"')
    children = [
        obj("Face", face_pos, scale=[face_scale, face_scale, 1], components=[
            sprite(m["art"]["face"], FACE_ORDER),
            {"type": "Hairs", "_hairs": [p("Hairs", h["name"]) for h in hairs]},
        ], children=[
            # Same 900x900 frame as the face, so it lies over the beard as drawn.
            obj("Beard Highlight", components=[
                sprite(m["art"]["highlight"], HIGHLIGHT_ORDER, [1, 1, 1, 0]),
                {"type": "HighlightBeardFX", "_sprite": p("Face", "Beard Highlight")},
            ]),
        ]),
        obj("Hairs", children=hairs),
        obj("Borders", components=[{"type": "Borders", "_loose": [p("Borders", b["name"]) for b in pieces],
                                    "_layer": ["Cutter"]}], children=pieces),
        # Over the head, under the screen's top row of buttons; its tail points down at the head.
        obj("Bubble", m["bubble"][0], scale=[m["bubble"][1], m["bubble"][1], 1],
            components=[dict(sprite("art/speech_bubble.svg", BUBBLE_ORDER), _flipX=m["bubble"][2])]),
        obj("Outline", components=[
            outline_renderer(outline_line(outline, frame)),
            {"type": "LineRenderersGroup"},
            {"type": "LineRendererBlinking", "_group": p("Outline"), "_period": 0.5, "_higherAlphaBound": 0.9},
        ], children=[
            # Each spur blinks with the ring: a line from the outline to its tip.
            obj(f"Spur {n}", components=[dict(outline_renderer([[r3(x), r3(y), 0] for x, y in line]), _startWidth=0.16,
                                              _endWidth=0.1)])
            for n, line in enumerate(walls)]),
        # The level-start shot, framed on the monster as the scene's own shot was.
        obj("Start Shot", m["camera"][0], components=[
            {"type": "VirtualCamera", "_priority": 1, "_orthographicSize": m["camera"][1]}]),
        obj("Landing", m["landing"]),
        obj("Perfume Point", m["perfume"]),
        obj("Photos", active=False, children=[
            photo(f"Photo {n}", pos, rot, m["art"]["happy"], PHOTO_ORDER + 10 * n) for n, (pos, rot) in enumerate(m["photos"])]),
    ]
    view = {
        "type": "MonsterView", "_data": m["data"], "_bubbleDialog": p("Bubble"), "_monster": p("Face"),
        "_highlight": p("Face", "Beard Highlight"), "_startCamera": p("Start Shot"), "_positionToStartGame": p("Landing"),
        "_goal": p("Face"), "_borders": p("Borders"), "_photos": p("Photos"), "_outlineBlinking": p("Outline"),
        "_pointToInsertPerfume": p("Perfume Point"),
    }
    return {"$comment": m["comment"], "root": obj(root, (0, 0), components=[view], children=children)}


# --- the two monsters ---------------------------------------------------------------------------

def monster1_layout():
    """The hairs and ring as authored in the level scene, renamed into the template."""
    scene = json.loads((ASSETS / "scenes/Main.json").read_text())
    monster = next((o for o in scene["objects"] if o["name"] == "Monster"), None)
    if monster is None:
        committed = json.loads((ASSETS / "prefabs/monsters/monster1.json").read_text())["root"]
        monster = committed
    part = {c["name"]: c for c in monster["children"]}
    hairs = part["Hairs"]["children"]
    pieces = part["Borders"]["children"]
    if part["Face"].get("position") != [0.0, 0.7] or part["Face"].get("scale") != [0.6, 0.6, 1]:
        raise SystemExit("monster 1's face moved: update MONSTER1's frame")
    # Three insects on the first face, so the first level already pays a few coins.
    for h in hairs:
        if h["name"] in MONSTER1_INSECTS:
            h["scale"] = [0.42, 0.42, 1]
            for c in h["components"]:
                if c["type"] == "SpriteRenderer":
                    c["_sprite"] = "art/insect.svg"
                elif c["type"] == "BoxCollider2D":
                    c["_size"] = [0.56, 0.56]
                elif c["type"] == "Shavable":
                    c["type"] = "RewardedShavable"
    return hairs, pieces


MONSTER1_INSECTS = {"Hair 20", "Hair 55", "Hair 90"}


MONSTER1 = {
    "root": "Monster1", "data": "monsters/monster1.json",
    "comment": "The first monster (teal, two eyes, horns), as it stood in the level scene. Written by scripts/monster_prefabs.py.",
    "art": {"face": "art/monster_face.svg", "happy": "art/monster_face_happy.svg", "highlight": "art/beard_highlight.svg"},
    "face": ((0.0, 0.7), 0.6),
    "bubble": ((0.1, 3.62), 0.4, False),  # between the horns
    "camera": ((0, 0, -10), 5),
    # The middle of the face, between the eyes and the nose: no hair within the pair's reach.
    "landing": (0, 0.62),
    "perfume": (0, 0.2),
    "photos": [((-0.15, 2.49), 5), ((0.15, -0.01), -4)],
}

MONSTER2 = {
    "root": "Monster2", "data": "monsters/monster2.json",
    "comment": "The second monster (plum, one green eye, round ears, tusks): fringe, sideburns and a beard with insects in it. Written by scripts/monster_prefabs.py.",
    "art": {"face": "art/monster2_face.svg", "happy": "art/monster2_face_happy.svg",
            "highlight": "art/monster2_beard_highlight.svg"},
    "face": ((0.0, 0.55), 0.62),
    "bubble": ((-0.75, 3.65), 0.4, True),  # left of the tuft, tail to the right
    "camera": ((0, 0.1, -10), 5),
    # Between the eye and the mouth, where no hair grows.
    "landing": (0, -0.36),
    "perfume": (0, 0.55),
    "photos": [((0.15, 2.49), -6), ((-0.12, -0.01), 3)],
}


def monster2_layout(seed=2):
    rng = random.Random(seed)
    outline = body_outline(MONSTER2["art"]["face"], 'fill="url(#skin)"')
    frame = Frame(*MONSTER2["face"])
    scale = MONSTER2["face"][1]
    pieces = ring(outline, frame, 26, 0.12)

    def region(px, py):
        # Fringe over the brow, sideburns down the cheeks, a beard round the chin; the eye, the
        # mouth and the band between them stay bare.
        eye = ((px - 450) / 178) ** 2 + ((py - 400) / 162) ** 2 < 1
        mouth = 280 < px < 620 and 610 < py < 752
        band = 250 < px < 650 and 540 < py < 625
        return not (eye or mouth or band) and (py < 270 or px < 270 or px > 630 or py > 600)

    hairs, spacing = [], 36  # pixels between neighbours
    margin = 0.3 / scale * 100  # from the outline, in pixels: clear of the ring's pieces
    row = 0
    for py in range(160, 870, int(spacing * 0.87)):
        for px in range(60 + (spacing // 2 if row % 2 else 0), 860, spacing):
            jx, jy = px + rng.uniform(-9, 9), py + rng.uniform(-7, 7)
            if inside(outline, (jx, jy)) and distance_to_polyline(outline, (jx, jy)) > margin and region(jx, jy):
                hairs.append((jx, jy))
        row += 1
    # A few insects, well inside the ring (they are bigger than a hair): the hair nearest each spot.
    spots = [(340, 235), (190, 430), (700, 520), (560, 790)]
    deep = [n for n, q in enumerate(hairs) if distance_to_polyline(outline, q) > margin + 30]
    insects = {min(deep, key=lambda n: math.dist(hairs[n], s)) for s in spots}
    objects = []
    for n, (px, py) in enumerate(hairs):
        x, y = frame(px, py)
        # Turned out from the face's middle a little, as hair grows.
        lean = max(-28, min(28, (px - 450) / 12)) + rng.uniform(-6, 6)
        if n in insects:
            objects.append(hair(f"Hair {n}", (x, y), rng.uniform(-20, 20), "art/insect.svg", [0.56, 0.56], True, 0.42))
        elif rng.random() < 0.45:
            objects.append(hair(f"Hair {n}", (x, y), -lean, "art/hair_curly.svg", [0.2, 0.3]))
        else:
            objects.append(hair(f"Hair {n}", (x, y), -lean, "art/hair.svg", [0.14, 0.3]))
    return objects, pieces


# --- levels 3 to 24 -----------------------------------------------------------------------------

# Where each character's features sit in its 900x900 picture: what hair never covers (the eyes with
# their brows, the nose, the mouth as the shaved looks open it) and the spot the barbers land on.
CHARACTERS = {
    1: {"data": "monsters/monster1.json", "art": MONSTER1["art"], "face": MONSTER1["face"],
        "eyes": [(300, 400, 112, 126), (600, 400, 112, 126)], "nose": (450, 548), "mouth": (450, 632, 132),
        "landing": (450, 480)},
    2: {"data": "monsters/monster2.json", "art": MONSTER2["art"], "face": MONSTER2["face"],
        "eyes": [(450, 400, 156, 146)], "nose": None, "mouth": (450, 640, 150), "landing": (450, 580)},
}
ART_EYES = {
    3: ([(300, 440, 82, 92), (600, 440, 82, 92)], (450, 540), (450, 610, 150)),
    4: ([(305, 415, 60, 68), (450, 350, 60, 68), (595, 415, 60, 68)], None, (450, 610, 130)),
    5: ([(330, 460, 92, 102), (570, 460, 92, 102)], (450, 575), (450, 640, 120)),
    6: ([(355, 420, 80, 90), (545, 420, 80, 90)], (450, 520), (450, 610, 120)),
    7: ([(320, 440, 96, 96), (580, 440, 96, 96)], None, (450, 630, 150)),
    8: ([(340, 430, 86, 96), (560, 430, 86, 96)], (450, 530), (450, 600, 130)),
}
for _n, (_eyes, _nose, _mouth) in ART_EYES.items():
    CHARACTERS[_n] = {
        "data": f"monsters/monster{_n}.json", "face": ((0.0, 0.55), 0.62), "eyes": _eyes, "nose": _nose, "mouth": _mouth,
        "art": {"face": f"art/monster{_n}_face.svg", "happy": f"art/monster{_n}_face_happy.svg",
                "highlight": f"art/monster{_n}_beard_highlight.svg"},
        # Between the eyes and the mouth.
        "landing": (450, (max(e[1] for e in _eyes) + _mouth[1]) / 2),
    }

DESCRIPTIONS = {
    1: "teal, two eyes, horns", 2: "plum, one green eye, round ears, tusks",
    3: "orange, wide and squat, two eyes, antennae", 4: "lime green pear, three eyes, leaf ears",
    5: "pink and scalloped, bunny ears, lashes", 6: "icy blue, tall oval, ram horns",
    7: "tomato red, rounded square, a spiky crest, tusks", 8: "golden cloud, four little horns, freckles",
}

INSECTS = ["art/insect.svg", "art/insect_beetle.svg", "art/insect_bee.svg"]
HAIR_KINDS = {  # picture, collider
    "straight": ("art/hair.svg", [0.14, 0.3]),
    "curly": ("art/hair_curly.svg", [0.2, 0.3]),
    "spiky": ("art/hair_spiky.svg", [0.18, 0.3]),
}

# In play order from level 3: the character, the gap between neighbouring hairs in picture pixels,
# where hair grows, the insects, the spurs (border pieces reaching in from the ring: the place along
# the outline from the top, clockwise, 0..1, and how many pieces deep), the tufts (a hair whose cut
# drops the hairs round it), and the mix of hair kinds. Hairs come closer, cover more, spurs reach
# further in and insects multiply as the levels go on.
LEVELS = [
    # level, character, gap, zones, insects, spurs, tufts, kinds (straight, curly, spiky)
    (3, 3, 29.7, {"beard", "cheeks"}, 2, [], 0, (6, 4, 0)),
    (4, 4, 27.4, {"beard", "cheeks"}, 2, [], 0, (5, 5, 0)),
    (5, 5, 22, {"beard", "crown"}, 3, [], 0, (4, 4, 2)),
    (6, 6, 26.6, {"beard", "cheeks", "crown"}, 3, [(0.25, 1), (0.75, 1)], 0, (4, 4, 2)),
    (7, 7, 25.4, {"beard", "cheeks", "crown"}, 3, [(0.25, 1), (0.75, 1)], 2, (4, 3, 3)),
    (8, 8, 29.3, {"all"}, 3, [(0.3, 1), (0.7, 1)], 2, (4, 4, 2)),
    (9, 1, 30.5, {"all"}, 3, [(0.25, 2), (0.75, 2)], 2, (5, 3, 2)),
    (10, 2, 29.5, {"all"}, 4, [(0.2, 1), (0.5, 1), (0.8, 1)], 3, (4, 4, 2)),
    (11, 3, 25.4, {"all"}, 4, [(0.25, 2), (0.75, 2)], 3, (4, 3, 3)),
    (12, 4, 23.3, {"all"}, 4, [(0.2, 2), (0.8, 2), (0.5, 1)], 3, (3, 4, 3)),
    (13, 5, 18, {"all"}, 4, [(0.3, 2), (0.7, 2), (0.5, 1)], 3, (4, 3, 3)),
    (14, 6, 20.5, {"all"}, 4, [(0.15, 1), (0.35, 2), (0.65, 2), (0.85, 1)], 4, (3, 4, 3)),
    (15, 7, 22.4, {"all"}, 4, [(0.25, 2), (0.75, 2), (0.5, 2)], 4, (3, 3, 4)),
    (16, 8, 19.4, {"all"}, 5, [(0.2, 2), (0.4, 2), (0.6, 2), (0.8, 2)], 4, (4, 3, 3)),
    (17, 1, 22.8, {"all"}, 5, [(0.25, 2), (0.75, 2), (0.4, 1), (0.6, 1)], 4, (4, 3, 3)),
    (18, 2, 22.2, {"all"}, 5, [(0.3, 2), (0.7, 2), (0.5, 2)], 4, (3, 4, 3)),
    (19, 3, 18, {"all"}, 5, [(0.2, 2), (0.35, 2), (0.65, 2), (0.8, 2)], 5, (3, 3, 4)),
    (20, 4, 17.5, {"all"}, 5, [(0.25, 2), (0.75, 2), (0.45, 2), (0.55, 1)], 5, (4, 3, 3)),
    (21, 5, 17, {"all"}, 5, [(0.15, 2), (0.3, 2), (0.7, 2), (0.85, 2)], 5, (3, 4, 3)),
    (22, 6, 17, {"all"}, 5, [(0.2, 2), (0.35, 2), (0.5, 2), (0.65, 2), (0.8, 2)], 5, (3, 3, 4)),
    (23, 7, 17, {"all"}, 5, [(0.2, 2), (0.33, 2), (0.67, 2), (0.8, 2), (0.5, 2)], 6, (4, 3, 3)),
    (24, 8, 17, {"all"}, 5, [(0.15, 2), (0.3, 2), (0.45, 2), (0.55, 2), (0.7, 2), (0.85, 2)], 6, (3, 3, 4)),
]

SPUR_STEP = 0.4  # world units between the pieces of a spur


def spur(outline, frame, at, depth, first):
    """Pieces from the ring inward at `at` along the outline, turned across it: a wall to walk round."""
    (px, py), (tx, ty) = resample(outline, 400)[int(at * 400) % 400]
    world = [frame(x, y) for x, y in outline]
    area = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(world, world[1:] + world[:1]))
    wx, wy = tx, -ty
    nx, ny = (-wy, wx) if area > 0 else (wy, -wx)  # inward
    x, y = frame(px, py)
    rotation = math.degrees(math.atan2(ny, nx))
    return [piece(f"Piece {first + k}", (x + nx * SPUR_STEP * (k + 0.6), y + ny * SPUR_STEP * (k + 0.6)), rotation)
            for k in range(depth)]


def piece_quad(p):
    (x, y), a = p["position"], math.radians(p["rotation"])
    hx, hy = PIECE_SIZE[0] / 2, PIECE_SIZE[1] / 2
    c, s = math.cos(a), math.sin(a)
    return [(x + c * u - s * v, y + s * u + c * v) for u, v in ((-hx, -hy), (hx, -hy), (hx, hy), (-hx, hy))]


def distance_to_pieces(pieces, q):
    best = math.inf
    for p in pieces:
        quad = piece_quad(p)
        if inside(quad, q):
            return 0.0
        best = min(best, distance_to_polyline(quad, q))
    return best


def level_layout(number, char, gap, zones, insect_count, spurs, tufts, kinds):
    rng = random.Random(1000 + number)
    c = CHARACTERS[char]
    outline = body_outline(c["art"]["face"], 'fill="url(#skin)"')
    frame = Frame(*c["face"])
    scale = c["face"][1]
    pieces = ring(outline, frame, 28, 0.12)
    coarse = outline[::4]  # enough for where hair may grow, and quick
    walls = []
    for at, depth in spurs:
        walls.append(spur(outline, frame, at, depth, len(pieces) + sum(len(w) for w in walls)))
    spur_pieces = [p for w in walls for p in w]
    pieces += spur_pieces
    mx, my, mw = c["mouth"]
    eyes = c["eyes"]
    eye_top = min(e[1] - e[3] for e in eyes)
    eye_bottom = max(e[1] + e[3] for e in eyes)
    eye_left = min(e[0] - e[2] for e in eyes)
    eye_right = max(e[0] + e[2] for e in eyes)
    landing = c["landing"]

    def bare(px, py):
        for ex, ey, rx, ry in eyes:
            # The eye and its brow above it.
            if ((px - ex) / (rx + 22)) ** 2 + ((py - ey + 20) / (ry + 62)) ** 2 < 1:
                return True
        if c["nose"] and math.dist((px, py), c["nose"]) < 55:
            return True
        if abs(px - mx) < mw * 1.08 and my - 25 < py < my + mw * 0.85:
            return True
        return math.dist((px, py), landing) < 75

    def grows(px, py):
        if "all" in zones:
            return True
        return (("beard" in zones and py > my - 10) or
                ("cheeks" in zones and py > eye_top + 40 and (px < eye_left - 10 or px > eye_right + 10)) or
                ("crown" in zones and py < eye_top - 30))

    spots, margin = [], 0.3 / scale * 100
    row = 0
    py = 60.0
    while py < 880:
        px = 40.0 + (gap / 2 if row % 2 else 0)
        while px < 880:
            jx, jy = px + rng.uniform(-gap / 4, gap / 4), py + rng.uniform(-gap / 5, gap / 5)
            px += gap
            if not inside(coarse, (jx, jy)) or distance_to_polyline(coarse, (jx, jy)) <= margin:
                continue
            if bare(jx, jy) or not grows(jx, jy) or distance_to_pieces(spur_pieces, frame(jx, jy)) < 0.3:
                continue
            spots.append((jx, jy))
        row += 1
        py += gap * 0.87
    if not 80 <= len(spots) <= 400:
        raise SystemExit(f"level {number}: {len(spots)} hairs, not 80..400")

    # Insects well inside the ring and away from the spurs, spread round the face.
    def roomy(q):
        return (distance_to_polyline(coarse, q) > margin + 30 and distance_to_pieces(spur_pieces, frame(*q)) > 0.5)
    insects = set()
    for k in range(insect_count):
        a = 2 * math.pi * (k + rng.uniform(0.2, 0.8)) / insect_count
        aim = (450 + 260 * math.cos(a), 470 + 260 * math.sin(a))
        choice = [n for n, q in enumerate(spots) if roomy(q) and n not in insects]
        insects.add(min(choice, key=lambda n: math.dist(spots[n], aim)))

    # Tufts: first the hairs tucked beside each spur, hung on a hair out in the open face; then a few
    # at random. A hair hangs on one root at most, and roots hang on nothing.
    depends = {}
    taken = set(insects)

    def tuft(root, members):
        taken.add(root)
        for n in members:
            if n not in taken:
                depends[n] = root
                taken.add(n)

    for wall in walls[:tufts]:
        near = [n for n, q in enumerate(spots) if n not in taken and distance_to_pieces(wall, frame(*q)) < 0.55]
        if not near:
            continue
        centre = (sum(spots[n][0] for n in near) / len(near), sum(spots[n][1] for n in near) / len(near))
        free = [n for n in range(len(spots)) if n not in taken and n not in near]
        root = min(free, key=lambda n: abs(math.dist(spots[n], centre) - 110))
        tuft(root, near[:6])
    while len(set(depends.values())) < tufts:
        free = [n for n in range(len(spots)) if n not in taken]
        root = rng.choice(free)
        tuft(root, sorted(free, key=lambda n: math.dist(spots[n], spots[root]))[1:5])

    root_name = f"Level{number:02d}"
    weights = list(kinds)
    objects = []
    for n, (px, py) in enumerate(spots):
        x, y = frame(px, py)
        lean = max(-28, min(28, (px - 450) / 12)) + rng.uniform(-6, 6)
        if n in insects:
            o = hair(f"Hair {n}", (x, y), rng.uniform(-20, 20), INSECTS[0], [0.56, 0.56], True, 0.42)
            o["components"].append({"type": "RandomRewardedShaveableSprite", "_sprites": INSECTS,
                                    "_sprite": f"{root_name}/Hairs/Hair {n}"})
        else:
            art, collider = HAIR_KINDS[rng.choices(list(HAIR_KINDS), weights)[0]]
            o = hair(f"Hair {n}", (x, y), -lean, art, collider)
        if n in depends:
            o["components"][-1]["_dependency"] = f"{root_name}/Hairs/Hair {depends[n]}"
        objects.append(o)
    # The spurs as drawn: from the outline through the pieces' middles to the tip.
    lines = []
    for wall in walls:
        a = math.radians(wall[0]["rotation"])
        n = (math.cos(a), math.sin(a))
        (x0, y0), (x1, y1) = wall[0]["position"], wall[-1]["position"]
        lines.append([(x0 - n[0] * SPUR_STEP * 0.6, y0 - n[1] * SPUR_STEP * 0.6),
                      (x1 + n[0] * PIECE_SIZE[0] / 2, y1 + n[1] * PIECE_SIZE[0] / 2)])
    return objects, pieces, lines


def level_template(number, char, *layout_args):
    c = CHARACTERS[char]
    hairs, pieces, lines = level_layout(number, char, *layout_args)
    face_pos, scale = c["face"]
    frame = Frame(face_pos, scale)
    spurs = len(layout_args[3])
    m = {
        "root": f"Level{number:02d}", "data": c["data"], "art": c["art"], "face": c["face"],
        "comment": f"Level {number}: monster {char} ({DESCRIPTIONS[char]}), {len(hairs)} hairs, "
                   f"{layout_args[2]} insects, {spurs} spurs. Written by scripts/monster_prefabs.py.",
        "bubble": ((-0.75, 3.65), 0.4, True),
        "camera": ((0, 0.1, -10), 5),
        "landing": frame(*c["landing"]),
        "perfume": frame(450, 470),
        "photos": [((0.15, 2.49), -6), ((-0.12, -0.01), 3)],
    }
    landing = m["landing"]
    near = distance_to_pieces(pieces, landing)
    if near <= 0.5 + 0.084 + 0.05:
        raise SystemExit(f"level {number}: the landing is {near:.2f} from a border piece")
    return template(m, hairs, pieces, lines)


def dump(v, depth=0):
    """JSON with lists of plain values kept on one line, everything else indented by one."""
    pad, inner = " " * depth, " " * (depth + 1)
    if isinstance(v, dict):
        items = [f"{inner}{json.dumps(k)}: {dump(x, depth + 1)}" for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}" if items else "{}"
    if isinstance(v, list):
        if all(not isinstance(x, (dict, list)) for x in v) and len(v) <= 4:
            return "[" + ", ".join(json.dumps(x) for x in v) + "]"
        if all(isinstance(x, list) and all(not isinstance(y, (dict, list)) for y in x) for x in v):
            return "[" + ", ".join(dump(x) for x in v) + "]"
        return "[\n" + ",\n".join(inner + dump(x, depth + 1) for x in v) + "\n" + pad + "]"
    return json.dumps(v)


def level_prefab(number):
    return "prefabs/monsters/monster1.json" if number == 1 else (
        "prefabs/monsters/monster2.json" if number == 2 else f"prefabs/monsters/level{number:02d}.json")


def factory_list(scene_text):
    """The scene's MonsterFactory list set to every level in play order; only that list changes."""
    items = ",\n".join(f'      {{\n       "prefab": "{level_prefab(n)}"\n      }}' for n in range(1, len(LEVELS) + 3))
    new, count = re.subn(r'("type": "MonsterFactory",\n     "_monsters": \[\n).*?(\n     \])',
                         lambda m: m.group(1) + items + m.group(2), scene_text, flags=re.S)
    if count != 1:
        raise SystemExit("scenes/Main.json: no MonsterFactory list where it was expected")
    return new


def main():
    check = "--check" in sys.argv[1:]
    out = {
        level_prefab(1): dump(template(MONSTER1, *monster1_layout())) + "\n",
        level_prefab(2): dump(template(MONSTER2, *monster2_layout())) + "\n",
    }
    for number, char, *rest in LEVELS:
        out[level_prefab(number)] = dump(level_template(number, char, *rest)) + "\n"
    out["scenes/Main.json"] = factory_list((ASSETS / "scenes/Main.json").read_text())
    stale = []
    for rel, text in out.items():
        path = ASSETS / rel
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(rel)
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        if rel.startswith("prefabs/"):
            doc = json.loads(text)
            hairs = next(c for c in doc["root"]["children"] if c["name"] == "Hairs")["children"]
            pieces = next(c for c in doc["root"]["children"] if c["name"] == "Borders")["children"]
            insects = sum(1 for h in hairs for c in h["components"] if c["type"] == "RewardedShavable")
            hanging = sum(1 for h in hairs for c in h["components"] if "_dependency" in c)
            print(f"{rel}: {len(hairs)} hairs ({insects} insects, {hanging} hanging on a tuft's root), {len(pieces)} border pieces")
    if stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
