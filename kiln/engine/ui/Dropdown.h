#pragma once
// Dropdown: a caption showing one of its options, and a list of them that
// opens on a primary click (or submit).
//
// - value is the chosen option's index, kept within the options; setting it
//   shows the option in captionText/captionImage and raises onValueChanged
//   when it changed (SetValueWithoutNotify never does).
// - Show builds the list from `template` (an inactive child holding a
//   Toggle item with a Text, and optionally an Image, under it): a copy
//   named "Dropdown List", drawn above the screen (its own canvas, sorting
//   order 30000, with a raycaster), one item per option ("Item <i>:
//   <text>", stacked by the item's height, the chosen one on), and a
//   full-screen "Blocker" behind it that hides the list when clicked.
//   Choosing an item sets the value and hides the list.
// - Hide removes the list and the blocker. A template without a Toggle
//   item is refused with an error log; nothing opens.

#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/eventsystems/EventHandlers.h"
#include "kiln/engine/events/KilnEvent.h"
#include "kiln/engine/ui/Selectable.h"

#include <string>
#include <vector>

namespace KilnEngine {
class RectTransform;
}

namespace KilnEngine::UI {

class Text;
class Image;

class Dropdown : public Selectable,
                 public EventSystems::IPointerClickHandler,
                 public EventSystems::ISubmitHandler,
                 public EventSystems::ICancelHandler {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.Dropdown";
    static constexpr int kListSortingOrder = 30000;

    struct OptionData {
        std::string text;
        Ref<Sprite> image;
        OptionData() = default;
        OptionData(std::string t) : text(std::move(t)) {}
        OptionData(std::string t, Ref<Sprite> i) : text(std::move(t)), image(std::move(i)) {}
        OptionData(Ref<Sprite> i) : image(std::move(i)) {}
    };
    class DropdownEvent : public Events::KilnEvent<int> {};

    Dropdown() = default;
    // Copies start without run-time listeners (see Button).
    Dropdown(const Dropdown& other);

    Ref<RectTransform> templateRect() const { return m_Template; }
    void set_template(const Ref<RectTransform>& value) { m_Template = value; }
    Ref<Text> captionText() const { return m_CaptionText; }
    void set_captionText(const Ref<Text>& value);
    Ref<Image> captionImage() const { return m_CaptionImage; }
    void set_captionImage(const Ref<Image>& value);

    const std::vector<OptionData>& options() const noexcept { return m_Options; }
    void set_options(std::vector<OptionData> value);
    void AddOptions(const std::vector<OptionData>& options);
    void AddOptions(const std::vector<std::string>& options);
    void AddOptions(const std::vector<Ref<Sprite>>& options);
    void ClearOptions();

    int value() const noexcept { return m_Value; }
    void set_value(int value) { Set(value, true); }
    void SetValueWithoutNotify(int value) { Set(value, false); }
    DropdownEvent& onValueChanged() noexcept { return m_OnValueChanged; }
    const DropdownEvent& onValueChanged() const noexcept { return m_OnValueChanged; }

    void RefreshShownValue();
    void Show();
    void Hide();
    bool IsExpanded() const { return m_List != nullptr; }
    Ref<SceneObject> list() const { return m_List; }

    void OnPointerClick(EventSystems::PointerEventData& eventData) override;
    void OnSubmit(EventSystems::BaseEventData& eventData) override;
    void OnCancel(EventSystems::BaseEventData& eventData) override;

    void Start() override;
    void OnDisable() override;

protected:
    virtual void Set(int value, bool sendCallback);
    void RemapReferences(const ObjectRemap& remap) override;

private:
    Ref<SceneObject> MakeBlocker(SceneObject* rootCanvas);
    void OnSelectItem(int index);

    Ref<RectTransform> m_Template;
    Ref<Text> m_CaptionText;
    Ref<Image> m_CaptionImage;
    std::vector<OptionData> m_Options;
    int m_Value = 0;
    DropdownEvent m_OnValueChanged;
    Ref<SceneObject> m_List;
    Ref<SceneObject> m_Blocker;
};

} // namespace KilnEngine::UI
