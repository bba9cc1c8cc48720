#!/usr/bin/env python3
"""Writes the monster templates, assets/prefabs/monsters/monster{1,2}.json.

The JSON files are what ships; this script is how they were laid out. Monster 1 keeps the hairs and
border ring it had in the level scene (taken from assets/scenes/Main.json while the scene still holds
"Monster", else from the committed template). Monster 2's hairs and ring are generated from its face
picture's outline, with a fixed seed. Everything else (outline, bubble, highlight, shots, points,
photos) is placed from the pictures' 900x900 frame.

    scripts/monster_prefabs.py          # rewrite both templates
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


def template(m, hairs, pieces):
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
            {"type": "LineRenderer", "_positions": outline_line(outline, frame), "_startWidth": 0.07, "_endWidth": 0.07,
             "_startColor": [1, 0.93, 0.45, 0], "_endColor": [1, 0.93, 0.45, 0], "_sortingOrder": OUTLINE_ORDER},
            {"type": "LineRenderersGroup"},
            {"type": "LineRendererBlinking", "_group": p("Outline"), "_period": 0.5, "_higherAlphaBound": 0.9},
        ]),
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


def main():
    check = "--check" in sys.argv[1:]
    out = {
        "prefabs/monsters/monster1.json": template(MONSTER1, *monster1_layout()),
        "prefabs/monsters/monster2.json": template(MONSTER2, *monster2_layout()),
    }
    stale = []
    for rel, doc in out.items():
        text = dump(doc) + "\n"
        path = ASSETS / rel
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(rel)
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        hairs = next(c for c in doc["root"]["children"] if c["name"] == "Hairs")["children"]
        pieces = next(c for c in doc["root"]["children"] if c["name"] == "Borders")["children"]
        print(f"{rel}: {len(hairs)} hairs, {len(pieces)} border pieces")
    if stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
