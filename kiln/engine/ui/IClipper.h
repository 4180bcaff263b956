#pragma once
// IClipper: something that clips graphics (a rect mask). The canvas update
// step asks every registered clipper to clip between layout and drawing.

namespace KilnEngine::UI {

class IClipper {
public:
    virtual ~IClipper() = default;
    virtual void PerformClipping() = 0;
};

} // namespace KilnEngine::UI
