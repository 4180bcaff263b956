-- The sample game's entry. The client's Lua host requires "main/Main" and
-- calls Main(); the game logs what content it runs, round-trips a record
-- through cjson, reads its protocol description and its message of the day
-- from the bundles, and quits a few frames later.
local cjson = require "cjson"
local host = require "game/host"
local release = require "game/release"

local kQuitAfterFrames = 5

local frames = 0

local function OnUpdate()
    frames = frames + 1
    if frames ~= kQuitAfterFrames then return end
    host.Log("frame " .. frames .. ": done, quitting")
    UpdateBeat:Remove(OnUpdate)
    if not host.Quit() then host.Log("no Application.Quit in this client; the frame limit ends the run") end
end

function Main()
    host.Log("Main: running " .. release.label .. " (hot version " .. release.hot_version .. ")")

    local roster = cjson.decode(cjson.encode({ heroes = release.heroes, count = #release.heroes }))
    host.Log("roster: " .. table.concat(roster.heroes, ", ") .. " (" .. roster.count .. " heroes, via cjson)")

    -- The proto files come through the Lua host, as text from their bundle.
    local ok, proto = pcall(function() return Manager.LuaManager.Instance:LoadFile("module/protos/roster") end)
    if ok and proto then
        local messages = {}
        for name in tostring(proto):gmatch("message%s+([%w_]+)") do messages[#messages + 1] = name end
        host.Log("protocol: " .. #tostring(proto) .. " bytes, messages " .. table.concat(messages, ", "))
    else
        host.Log("protocol: not readable: " .. tostring(proto))
    end

    host.ReadText("Texts/motd.txt", function(text)
        if text then
            host.Log("motd: " .. text:gsub("%s+$", ""))
        else
            host.Log("motd: text assets are not readable from Lua in this client")
        end
    end)

    UpdateBeat:Add(OnUpdate)
end

function OnApplicationQuit()
    host.Log("OnApplicationQuit after " .. frames .. " frames")
end
