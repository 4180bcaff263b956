-- Wait helpers for coroutines, driven by the looper's beats:
--   coroutine.start(f, ...)      runs f as a coroutine now, returns it
--   coroutine.wait(seconds)      resumes after that much scaled time
--   coroutine.step([frames])     resumes after that many frames (1)
--   coroutine.waitforfixedupdate()  resumes at the next fixed step
--   coroutine.waitforendofframe()   resumes at the end of this frame
--   coroutine.stop(co)           drops a waiting coroutine
-- Errors inside a resumed coroutine are raised from the beat that resumed it.
local create, resume, running, yield, status = coroutine.create, coroutine.resume, coroutine.running, coroutine.yield, coroutine.status

local waiting = {}   -- co -> { kind, left }
local stopped = setmetatable({}, { __mode = "k" })

local function step(co, ...)
    if stopped[co] then return end
    local ok, err = resume(co, ...)
    if not ok then error(debug.traceback(co, tostring(err)), 0) end
end

function coroutine.start(f, ...)
    local co = create(f)
    step(co, ...)
    return co
end

local function park(kind, left)
    local co = running()
    if not co then error("coroutine." .. kind .. " must be called inside a coroutine", 2) end
    waiting[co] = { kind = kind, left = left }
    return yield()
end

function coroutine.wait(seconds) return park("time", seconds or 0) end
function coroutine.step(frames) return park("frame", frames or 1) end
function coroutine.waitforfixedupdate() return park("fixed", 0) end
function coroutine.waitforendofframe() return park("end", 0) end

function coroutine.stop(co)
    if co then
        stopped[co] = true
        waiting[co] = nil
    end
end

-- Resumes every coroutine of `kind` whose wait has run out.
local function tick(kind, amount)
    local ready = {}
    for co, w in pairs(waiting) do
        if w.kind == kind then
            w.left = w.left - amount
            if w.left <= 0 then ready[#ready + 1] = co end
        end
    end
    for _, co in ipairs(ready) do
        waiting[co] = nil
        if status(co) == "suspended" then step(co) end
    end
end

function coroutine._tick(kind, amount) tick(kind, amount) end
