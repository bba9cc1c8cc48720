-- The peers workload in LÖVE: its own Box2D through love.physics, run by LuaJIT. The same world as
-- bench_peers_raw: static sensor outlines, two dynamic sensor circles set in place before each step,
-- layers as category bits; a hair is cut when the pivot begins to touch it (with the hairs that fall
-- with it), its body destroyed after the step; a barber beginning to touch a border is counted.
--
--   love bench/peers/love --workload FILE --frames N [--step 120] [--half]

local HAIR, BORDER, CUTTER, EDGE = 1, 2, 4, 8

local function fail(message)
  io.stderr:write("peers (love): " .. message .. "\n")
  os.exit(1)
end

local function words(line)
  local out = {}
  for w in line:gmatch("%S+") do out[#out + 1] = w end
  return out
end

-- The workload file (bench/peers/Workload.h has the format).
local function read(path)
  local file = io.open(path, "r")
  if not file then fail(path .. ": cannot be read") end
  local w = { hairs = {}, borders = {}, swaps = {}, rate = 120, clock = 0 }
  local n = 0
  for line in file:lines() do
    n = n + 1
    if line ~= "" and line:sub(1, 1) ~= "#" then
      local t = words(line)
      local key = t[1]
      local function outline(from)
        local count = tonumber(t[from])
        local points = {}
        for i = 1, count * 2 do
          points[i] = tonumber(t[from + i])
          if points[i] == nil then fail(path .. ":" .. n .. ": bad outline") end
        end
        return points
      end
      if key == "rate" then w.rate = tonumber(t[2])
      elseif key == "frames" then w.frames = tonumber(t[2])
      elseif key == "clock" then w.clock = tonumber(t[2])
      elseif key == "barber-radius" then w.radius = tonumber(t[2])
      elseif key == "orbit-speed" then w.speed = tonumber(t[2])
      elseif key == "pivot" then w.pivot = { tonumber(t[2]), tonumber(t[3]) }
      elseif key == "orbiter" then w.orbiter = { tonumber(t[2]), tonumber(t[3]) }
      elseif key == "direction" then w.clockwise = t[2] == "left"
      elseif key == "pivot-finds" or key == "orbiter-finds" then
        local mask = 0
        for i = 2, #t do mask = mask + (t[i] == "hair" and HAIR or BORDER) end
        if key == "pivot-finds" then w.pivotMask = mask else w.orbiterMask = mask end
      elseif key == "hair" then
        w.hairs[#w.hairs + 1] = { number = tonumber(t[2]), dependency = tonumber(t[4]), points = outline(5) }
      elseif key == "border" then w.borders[#w.borders + 1] = { points = outline(3) }
      elseif key == "swap" then w.swaps[#w.swaps + 1] = tonumber(t[2])
      end
    end
  end
  file:close()
  if not w.radius or not w.pivotMask or not w.orbiterMask then fail(path .. ": incomplete workload") end
  return w
end

local function options(args)
  local o = { frames = 0, step = 120, half = false }
  local i = 1
  while i <= #args do
    local a = args[i]
    if a == "--half" then o.half = true
    elseif a == "--workload" then o.workload = args[i + 1]; i = i + 1
    elseif a == "--frames" then o.frames = tonumber(args[i + 1]); i = i + 1
    elseif a == "--step" then o.step = tonumber(args[i + 1]); i = i + 1
    end
    i = i + 1
  end
  if not o.workload then fail("give --workload FILE") end
  return o
end

local function run(o)
  local w = read(o.workload)
  -- Our units are metres already: LÖVE would otherwise take them as pixels, 30 to the metre.
  love.physics.setMeter(1)
  local world = love.physics.newWorld(0, 0, false)
  local hairs, byNumber, dependents, doomed = {}, {}, {}, {}
  local touches = 0

  local function static(points, data, category, mask)
    local body = love.physics.newBody(world, 0, 0, "static")
    local fixture = love.physics.newFixture(body, love.physics.newPolygonShape(unpack(points)), 1)
    fixture:setSensor(true)
    fixture:setFilterData(category, mask, 0)
    fixture:setUserData(data)
    return body
  end
  for _, h in ipairs(w.hairs) do
    if not (o.half and h.number % 2 ~= 0) then
      local hair = { number = h.number, dependency = h.dependency, cut = false }
      hair.body = static(h.points, hair, HAIR, CUTTER + EDGE)
      hairs[#hairs + 1] = hair
      byNumber[h.number] = hair
    end
  end
  for _, hair in ipairs(hairs) do
    local master = byNumber[hair.dependency]
    if master then
      dependents[master] = dependents[master] or {}
      table.insert(dependents[master], hair)
    end
  end
  local border = { border = true }
  for _, b in ipairs(w.borders) do static(b.points, border, BORDER, CUTTER + EDGE) end

  local barberData = { barber = true }
  local function barber(at)
    local body = love.physics.newBody(world, at[1], at[2], "dynamic")
    body:setFixedRotation(true)
    body:setSleepingAllowed(false)
    local fixture = love.physics.newFixture(body, love.physics.newCircleShape(w.radius), 1)
    fixture:setSensor(true)
    fixture:setUserData(barberData)
    return body, fixture
  end
  local pivot, orbiter = { w.pivot[1], w.pivot[2] }, { w.orbiter[1], w.orbiter[2] }
  local bodies, fixtures = {}, {}
  bodies[1], fixtures[1] = barber(pivot)
  bodies[2], fixtures[2] = barber(orbiter)
  local pivotBarber = 1
  local clockwise = w.clockwise
  local function layers()
    for i = 1, 2 do
      if i == pivotBarber then fixtures[i]:setFilterData(CUTTER, w.pivotMask, 0)
      else fixtures[i]:setFilterData(EDGE, w.orbiterMask, 0) end
    end
  end
  layers()

  local function cut(hair)
    if hair.cut then return end
    hair.cut = true
    doomed[#doomed + 1] = hair.body
    for _, d in ipairs(dependents[hair] or {}) do cut(d) end
  end
  world:setCallbacks(function(a, b)
    local da, db = a:getUserData(), b:getUserData()
    local other
    if da == barberData then other = db elseif db == barberData then other = da else return end
    if other == border then touches = touches + 1
    elseif other.number then cut(other) end
  end)

  local step = 1 / o.step
  local turn = w.speed * step * math.pi / 180
  local nextSwap = 1
  for f = 0, o.frames - 1 do
    local at = w.clock + f
    local steps = math.floor((at + 1) * o.step / w.rate) - math.floor(at * o.step / w.rate)
    for _ = 1, steps do
      local a = clockwise and -turn or turn
      local dx, dy = orbiter[1] - pivot[1], orbiter[2] - pivot[2]
      orbiter[1] = pivot[1] + dx * math.cos(a) - dy * math.sin(a)
      orbiter[2] = pivot[2] + dx * math.sin(a) + dy * math.cos(a)
      bodies[3 - pivotBarber]:setPosition(orbiter[1], orbiter[2])
      world:update(step)
      for i = 1, #doomed do doomed[i]:destroy(); doomed[i] = nil end
    end
    if w.swaps[nextSwap] == f then
      nextSwap = nextSwap + 1
      pivot, orbiter = orbiter, pivot
      pivotBarber = 3 - pivotBarber
      clockwise = not clockwise
      layers()
    end
  end

  local cutNumbers = {}
  for _, hair in ipairs(hairs) do if hair.cut then cutNumbers[#cutNumbers + 1] = hair.number end end
  table.sort(cutNumbers)
  io.write(string.format("peers: love frames %d step %d cut %d touches %d\n", o.frames, o.step, #cutNumbers, touches))
  io.write("peers-cut:")
  for _, n in ipairs(cutNumbers) do io.write(" " .. n) end
  io.write("\n")
  io.flush()
end

function love.run()
  local o = options(arg)
  run(o)
  return function() return 0 end
end
