-- The sample game's entry. The client's Lua host requires "main/Main" and
-- calls Main(); the game logs what content it runs, round-trips a record
-- through cjson, reads its protocol description and its message of the day
-- from the bundles, greets the game server, and quits once all that is
-- done (and a few frames have run).
local cjson = require "cjson"
local host = require "game/host"
local net = require "game/net"
local release = require "game/release"

local kMinFrames = 5
local kMotdGiveUpFrames = 300

local frames = 0
local motdRead = false

local function GameServerAddress()
    local ok, address = pcall(function() return AppConst.RemoteConf.login_server end)
    return ok and address or nil
end

local function OnUpdate()
    frames = frames + 1
    local netDone = net.Update()
    if not motdRead and frames >= kMotdGiveUpFrames then
        host.Log("motd: not loaded within " .. kMotdGiveUpFrames .. " frames")
        motdRead = true
    end
    if frames < kMinFrames or not motdRead or not netDone then return end
    -- A game server that was named but never answered is a failed run.
    local exitCode = net.Failed() and 1 or 0
    host.Log("frame " .. frames .. ": done, quitting" .. (exitCode ~= 0 and " with exit code " .. exitCode or ""))
    UpdateBeat:Remove(OnUpdate)
    if not host.Quit(exitCode) then host.Log("no Application.Quit in this client; the frame limit ends the run") end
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
        motdRead = true
    end)

    net.Start(GameServerAddress())

    UpdateBeat:Add(OnUpdate)
end

function OnApplicationQuit()
    host.Log("OnApplicationQuit after " .. frames .. " frames")
end
