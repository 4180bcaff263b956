-- The host services the sample game uses, in one place. Each one takes the
-- engine's own class when the binding registry offers it and otherwise the
-- Lua run time's nearest equivalent, so the game runs on every client build:
--   Log(text)             KilnEngine.Debug.Log, else print
--   Quit(exitCode)        KilnEngine.Application.Quit, else the frame limit
--                         the client was started with ends the run
--   ReadText(path, done)  the text asset through the asset manager, else
--                         done(nil); a load that fails for good may call
--                         nothing, so callers give up after a while
local host = {}

local kPrefix = "[game] "
-- Assets.AssetCacheLevel.Normal, as the typed load takes it: a number.
local kTextCacheLevel = 2

local function Find(path)
    local value = _G
    for name in string.gmatch(path, "[^%.]+") do
        if type(value) ~= "table" and type(value) ~= "userdata" then return nil end
        local ok, found = pcall(function() return value[name] end)
        if not ok then return nil end
        value = found
    end
    return value
end

function host.Log(text)
    local log = Find("KilnEngine.Debug.Log")
    if type(log) == "function" then
        log(kPrefix .. text)
    else
        print(kPrefix .. text)
        io.stdout:flush()
    end
end

-- Quit(exitCode): 0 when nothing is given.
function host.Quit(exitCode)
    local quit = Find("KilnEngine.Application.Quit")
    if type(quit) == "function" then
        quit(exitCode or 0)
        return true
    end
    return false
end

function host.ReadText(path, done)
    local builder = Find("ManagerBuilder.Get")
    local textAsset = Find("KilnEngine.TextAsset")
    if type(builder) ~= "function" or textAsset == nil then
        done(nil)
        return
    end
    local ok, err = pcall(function()
        local manager = builder("Assets.AssetsManager")
        manager:LoadAssetAsync(path, textAsset, kTextCacheLevel, function(asset)
            done(asset and asset.text or nil)
        end)
    end)
    if not ok then
        host.Log("ReadText " .. path .. " failed: " .. tostring(err))
        done(nil)
    end
end

return host
