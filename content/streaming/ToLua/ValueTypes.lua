-- Value forms of the engine's small structs. C++ pushes them as tables with
-- these metatables (fields x, y, z, w; colours r, g, b, a) and checks the
-- metatable to tell the kinds apart.
local sqrt = math.sqrt
local setmetatable, rawget, type = setmetatable, rawget, type

local function class(name, fields)
    local c = { __typename = name }
    c.__index = c
    local ctor = function(...)
        local v, args = {}, { ... }
        for i, f in ipairs(fields) do v[f] = args[i] or c.__defaults[i] end
        return setmetatable(v, c)
    end
    c.New = ctor
    setmetatable(c, { __call = function(_, ...) return ctor(...) end })
    return c
end

local function vector(name, fields)
    local c = class(name, fields)
    local n = #fields
    c.__defaults = {}
    for i = 1, n do c.__defaults[i] = 0 end
    local function map2(a, b, op)
        local v = {}
        for _, f in ipairs(fields) do v[f] = op(a[f], b[f]) end
        return setmetatable(v, c)
    end
    c.__add = function(a, b) return map2(a, b, function(x, y) return x + y end) end
    c.__sub = function(a, b) return map2(a, b, function(x, y) return x - y end) end
    c.__mul = function(a, b)
        if type(a) == "number" then a, b = b, a end
        local v = {}
        for _, f in ipairs(fields) do v[f] = a[f] * b end
        return setmetatable(v, c)
    end
    c.__div = function(a, d)
        local v = {}
        for _, f in ipairs(fields) do v[f] = a[f] / d end
        return setmetatable(v, c)
    end
    c.__unm = function(a)
        local v = {}
        for _, f in ipairs(fields) do v[f] = -a[f] end
        return setmetatable(v, c)
    end
    c.__eq = function(a, b)
        for _, f in ipairs(fields) do
            if a[f] ~= b[f] then return false end
        end
        return true
    end
    c.__tostring = function(a)
        local parts = {}
        for i, f in ipairs(fields) do parts[i] = string.format("%.2f", a[f]) end
        return "(" .. table.concat(parts, ", ") .. ")"
    end
    function c.Dot(a, b)
        local s = 0
        for _, f in ipairs(fields) do s = s + a[f] * b[f] end
        return s
    end
    function c.SqrMagnitude(a) return c.Dot(a, a) end
    function c.Magnitude(a) return sqrt(c.Dot(a, a)) end
    function c.Normalize(a)
        local m = c.Magnitude(a)
        if m > 1e-5 then return a / m end
        return c.New()
    end
    function c.Clone(a)
        local v = {}
        for _, f in ipairs(fields) do v[f] = a[f] end
        return setmetatable(v, c)
    end
    return c
end

Vector2 = vector("Vector2", { "x", "y" })
Vector3 = vector("Vector3", { "x", "y", "z" })
Vector4 = vector("Vector4", { "x", "y", "z", "w" })

Quaternion = class("Quaternion", { "x", "y", "z", "w" })
Quaternion.__defaults = { 0, 0, 0, 1 }
Quaternion.__eq = function(a, b) return a.x == b.x and a.y == b.y and a.z == b.z and a.w == b.w end
Quaternion.__mul = function(a, b)
    return Quaternion.New(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z)
end
Quaternion.__tostring = function(q) return string.format("(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w) end
function Quaternion.Identity() return Quaternion.New(0, 0, 0, 1) end

Color = class("Color", { "r", "g", "b", "a" })
Color.__defaults = { 0, 0, 0, 1 }
Color.__eq = function(a, b) return a.r == b.r and a.g == b.g and a.b == b.b and a.a == b.a end
Color.__tostring = function(c) return string.format("RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a) end
