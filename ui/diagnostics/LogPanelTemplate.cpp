/*
 * Supplies the prefab that LogPanel is made from, either a packaged resource or one parsed from a
 * JSON text embedded below. Control runs through Load: it registers the two component types the
 * JSON names, asks the resource loader first, then the cached handle, and parses the text only
 * when both come back empty. The parsed prefab is held in one process-wide handle, the sole state
 * here, which Load fills and ResetForTests clears. That handle has no lock of its own, so Load
 * asserts the main thread before touching it.
 */
#include "ui/diagnostics/LogPanelTemplate.h"

#include "ui/diagnostics/LogListStandIn.h"
#include "ui/diagnostics/LogPanel.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/assets/ResourcesLoad.h"

#include <exception>
#include <string>

namespace KilnEngine {

namespace {

// Leaked: the handle must not be released during static destruction, after the engine is gone.
Ref<Prefab>& BuiltIn() {
    // The pointer is set once, on the first call, and is never deleted, so no destructor runs for
    // the handle at exit. The handle itself starts empty, which Load reads as "not parsed yet".
    static auto* s_BuiltIn = new Ref<Prefab>();
    // Returned by reference because Load and ResetForTests assign through it; a copy would leave
    // the cache unchanged.
    return *s_BuiltIn;
}

} // namespace

// Makes the panel's own component types known to the prefab reader, which finds them by the type
// names written in the JSON. Each type is looked up before it is registered, so repeated calls do
// nothing more, and a type already registered elsewhere does not stop the other from being added.
// A new custom component used in the built-in source needs a line here too.
void LogPanelTemplate::RegisterComponents() {
    // Needed for component 6 of the built-in source, which carries the references to the buttons,
    // texts and scroll views.
    if (!ComponentSerialization::Find(LogPanel::TypeName)) LogPanel::RegisterSerialization();
    // Needed for component 105, the list that the panel reaches through _logScrollRect.
    if (!ComponentSerialization::Find(LogListStandIn::TypeName)) LogListStandIn::RegisterSerialization();
}

// Tries the sources in a fixed order: packaged, cached built-in, freshly parsed built-in. With no
// packaged resource, the first call parses the text and later calls return the same prefab without
// parsing. The result is the shared template rather than a panel, so a change made to it shows in
// whatever is made from it later. Only parsing and naming are guarded by the try block; an
// exception from registration or from the resource lookup reaches the caller.
Ref<Prefab> LogPanelTemplate::Load() {
    KILN_ASSERT_MAIN_THREAD();
    // Must come before both the resource lookup and the parse, since a prefab from either source
    // may name these component types.
    RegisterComponents();
    // Asked on every call, before the cache, so a packaged template that becomes available later
    // wins over a built-in one already parsed. It is not stored in BuiltIn(), which holds only the
    // parsed copy.
    if (Ref<Prefab> packaged = ResourcesAssets::Load<Prefab>(LogPanel::TemplateName)) return packaged;
    if (Ref<Prefab> cached = BuiltIn()) return cached;
    try {
        // The reader must accept forward references: component 6 stands in the first object yet
        // points at ids defined much later, such as 83 for the close button and 243 for the copy
        // button.
        Ref<Prefab> prefab = Prefab::FromJson(BuiltInSource(), LogPanel::TemplateName);
        prefab->set_name(LogPanel::TemplateName);
        // Stored only after parsing and naming have both succeeded, so a half-made prefab never
        // gets into the cache.
        BuiltIn() = prefab;
        return prefab;
    } catch (...) {
        // The exception text has to be taken here, inside the handler, because current_exception()
        // is empty once the handler is left.
        Debug::LogError(std::string("LogPanelTemplate.Load> built-in prefab 'LogPanel' is damaged: ") +
                        System::DescribeException(std::current_exception()));
        // The cache is still empty at this point, so the next call without a packaged resource
        // parses again and, if the text is still bad, logs again.
        return nullptr;
    }
}

// Drops the cached handle, so the next Load without a packaged resource parses the text anew. The
// component registrations stay in place, which is harmless because RegisterComponents checks for
// them first.
void LogPanelTemplate::ResetForTests() { BuiltIn() = nullptr; }

// Ids: objects and components share one number space. Alignment 4 is the
// middle centre, 3 the middle left, 0 the upper left.
std::string_view LogPanelTemplate::BuiltInSource() {
    // The literal has static storage, so the returned view stays valid for the whole run. Child
    // names matter: "Select" has to match LogPanel::SelectChildName. Row template 120 is inactive
    // and is referenced by both the panel and the list; its height of 40 is repeated in
    // _cellHeight, so change both together. Tool bar positions are worked out by hand: a filter at
    // 10 with width 90 ends at 100, and a gap of 5 puts the next at 105, then 200, then the search
    // field at 295. Widening one means moving those after it. The list's -80 height leaves room
    // for the bar.
    return R"json(
{"kilnPrefab":1,"objects":[{"id":1,"name":"LogPanel","components":[{"id":2,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0],"anchoredPosition":[0,0],"pivot":[0.5,0.5]}},
{"id":3,"type":"KilnEngine.Canvas","fields":{"overrideSorting":true,"sortingOrder":30000}},
{"id":4,"type":"KilnEngine.UI.GraphicRaycaster"},
{"id":5,"type":"KilnEngine.UI.Image","fields":{"color":[0,0,0,0.88],"raycastTarget":true}},
{"id":6,"type":"KilnEngine.LogPanel","fields":{"_btnClose":{"ref":83},"_btnClear":{"ref":73},"_btnSearch":{"ref":63},"_inputSearch":{"ref":53},"_logTemplate":{"ref":120},"_logDetailGo":{"ref":200},"_btnCopy":{"ref":243},"_txtDetail":{"ref":232},"_logScrollRect":{"ref":105},"_detailScrollRect":{"ref":224},"_btnLogAll":{"ref":23},"_btnLogWarning":{"ref":33},"_btnLogError":{"ref":43},"_btnDetailMask":{"ref":213}}}]},
{"id":10,"parent":1,"name":"Toolbar","components":[{"id":11,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,1],"anchorMax":[1,1],"sizeDelta":[0,80],"anchoredPosition":[0,0],"pivot":[0.5,1]}}]},
{"id":20,"parent":10,"name":"BtnLogAll","components":[{"id":21,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0.5],"anchorMax":[0,0.5],"sizeDelta":[90,64],"anchoredPosition":[10,0],"pivot":[0,0.5]}},
{"id":22,"type":"KilnEngine.UI.Image","fields":{"color":[0.25,0.27,0.32,1],"raycastTarget":true}},
{"id":23,"type":"KilnEngine.UI.Button","fields":{"targetGraphic":{"ref":22}}}]},
{"id":24,"parent":20,"name":"Text","components":[{"id":25,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0],"anchoredPosition":[0,0]}},
{"id":26,"type":"KilnEngine.UI.Text","fields":{"text":"All","fontSize":22,"alignment":4,"color":[1,1,1,1],"raycastTarget":false}}]},
{"id":27,"parent":20,"name":"Select","active":false,"components":[{"id":28,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0],"anchoredPosition":[0,0]}},
{"id":29,"type":"KilnEngine.UI.Image","fields":{"color":[1,0.85,0.3,0.45],"raycastTarget":false}}]},
{"id":30,"parent":10,"name":"BtnLogWarning","components":[{"id":31,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0.5],"anchorMax":[0,0.5],"sizeDelta":[90,64],"anchoredPosition":[105,0],"pivot":[0,0.5]}},
{"id":32,"type":"KilnEngine.UI.Image","fields":{"color":[0.25,0.27,0.32,1],"raycastTarget":true}},
{"id":33,"type":"KilnEngine.UI.Button","fields":{"targetGraphic":{"ref":32}}}]},
{"id":34,"parent":30,"name":"Text","components":[{"id":35,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0],"anchoredPosition":[0,0]}},
{"id":36,"type":"KilnEngine.UI.Text","fields":{"text":"Warning","fontSize":22,"alignment":4,"color":[1,1,1,1],"raycastTarget":false}}]},
{"id":37,"parent":30,"name":"Select","active":false,"components":[{"id":38,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0],"anchoredPosition":[0,0]}},
{"id":39,"type":"KilnEngine.UI.Image","fields":{"color":[1,0.85,0.3,0.45],"raycastTarget":false}}]},
{"id":40,"parent":10,"name":"BtnLogError","components":[{"id":41,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0.5],"anchorMax":[0,0.5],"sizeDelta":[90,64],"anchoredPosition":[200,0],"pivot":[0,0.5]}},
{"id":42,"type":"KilnEngine.UI.Image","fields":{"color":[0.25,0.27,0.32,1],"raycastTarget":true}},
{"id":43,"type":"KilnEngine.UI.Button","fields":{"targetGraphic":{"ref":42}}}]},
{"id":44,"parent":40,"name":"Text","components":[{"id":45,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0],"anchoredPosition":[0,0]}},
{"id":46,"type":"KilnEngine.UI.Text","fields":{"text":"Error","fontSize":22,"alignment":4,"color":[1,1,1,1],"raycastTarget":false}}]},
{"id":47,"parent":40,"name":"Select","active":false,"components":[{"id":48,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0],"anchoredPosition":[0,0]}},
{"id":49,"type":"KilnEngine.UI.Image","fields":{"color":[1,0.85,0.3,0.45],"raycastTarget":false}}]},
{"id":50,"parent":10,"name":"InputSearch","components":[{"id":51,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0.5],"anchorMax":[0,0.5],"sizeDelta":[160,64],"anchoredPosition":[295,0],"pivot":[0,0.5]}},
{"id":52,"type":"KilnEngine.UI.Image","fields":{"color":[0.9,0.9,0.9,1],"raycastTarget":true}},
{"id":53,"type":"KilnEngine.UI.InputField","fields":{"targetGraphic":{"ref":52},"textComponent":{"ref":56},"placeholder":{"ref":59}}}]},
{"id":54,"parent":50,"name":"Text","components":[{"id":55,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[-12,0],"anchoredPosition":[0,0]}},
{"id":56,"type":"KilnEngine.UI.Text","fields":{"text":"","fontSize":22,"alignment":3,"color":[0,0,0,1],"raycastTarget":false}}]},
{"id":57,"parent":50,"name":"Placeholder","components":[{"id":58,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[-12,0],"anchoredPosition":[0,0]}},
{"id":59,"type":"KilnEngine.UI.Text","fields":{"text":"Search","fontSize":22,"alignment":3,"color":[0.45,0.45,0.45,1],"raycastTarget":false}}]},
{"id":60,"parent":10,"name":"BtnSearch","components":[{"id":61,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0.5],"anchorMax":[0,0.5],"sizeDelta":[70,64],"anchoredPosition":[460,0],"pivot":[0,0.5]}},
{"id":62,"type":"KilnEngine.UI.Image","fields":{"color":[0.25,0.27,0.32,1],"raycastTarget":true}},
{"id":63,"type":"KilnEngine.UI.Button","fields":{"targetGraphic":{"ref":62}}}]},
{"id":64,"parent":60,"name":"Text","components":[{"id":65,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0],"anchoredPosition":[0,0]}},
{"id":66,"type":"KilnEngine.UI.Text","fields":{"text":"Go","fontSize":22,"alignment":4,"color":[1,1,1,1],"raycastTarget":false}}]},
{"id":70,"parent":10,"name":"BtnClear","components":[{"id":71,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[1,0.5],"anchorMax":[1,0.5],"sizeDelta":[70,64],"anchoredPosition":[-90,0],"pivot":[1,0.5]}},
{"id":72,"type":"KilnEngine.UI.Image","fields":{"color":[0.25,0.27,0.32,1],"raycastTarget":true}},
{"id":73,"type":"KilnEngine.UI.Button","fields":{"targetGraphic":{"ref":72}}}]},
{"id":74,"parent":70,"name":"Text","components":[{"id":75,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0],"anchoredPosition":[0,0]}},
{"id":76,"type":"KilnEngine.UI.Text","fields":{"text":"Clear","fontSize":22,"alignment":4,"color":[1,1,1,1],"raycastTarget":false}}]},
{"id":80,"parent":10,"name":"BtnClose","components":[{"id":81,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[1,0.5],"anchorMax":[1,0.5],"sizeDelta":[70,64],"anchoredPosition":[-10,0],"pivot":[1,0.5]}},
{"id":82,"type":"KilnEngine.UI.Image","fields":{"color":[0.25,0.27,0.32,1],"raycastTarget":true}},
{"id":83,"type":"KilnEngine.UI.Button","fields":{"targetGraphic":{"ref":82}}}]},
{"id":84,"parent":80,"name":"Text","components":[{"id":85,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0],"anchoredPosition":[0,0]}},
{"id":86,"type":"KilnEngine.UI.Text","fields":{"text":"X","fontSize":22,"alignment":4,"color":[1,1,1,1],"raycastTarget":false}}]},
{"id":100,"parent":1,"name":"LogList","components":[{"id":101,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,-80],"anchoredPosition":[0,-40]}},
{"id":102,"type":"KilnEngine.UI.Image","fields":{"color":[0.1,0.1,0.12,1],"raycastTarget":true}},
{"id":103,"type":"KilnEngine.UI.RectMask2D"},
{"id":104,"type":"KilnEngine.UI.ScrollRect","fields":{"content":{"ref":111},"horizontal":false,"vertical":true,"movementType":2}},
{"id":105,"type":"KilnEngine.LogListStandIn","fields":{"_scrollRect":{"ref":104},"_cellTemplate":{"ref":120},"_cellHeight":40}}]},
{"id":110,"parent":100,"name":"Content","components":[{"id":111,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,1],"anchorMax":[1,1],"sizeDelta":[0,0],"anchoredPosition":[0,0],"pivot":[0.5,1]}}]},
{"id":120,"parent":110,"name":"LogCellTemplate","active":false,"components":[{"id":121,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,1],"anchorMax":[1,1],"sizeDelta":[0,40],"anchoredPosition":[0,0],"pivot":[0.5,1]}},
{"id":122,"type":"KilnEngine.UI.Image","fields":{"color":[0.207,0.207,0.207,1],"raycastTarget":true}},
{"id":123,"type":"KilnEngine.UI.Button","fields":{"targetGraphic":{"ref":122}}}]},
{"id":124,"parent":120,"name":"Text","components":[{"id":125,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[-16,0],"anchoredPosition":[0,0]}},
{"id":126,"type":"KilnEngine.UI.Text","fields":{"text":"","fontSize":20,"alignment":3,"color":[1,1,1,1],"raycastTarget":false}}]},
{"id":127,"parent":120,"name":"Select","components":[{"id":128,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0],"anchoredPosition":[0,0]}},
{"id":129,"type":"KilnEngine.UI.Image","fields":{"color":[1,1,1,0.18],"raycastTarget":false}}]},
{"id":200,"parent":1,"name":"LogDetail","active":false,"components":[{"id":201,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0],"anchoredPosition":[0,0]}}]},
{"id":210,"parent":200,"name":"DetailMask","components":[{"id":211,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0],"anchoredPosition":[0,0]}},
{"id":212,"type":"KilnEngine.UI.Image","fields":{"color":[0,0,0,0.6],"raycastTarget":true}},
{"id":213,"type":"KilnEngine.UI.Button","fields":{"targetGraphic":{"ref":212}}}]},
{"id":220,"parent":200,"name":"DetailScroll","components":[{"id":221,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0.5,0.5],"anchorMax":[0.5,0.5],"sizeDelta":[700,1000],"anchoredPosition":[0,40]}},
{"id":222,"type":"KilnEngine.UI.Image","fields":{"color":[0.14,0.15,0.18,1],"raycastTarget":true}},
{"id":223,"type":"KilnEngine.UI.RectMask2D"},
{"id":224,"type":"KilnEngine.UI.ScrollRect","fields":{"content":{"ref":231},"horizontal":false,"vertical":true,"movementType":2}}]},
{"id":230,"parent":220,"name":"Content","components":[{"id":231,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,1],"anchorMax":[1,1],"sizeDelta":[-16,1000],"anchoredPosition":[0,0],"pivot":[0.5,1]}},
{"id":232,"type":"KilnEngine.UI.Text","fields":{"text":"","fontSize":20,"alignment":0,"color":[1,1,1,1],"raycastTarget":false}},
{"id":233,"type":"KilnEngine.UI.ContentSizeFitter","fields":{"verticalFit":2}}]},
{"id":240,"parent":200,"name":"BtnCopy","components":[{"id":241,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0.5,0.5],"anchorMax":[0.5,0.5],"sizeDelta":[200,64],"anchoredPosition":[0,-520]}},
{"id":242,"type":"KilnEngine.UI.Image","fields":{"color":[0.2,0.6,0.3,1],"raycastTarget":true}},
{"id":243,"type":"KilnEngine.UI.Button","fields":{"targetGraphic":{"ref":242}}}]},
{"id":244,"parent":240,"name":"Text","components":[{"id":245,"type":"KilnEngine.RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0],"anchoredPosition":[0,0]}},
{"id":246,"type":"KilnEngine.UI.Text","fields":{"text":"Copy","fontSize":22,"alignment":4,"color":[1,1,1,1],"raycastTarget":false}}]}]}
)json";
}

} // namespace KilnEngine
