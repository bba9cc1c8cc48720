-- No window, no sound, no input: the physics, and what the workload needs to be read.
function love.conf(t)
  t.identity = "quillmere-peers"
  t.window = false
  t.console = false
  for _, m in ipairs({ "audio", "event", "font", "graphics", "image", "joystick", "keyboard", "mouse",
                       "sound", "system", "thread", "timer", "touch", "video", "window" }) do
    t.modules[m] = false
  end
  t.modules.data = true
  t.modules.math = true
  t.modules.physics = true
end
