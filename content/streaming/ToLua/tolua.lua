-- The run time's own Lua library, loaded by LuaState.Start through the
-- chunk loader. It defines the value types, event objects, the per-frame
-- beats the looper raises, and the wait helpers of coroutines.
local dir = ...
dir = dir and dir:match("^(.*)/[^/]*$") or "ToLua"

require(dir .. "/ValueTypes")
require(dir .. "/event")
require(dir .. "/wait")

UpdateBeat = event("Update", true)
LateUpdateBeat = event("LateUpdate", true)
FixedUpdateBeat = event("FixedUpdate", true)
-- Raised once per frame after LateUpdateBeat (the end of the frame).
EndOfFrameBeat = event("EndOfFrame", true)

Time = Time or {}
Time.deltaTime = 0
Time.unscaledDeltaTime = 0
Time.fixedDeltaTime = 0
Time.frameCount = 0

-- Entry points of the looper.
function Update(deltaTime, unscaledDeltaTime)
    Time.deltaTime = deltaTime
    Time.unscaledDeltaTime = unscaledDeltaTime
    Time.frameCount = Time.frameCount + 1
    UpdateBeat(deltaTime, unscaledDeltaTime)
end

function LateUpdate()
    LateUpdateBeat()
    EndOfFrameBeat()
end

function FixedUpdate(fixedDeltaTime)
    Time.fixedDeltaTime = fixedDeltaTime
    FixedUpdateBeat(fixedDeltaTime)
end

-- Wait helpers ride on the beats.
UpdateBeat:Add(function(deltaTime)
    coroutine._tick("time", deltaTime)
    coroutine._tick("frame", 1)
end)
FixedUpdateBeat:Add(function() coroutine._tick("fixed", 0) end)
EndOfFrameBeat:Add(function() coroutine._tick("end", 0) end)
