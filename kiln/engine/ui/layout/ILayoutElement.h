#pragma once
// The layout interfaces. A layout element reports the sizes it wants along
// each axis (min, preferred, flexible; -1: no opinion) after its
// CalculateLayoutInput* ran; a layout controller sets rects from them
// (a group its children's, a self controller its own); an ignorer keeps its
// object out of its parent group. LayoutRebuilder calls them in order:
// inputs children first, settings parents first, horizontal before vertical.

namespace KilnEngine::UI {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    virtual float minWidth() const = 0;
    virtual float preferredWidth() const = 0;
    virtual float flexibleWidth() const = 0;
    virtual float minHeight() const = 0;
    virtual float preferredHeight() const = 0;
    virtual float flexibleHeight() const = 0;
    // The element with the highest priority on an object decides each value.
    virtual int layoutPriority() const = 0;
};

// The layout element of a graphic (Image, Text): only a preferred size,
// with min 0, no flexible size, priority 0 and nothing to calculate first.
class GraphicLayoutElement : public ILayoutElement {
public:
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return 0.0f; }
    float flexibleWidth() const override { return -1.0f; }
    float minHeight() const override { return 0.0f; }
    float flexibleHeight() const override { return -1.0f; }
    int layoutPriority() const override { return 0; }
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// Sets its children's rects.
class ILayoutGroup : public ILayoutController {};

// Sets its own rect; runs before the groups on the same object.
class ILayoutSelfController : public ILayoutController {};

class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

} // namespace KilnEngine::UI
