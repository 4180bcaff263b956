#pragma once
// Shared helpers of the UI component tests: the engine UI fixture, a fake
// asset loader that answers from a table (or holds requests until told),
// one-quad fixtures, and the vertex stream of a graphic's last rebuild.

#include "kiln/engine/ui/UITestSupport.h"

#include "ui/effects/UIOutline.h"
#include "ui/seams/UIAssetLoader.h"
#include "ui/text/regex/Regex16.h"

#include "kiln/engine/ui/CanvasRenderer.h"
#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/IMeshModifier.h"
#include "kiln/engine/ui/VertexHelper.h"

#include <span>

#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace UITests {

using namespace KilnEngine;

class FakeAssetLoader : public UC::Seams::UIAssetLoader {
public:
    struct Request {
        std::string path;
        Assets::AssetCacheLevel level;
        Loaded callback;
    };

    void LoadAsset(const std::string& path, Assets::AssetCacheLevel level, const AssetType& type,
                   Loaded callback) override {
        requests.push_back({path, level, callback});
        if (holdRequests) return;
        const auto found = assets.find(path);
        if (found == assets.end()) return;
        callback(type.IsInstance(found->second.TryGet()) ? found->second : Ref<Object>());
    }
    void UnLoadAsset(const std::string& path, bool unloadLoadedObjects) override {
        unloads.emplace_back(path, unloadLoadedObjects);
    }
    // Answers the held request i with `asset`.
    void Answer(size_t i, const Ref<Object>& asset) { requests.at(i).callback(asset); }

    bool holdRequests = false;
    std::map<std::string, Ref<Object>> assets;
    std::vector<Request> requests;
    std::vector<std::pair<std::string, bool>> unloads;
};

// Every engine log line while it lives.
class LogCapture {
public:
    LogCapture() {
        m_Id = Debug::AddLogHandler([this](const std::string& text, const std::string&, LogType type) {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Lines.emplace_back(type, text);
        });
    }
    ~LogCapture() { Debug::RemoveLogHandler(m_Id); }
    int Count(LogType type) const {
        std::lock_guard<std::mutex> guard(m_Lock);
        int n = 0;
        for (const auto& line : m_Lines) n += line.first == type ? 1 : 0;
        return n;
    }
    bool Contains(const std::string& part) const {
        std::lock_guard<std::mutex> guard(m_Lock);
        for (const auto& line : m_Lines)
            if (line.second.find(part) != std::string::npos) return true;
        return false;
    }

private:
    mutable std::mutex m_Lock;
    std::vector<std::pair<LogType, std::string>> m_Lines;
    int64_t m_Id = 0;
};

class UIComponentTest : public KilnTests::UITest {
protected:
    UIComponentTest() : loader(std::make_shared<FakeAssetLoader>()) {
        UC::Seams::UIAssetLoader::Set(loader);
        UC::UI_::UIOutline::ResetForTests();
        UC::TextRegex::Regex16::ResetForTests();
    }
    ~UIComponentTest() override {
        UC::Seams::UIAssetLoader::Reset();
        UC::UI_::UIOutline::ResetForTests();
    }

    // The mesh the graphic's renderer got at the last rebuild, as a
    // triangle stream (channels the canvas does not pass read as defaults).
    static std::vector<UIVertex> Stream(const Ref<UI::Graphic>& graphic) {
        const UIMeshStreams& mesh = graphic->canvasRenderer()->mesh();
        std::vector<UIVertex> stream;
        for (const int32_t index : mesh.indices) {
            const auto i = static_cast<size_t>(index);
            UIVertex v;
            v.position = mesh.positions[i];
            v.color = mesh.colors[i];
            v.uv0 = mesh.uv0[i];
            v.uv1 = UIMeshStreams::At(mesh.uv1, i, UIMeshStreams::kDefaultUV);
            stream.push_back(v);
        }
        return stream;
    }
    // A quad (top-left, top-right, bottom-right, bottom-left) from (x0, y0)
    // to (x1, y1) with uv0 from (u0, v0) to (u1, v1).
    static std::vector<UIVertex> Quad(float x0, float y0, float x1, float y1, float u0 = 0, float v0 = 0, float u1 = 1,
                                      float v1 = 1, Color32 color = Color32(255, 255, 255, 255)) {
        auto corner = [&](float x, float y, float u, float v) {
            UIVertex vertex;
            vertex.position = Vector3(x, y, 0);
            vertex.uv0 = Vector4(u, v, 0, 0);
            vertex.color = color;
            return vertex;
        };
        return {corner(x0, y1, u0, v1), corner(x1, y1, u1, v1), corner(x1, y0, u1, v0), corner(x0, y0, u0, v0)};
    }
    // Runs one modifier over quads, as a graphic's rebuild would, and
    // answers the triangle stream it leaves.
    static std::vector<UIVertex> Modify(UI::IMeshModifier& modifier, const std::vector<UIVertex>& quads) {
        UI::VertexHelper helper;
        for (size_t i = 0; i + 3 < quads.size(); i += 4) helper.AddUIVertexQuad(std::span(quads).subspan(i, 4));
        modifier.ModifyMesh(helper);
        std::vector<UIVertex> stream;
        helper.GetUIVertexStream(stream);
        return stream;
    }
    // The vertices of a helper (not the stream) after the modifier ran.
    static std::vector<UIVertex> ModifyVertices(UI::IMeshModifier& modifier, const std::vector<UIVertex>& quads) {
        UI::VertexHelper helper;
        for (size_t i = 0; i + 3 < quads.size(); i += 4) helper.AddUIVertexQuad(std::span(quads).subspan(i, 4));
        modifier.ModifyMesh(helper);
        std::vector<UIVertex> out(static_cast<size_t>(helper.currentVertCount()));
        for (int i = 0; i < helper.currentVertCount(); ++i) helper.PopulateUIVertex(out[static_cast<size_t>(i)], i);
        return out;
    }

    std::shared_ptr<FakeAssetLoader> loader;
    LogCapture logs;
};

} // namespace UITests
