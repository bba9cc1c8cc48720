# The peers workload in Godot 3 headless: Area2D nodes in Godot's own 2D physics, run by GDScript.
# Hairs and border outlines are convex polygon areas that only can be found, the barbers two circle
# areas that look for them, the orbiting one set in place before each physics step; layers are
# collision layer bits. A hair is cut when the pivot begins to overlap it (with the hairs that fall
# with it), freed at the end of the frame; a barber beginning to overlap a border is counted.
#
#   godot3-server --path bench/peers/godot --fixed-fps 120 -s peer.gd --workload FILE --frames N [--half]
extends SceneTree

const HAIR = 1
const BORDER = 2
const CUTTER = 4
const EDGE = 8

var frames = 0
var half = false
var workload = ""
var rate = 120
var radius = 0.0
var speed = 0.0
var clockwise = true
var pivot_mask = -1
var orbiter_mask = -1
var pivot = Vector2()
var orbiter = Vector2()
var swaps = []
var next_swap = 0
var hairs = []
var by_number = {}
var dependents = {}
var barbers = []
var pivot_barber = 0
var touches = 0
var frame = 0
var turn = 0.0


func fail(message):
	printerr("peers (godot): " + message)
	quit()


func _init():
	var args = OS.get_cmdline_args()
	var i = 0
	while i < args.size():
		var a = args[i]
		if a == "--half":
			half = true
		elif a == "--workload" and i + 1 < args.size():
			workload = args[i + 1]
			i += 1
		elif a == "--frames" and i + 1 < args.size():
			frames = int(args[i + 1])
			i += 1
		i += 1
	Engine.iterations_per_second = 120
	if not read(workload):
		return
	build()
	turn = deg2rad(speed) / 120.0


func outline(t, from):
	var count = int(t[from])
	var points = PoolVector2Array()
	for k in range(count):
		points.append(Vector2(float(t[from + 1 + 2 * k]), float(t[from + 2 + 2 * k])))
	return points


# The workload file (bench/peers/Workload.h has the format).
func read(path):
	var file = File.new()
	if file.open(path, File.READ) != OK:
		fail(path + ": cannot be read")
		return false
	while not file.eof_reached():
		var line = file.get_line()
		if line == "" or line.begins_with("#"):
			continue
		var t = line.split(" ", false)
		var key = t[0]
		if key == "rate":
			rate = int(t[1])
		elif key == "barber-radius":
			radius = float(t[1])
		elif key == "orbit-speed":
			speed = float(t[1])
		elif key == "pivot":
			pivot = Vector2(float(t[1]), float(t[2]))
		elif key == "orbiter":
			orbiter = Vector2(float(t[1]), float(t[2]))
		elif key == "direction":
			clockwise = t[1] == "left"
		elif key == "pivot-finds" or key == "orbiter-finds":
			var mask = 0
			for k in range(1, t.size()):
				mask |= HAIR if t[k] == "hair" else BORDER
			if key == "pivot-finds":
				pivot_mask = mask
			else:
				orbiter_mask = mask
		elif key == "hair":
			var number = int(t[1])
			if not (half and number % 2 != 0):
				hairs.append({"number": number, "dependency": int(t[3]), "points": outline(t, 4), "cut": false})
		elif key == "border":
			var area = found_area(outline(t, 2), BORDER)
			area.set_meta("border", true)
		elif key == "swap":
			swaps.append(int(t[1]))
	file.close()
	if radius <= 0.0 or pivot_mask < 0 or orbiter_mask < 0:
		fail(path + ": incomplete workload")
		return false
	return true


func found_area(points, layer):
	var area = Area2D.new()
	var shape = CollisionShape2D.new()
	shape.shape = ConvexPolygonShape2D.new()
	shape.shape.points = points
	area.add_child(shape)
	area.monitoring = false
	area.monitorable = true
	area.collision_layer = layer
	area.collision_mask = 0
	root.add_child(area)
	return area


func build():
	for hair in hairs:
		hair["area"] = found_area(hair["points"], HAIR)
		hair["area"].set_meta("hair", hair["number"])
		by_number[hair["number"]] = hair
	for hair in hairs:
		if by_number.has(hair["dependency"]):
			var master = hair["dependency"]
			if not dependents.has(master):
				dependents[master] = []
			dependents[master].append(hair)
	for at in [pivot, orbiter]:
		var area = Area2D.new()
		var shape = CollisionShape2D.new()
		shape.shape = CircleShape2D.new()
		shape.shape.radius = radius
		area.add_child(shape)
		area.position = at
		area.monitoring = true
		area.monitorable = true
		root.add_child(area)
		area.connect("area_entered", self, "_entered")
		barbers.append(area)
	layers()


# The pivot on the cutter layer, the orbiting barber on the edge layer.
func layers():
	for i in range(2):
		if i == pivot_barber:
			barbers[i].collision_layer = CUTTER
			barbers[i].collision_mask = pivot_mask
		else:
			barbers[i].collision_layer = EDGE
			barbers[i].collision_mask = orbiter_mask


func cut(hair):
	if hair["cut"]:
		return
	hair["cut"] = true
	hair["area"].queue_free()
	if dependents.has(hair["number"]):
		for d in dependents[hair["number"]]:
			cut(d)


func _entered(other):
	if other.has_meta("border"):
		touches += 1
	elif other.has_meta("hair"):
		cut(by_number[other.get_meta("hair")])


# Called before each physics step; the overlaps of the last step have been told by now.
func _iteration(_delta):
	if frame > 0 and next_swap < swaps.size() and swaps[next_swap] == frame - 1:
		next_swap += 1
		var was = pivot
		pivot = orbiter
		orbiter = was
		pivot_barber = 1 - pivot_barber
		clockwise = not clockwise
		layers()
	if frame >= frames:
		finish()
		return
	var a = -turn if clockwise else turn
	orbiter = pivot + (orbiter - pivot).rotated(a)
	barbers[1 - pivot_barber].position = orbiter
	frame += 1


func finish():
	var numbers = []
	for hair in hairs:
		if hair["cut"]:
			numbers.append(hair["number"])
	numbers.sort()
	var line = "peers-cut:"
	for n in numbers:
		line += " " + str(n)
	print("peers: godot frames %d step 120 cut %d touches %d" % [frames, numbers.size(), touches])
	print(line)
	quit()
