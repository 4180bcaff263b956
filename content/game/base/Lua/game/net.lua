-- One round trip to the game server: connect to the address the primary
-- configuration gives ("login_server": "tcp://host:port" or
-- "ws://host:port/path"), send a greeting, log the echo, time one
-- heartbeat, close. The connection reports a drop after connecting by
-- nothing at all, so the round trip gives up after a number of frames.
local host = require "game/host"

local net = {}

local kGreetingOpcode = 100
local kHeartbeatRequest = 1
local kHeartbeatReply = 2
local kConnectTimeoutMillis = 3000
local kGiveUpAfterFrames = 300

local finished = true
local failed = false
local framesLeft = 0
local manager = nil

local function Finish(text, failure)
    if finished then return end
    finished = true
    failed = failure == true
    host.Log("game server: " .. text)
    if manager then manager:Close() end
end

-- "tcp://host:port" → socket type, host, port; "ws://..." as it stands.
local function Parse(address)
    local tcpHost, tcpPort = string.match(address, "^tcp://([^:/]+):(%d+)$")
    if tcpHost then return Manager.NetworkManager.SocketType.LegacySocket, tcpHost, tonumber(tcpPort) end
    if string.match(address, "^wss?://") then return Manager.NetworkManager.SocketType.WebSocket, address, 0 end
    return nil
end

local function OnRecv(state, checkCode, opcode, errorCode, payload)
    if finished then return end
    if state == Manager.NetworkState.Connected then
        host.Log("game server: connected, sending a greeting")
        manager:Send(0, kGreetingOpcode, "hello from the sample game")
    elseif state == Manager.NetworkState.Disconnected then
        Finish("could not connect", true)
    elseif opcode == kGreetingOpcode then
        host.Log("game server: echo of opcode " .. opcode .. " (error code " .. errorCode .. "): " .. tostring(payload))
        manager:Send(0, kHeartbeatRequest, nil)
    elseif opcode == kHeartbeatReply then
        Finish("heartbeat answered in " .. manager.HeartBeatDurationMs .. " ms; closed")
    end
end

-- Starts the round trip; false when there is nothing to connect to.
function net.Start(address)
    if type(address) ~= "string" or address == "" then
        host.Log("game server: none configured")
        return false
    end
    local socketType, serverHost, port = Parse(address)
    if not socketType then
        host.Log("game server: cannot read the address " .. address)
        return false
    end
    manager = Manager.NetworkManager.Instance
    manager.UseSocketType = socketType
    manager.HEARTBEAT_C_CODE = kHeartbeatRequest
    manager.HEARTBEAT_S_CODE = kHeartbeatReply
    manager.onRecv = OnRecv
    finished = false
    framesLeft = kGiveUpAfterFrames
    host.Log("game server: connecting to " .. address)
    local ok, err = pcall(function() manager:Connect(serverHost, port, kConnectTimeoutMillis) end)
    if not ok then Finish("connect failed: " .. tostring(err), true) end
    return true
end

-- Called every frame; true once the round trip has ended, either way.
function net.Update()
    if finished then return true end
    framesLeft = framesLeft - 1
    if framesLeft <= 0 then Finish("no answer within " .. kGiveUpAfterFrames .. " frames", true) end
    return finished
end

-- True when a round trip was started and did not complete.
function net.Failed()
    return failed
end

return net
