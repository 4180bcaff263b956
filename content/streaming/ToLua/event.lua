-- Event objects: ev:Add(func[, self]), ev:Remove(func[, self]), ev(...)
-- calls every handler in the order added. Handlers added or removed while
-- the event runs take effect from its next run. A safe event runs each
-- handler protected, lets the others run, and raises the first error at
-- the end.
local Event = {}
Event.__index = Event

local function same(h, func, self)
    return h.func == func and h.self == self
end

function Event.Add(ev, func, obj)
    if type(func) ~= "function" then
        error("event " .. tostring(ev.name) .. ": Add expects a function, got " .. type(func), 2)
    end
    local list = {}
    for i, h in ipairs(ev.list) do list[i] = h end
    list[#list + 1] = { func = func, self = obj }
    ev.list = list
end

function Event.Remove(ev, func, obj)
    local list = {}
    local removed = false
    for _, h in ipairs(ev.list) do
        if not removed and same(h, func, obj) then
            removed = true
        else
            list[#list + 1] = h
        end
    end
    ev.list = list
    return removed
end

function Event.Count(ev)
    return #ev.list
end

function Event.Clear(ev)
    ev.list = {}
end

local traceback = debug.traceback

function Event.__call(ev, ...)
    -- The list is replaced, never edited, so this walk sees a snapshot.
    local list = ev.list
    if not ev.safe then
        for _, h in ipairs(list) do
            if h.self ~= nil then h.func(h.self, ...) else h.func(...) end
        end
        return
    end
    local firstError
    for _, h in ipairs(list) do
        local ok, err
        if h.self ~= nil then
            ok, err = xpcall(h.func, traceback, h.self, ...)
        else
            ok, err = xpcall(h.func, traceback, ...)
        end
        if not ok and firstError == nil then firstError = err end
    end
    if firstError ~= nil then error(firstError, 0) end
end

Event.__tostring = function(ev) return "event: " .. tostring(ev.name) end

function event(name, safe)
    return setmetatable({ name = name, safe = safe and true or false, list = {} }, Event)
end
